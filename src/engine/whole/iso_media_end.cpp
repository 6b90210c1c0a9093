#include "iso_media_end.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "byte_reader.hpp"
#include "fourcc.hpp"
#include "iso_boxes.hpp"

namespace rekuper::whole {

namespace {

// The boxes that stand at the top level of such a file. Anything else there
// is not part of the file: slack, old data, another file.
constexpr std::string_view top_level_boxes[] = {
    "ftyp", "moov", "mdat", "free", "skip", "wide", "uuid", "meta", "moof", "mfra", "sidx", "ssix",
    "pdin", "styp", "emsg", "prft", "meco", "pnot", "PICT", "junk", "udta", "bloc", "jumb",
};

bool known_top_level(std::span<const std::uint8_t> type) {
  return std::any_of(std::begin(top_level_boxes), std::end(top_level_boxes),
                     [&](std::string_view name) { return same_fourcc(type, name); });
}

// The children of a container box fill it exactly (a few zero bytes at its
// end aside, as old writers leave them).
file_end check_children(byte_reader& in, const box& parent, std::uint64_t first_child) {
  std::uint64_t at = first_child;
  while (parent.end - at >= 8) {
    box child;
    if (read_box(in, at, parent.end, child) != box_read::ok || child.end > parent.end)
      return file_end::broken("ungültige Boxlänge in " + std::string(parent.type.begin(), parent.type.end()), at);
    at = child.end;
  }
  for (; at < parent.end; ++at)
    if (in.u8(at) != std::uint8_t{0})
      return file_end::broken("ungültige Boxlänge in " + std::string(parent.type.begin(), parent.type.end()), at);
  return file_end::complete_at(parent.end, end_proof::length);
}

// The walk of the top-level boxes. The file ends after the last box of its
// own; it is whole only once its index has come: the movie box, or for a
// still picture the meta box (an image sequence has both).
file_end top_level_end(byte_source& file, bool still) {
  byte_reader in(file);
  const std::uint64_t size = in.size();
  bool movie_seen = false, meta_seen = false;
  const auto indexed = [&] { return movie_seen || (still && meta_seen); };
  std::uint64_t at = 0;
  while (at < size) {
    box b;
    const box_read got = read_box(in, at, size, b);
    if (got == box_read::short_header) {
      // Fewer bytes left than a box header: the first bytes of a header
      // cut off, even where they are zeros (a size below 16 MiB begins
      // with a zero byte).
      return file_end::cut_off();
    }
    const bool movie = same_fourcc(b.type, "moov"), meta = same_fourcc(b.type, "meta");
    // A second movie or meta box, or a file-type box after the first box,
    // begins something else.
    const bool known = got == box_read::ok && known_top_level(b.type) &&
                       (!same_fourcc(b.type, "ftyp") || at == 0) && !(movie && movie_seen) && !(meta && meta_seen);
    if (!known) {
      if (at == 0) return file_end::broken("keine Box am Dateianfang", 0);
      // What follows is not a box of this file: the file ends here, if it
      // is whole.
      if (indexed()) return file_end::complete_at(at, end_proof::length);
      if (got == box_read::bad_size) return file_end::broken("ungültige Boxlänge", at);
      if (printable_fourcc(b.type)) return file_end::unsure("unbekannte Box vor dem Filmkopf");
      return file_end::cut_off();  // the index never came
    }
    if (b.to_limit) {
      // A box of size 0 runs to the end of what is held: no length proves
      // where the file ends. It is the last box, so an index that has not
      // come before it never comes.
      if (indexed() || movie || meta) return file_end::unsure("Box bis zum Dateiende");
      return file_end::cut_off();
    }
    if (b.end > size) return file_end::cut_off();
    if (movie) {
      const file_end children = check_children(in, b, at + b.header);
      if (children.state != end_state::complete) return children;
      movie_seen = true;
    } else if (meta) {
      meta_seen = true;
    }
    at = b.end;
  }
  if (!indexed()) return file_end::cut_off();
  return file_end::complete_at(at, end_proof::length);
}

}  // namespace

file_end iso_media_end(byte_source& file) { return top_level_end(file, false); }

file_end iso_still_end(byte_source& file) { return top_level_end(file, true); }

bool starts_iso_media(std::span<const std::uint8_t> head) {
  if (head.size() < 16 || !same_fourcc(head.subspan(4, 4), "ftyp")) return false;
  const std::uint32_t size = load_u32be(head.data());
  return size >= 16 && size <= 4096 && size % 4 == 0 && printable_fourcc(head.subspan(8, 4));
}

}  // namespace rekuper::whole
