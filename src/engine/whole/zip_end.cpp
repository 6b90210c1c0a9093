#include "zip_end.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "byte_order.hpp"
#include "byte_reader.hpp"
#include "deflate_stream.hpp"
#include "range_crc.hpp"
#include "zip_records.hpp"

namespace rekuper::whole {
namespace {

using namespace zip;

constexpr char apk_block_magic[] = "APK Sig Block 42";  // ends the signing block before an APK's directory

struct local_entry {
  std::uint64_t offset;
  std::uint16_t name_length;
};

// The 64-bit values of a ZIP64 extra field, in the order the header's
// 0xFFFFFFFF fields call for them.
struct zip64_values {
  std::uint64_t values[4] = {};
  int count = 0;
};

std::optional<zip64_values> zip64_fields(byte_reader& r, std::uint64_t extra, std::uint16_t extra_length) {
  for (std::uint64_t at = extra, end = extra + extra_length; at + 4 <= end;) {
    const auto id = r.u16le(at), size = r.u16le(at + 2);
    if (!id || !size) return std::nullopt;
    if (*id == zip64_extra) {
      if (at + 4 + *size > end) return std::nullopt;
      zip64_values v;
      for (; v.count < 4 && 8u * (v.count + 1) <= *size; ++v.count) {
        const auto value = r.u64le(at + 4 + 8u * v.count);
        if (!value) return std::nullopt;
        v.values[v.count] = *value;
      }
      return v;
    }
    at += 4u + *size;
  }
  return zip64_values{};
}

class zip_walk {
 public:
  zip_walk(byte_source& file, std::uint64_t checked_before) : r_(file), checked_before_(checked_before) {}

  file_end run() {
    std::uint64_t at = 0;
    const auto first = r_.u32le(0);
    if (!first) return file_end::cut_off();
    if (*first != local_signature && *first != end_signature) return file_end::broken("keine ZIP-Datei", 0);
    for (;;) {
      const auto signature = r_.u32le(at);
      if (!signature) return file_end::cut_off();
      if (*signature == local_signature) {
        if (central_start_) return file_end::broken("Eintrag nach dem Zentralverzeichnis", at);
        const auto next = local(at);
        if (!next) return outcome_;
        at = *next;
      } else if (*signature == central_signature) {
        if (!central_start_) central_start_ = at;
        if (zip64_end_) return file_end::broken("Eintrag nach dem Zentralverzeichnis", at);
        const auto next = central(at);
        if (!next) return outcome_;
        at = *next;
      } else if (*signature == end_signature) {
        return end_record(at);
      } else if (*signature == zip64_end_signature && !zip64_end_) {
        const auto size = r_.u64le(at + 4);
        if (!size) return file_end::cut_off();
        if (*size < 44 || *size > r_.size()) return file_end::broken("ungültiger ZIP64-Endeintrag", at);
        if (auto wrong = zip64_directory(at)) return *wrong;
        zip64_end_ = at;
        at += 12 + *size;
      } else if (*signature == zip64_locator_signature && zip64_end_) {
        const auto named = r_.u64le(at + 8);
        if (!named) return file_end::cut_off();
        if (*named != *zip64_end_) return file_end::broken("ZIP64-Verweis zeigt ins Leere", at);
        at += locator_size;
      } else if (*signature == signature_signature && central_start_) {
        const auto size = r_.u16le(at + 4);
        if (!size) return file_end::cut_off();
        at += 6u + *size;
      } else if (*signature == extra_data_signature && !central_start_) {
        const auto size = r_.u32le(at + 4);
        if (!size) return file_end::cut_off();
        at += 8u + *size;
      } else if (const auto block = apk_signing_block(at); block && !central_start_) {
        at = *block;
      } else {
        return file_end::broken("unbekannter Abschnitt in der ZIP-Datei", at);
      }
      if (at > r_.size()) return file_end::cut_off();
      if (r_.failed()) return file_end::cut_off();
    }
  }

 private:
  // The offset after the entry whose local header stands at `at`; nothing
  // where the walk ends here (outcome_ says how).
  std::optional<std::uint64_t> local(std::uint64_t at) {
    std::uint8_t h[local_size];
    if (!r_.read(at, h)) return fail(file_end::cut_off());
    const std::uint16_t flags = load_u16le(h + 6), method = load_u16le(h + 8);
    const std::uint32_t crc = load_u32le(h + 14);
    std::uint64_t compressed = load_u32le(h + 18), size = load_u32le(h + 22);
    const std::uint16_t name_length = load_u16le(h + 26), extra_length = load_u16le(h + 28);
    const std::uint64_t data = at + local_size + name_length + extra_length;
    if (data > r_.size()) return fail(file_end::cut_off());
    bool zip64 = false;
    if (compressed == unknown32 || size == unknown32) {
      const auto values = zip64_fields(r_, at + local_size + name_length, extra_length);
      if (!values) return fail(file_end::broken("ungültiges ZIP64-Feld", at));
      // A local header gives both sizes, the original size first.
      if (values->count >= 2) {
        size = values->values[0];
        compressed = values->values[1];
      } else if (values->count == 1) {
        (compressed == unknown32 ? compressed : size) = values->values[0];
      }
      zip64 = values->count > 0;
    }
    entries_.push_back({at, name_length});
    const bool encrypted = (flags & flag_encrypted) != 0;

    if (!(flags & flag_descriptor)) {
      if (compressed > r_.size() - data) return fail(file_end::cut_off());
      if (data + compressed <= checked_before_) return data + compressed;
      if (method == method_stored && !encrypted) {
        if (compressed != size) return fail(file_end::broken("ungültige Größe eines Eintrags", at));
        const auto found = range_crc(r_, data, compressed);
        if (!found) return fail(file_end::cut_off());
        if (*found != crc) return fail(file_end::broken("CRC-Fehler in einem Eintrag", data));
      } else if (method == method_deflated && !encrypted) {
        if (auto wrong = inflated_member(at, data, compressed, size, crc)) return fail(std::move(*wrong));
      }
      return data + compressed;
    }

    // The sizes and the CRC follow the data, in a descriptor.
    std::uint64_t data_end = 0;
    std::optional<std::uint32_t> data_crc;
    std::optional<std::uint64_t> data_size;
    if (method == method_deflated && !encrypted) {
      if (!inflater_) inflater_.emplace();
      const deflate_end stream = inflater_->decode(r_, data, r_.size());
      if (stream.result == deflate_end::outcome::cut_off) return fail(file_end::cut_off());
      if (stream.result == deflate_end::outcome::broken) return fail(file_end::broken(stream.reason, stream.at));
      data_end = stream.end;
      data_crc = stream.crc;
      data_size = stream.size;
    } else if (compressed != 0) {
      if (compressed > r_.size() - data) return fail(file_end::cut_off());
      data_end = data + compressed;
      if (method == method_stored && !encrypted) {
        data_crc = range_crc(r_, data, compressed);
        if (!data_crc) return fail(file_end::cut_off());
        data_size = compressed;
      }
    } else if (method == method_stored && !encrypted) {
      const auto found = stored_descriptor(data);
      if (!found) return std::nullopt;
      data_end = *found;
      data_crc = range_crc(r_, data, data_end - data);
      data_size = data_end - data;
    } else {
      return fail(file_end::unsure("Eintrag ohne Größenangabe"));
    }
    return descriptor(at, data, data_end, zip64, data_crc, data_size);
  }

  // What is wrong with a deflated member whose local header gives its
  // sizes and CRC: its stream must fill its compressed size exactly and
  // give as many bytes as stated, with the stated CRC-32.
  std::optional<file_end> inflated_member(std::uint64_t header, std::uint64_t data, std::uint64_t compressed,
                                          std::uint64_t size, std::uint32_t crc) {
    // Some writers mark an empty member deflated without giving it any data.
    if (compressed == 0) {
      if (size != 0) return file_end::broken("ungültige Größe eines Eintrags", header);
      if (crc != 0) return file_end::broken("CRC-Fehler in einem Eintrag", data);
      return std::nullopt;
    }
    if (!inflater_) inflater_.emplace();
    const deflate_end stream = inflater_->decode(r_, data, data + compressed);
    if (r_.failed()) return file_end::cut_off();
    if (stream.result == deflate_end::outcome::broken) return file_end::broken(stream.reason, stream.at);
    if (stream.result == deflate_end::outcome::cut_off || stream.end != data + compressed || stream.size != size)
      return file_end::broken("ungültige Größe eines Eintrags", header);
    if (stream.crc != crc) return file_end::broken("CRC-Fehler in einem Eintrag", data);
    return std::nullopt;
  }

  // The end of the data descriptor after a member's data; its sizes are 4
  // or 8 bytes (ZIP64), its signature optional: the form whose compressed
  // size is the data's is the one.
  std::optional<std::uint64_t> descriptor(std::uint64_t header, std::uint64_t data, std::uint64_t data_end, bool zip64,
                                          std::optional<std::uint32_t> crc, std::optional<std::uint64_t> size) {
    const auto first = r_.u32le(data_end);
    if (!first) return fail(file_end::cut_off());
    const std::uint64_t fields = data_end + (*first == descriptor_signature ? 4 : 0);
    const std::uint64_t compressed = data_end - data;
    for (const bool wide : {zip64, !zip64}) {
      const std::uint64_t width = wide ? 8 : 4;
      const auto stored_crc = r_.u32le(fields);
      const auto stored_compressed = number(fields + 4, wide), stored_size = number(fields + 4 + width, wide);
      if (!stored_crc || !stored_compressed || !stored_size) return fail(file_end::cut_off());
      if (*stored_compressed != (wide ? compressed : compressed & unknown32)) continue;
      if (size && *stored_size != (wide ? *size : *size & unknown32)) continue;
      if (crc && *stored_crc != *crc) return fail(file_end::broken("CRC-Fehler in einem Eintrag", data));
      return fields + 4 + 2 * width;
    }
    return fail(file_end::broken("ungültige Größe eines Eintrags", header));
  }

  // A stored member of unknown size ends where a signed descriptor names
  // the distance to it as its size.
  std::optional<std::uint64_t> stored_descriptor(std::uint64_t data) {
    constexpr std::size_t step = byte_reader::block_size - 16;
    for (std::uint64_t at = data; at + 16 <= r_.size(); at += step) {
      // All searches together read the file at most twice over.
      searched_ += step;
      if (searched_ > 2 * r_.size() + byte_reader::block_size)
        return fail(file_end::unsure("zu viele Einträge ohne Größenangabe"));
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, r_.size() - at));
      const auto block = r_.view(at, count);
      if (block.size() != count) return fail(file_end::cut_off());
      for (std::size_t i = 0; i + 16 <= count && i < step; ++i) {
        if (block[i] != 'P' || load_u32le(&block[i]) != descriptor_signature) continue;
        const std::uint64_t end = at + i;
        if (load_u32le(&block[i + 8]) == ((end - data) & unknown32)) return end;
      }
    }
    return fail(file_end::cut_off());
  }

  // The offset after a central directory header, checked against the local
  // header it names.
  std::optional<std::uint64_t> central(std::uint64_t at) {
    std::uint8_t h[central_size];
    if (!r_.read(at, h)) return fail(file_end::cut_off());
    const std::uint16_t name_length = load_u16le(h + 28), extra_length = load_u16le(h + 30),
                        comment_length = load_u16le(h + 32);
    const std::uint32_t compressed = load_u32le(h + 20), size = load_u32le(h + 24);
    std::uint64_t offset = load_u32le(h + 42);
    const std::uint64_t next = at + central_size + name_length + extra_length + comment_length;
    if (next > r_.size()) return fail(file_end::cut_off());
    if (offset == unknown32) {
      const auto values = zip64_fields(r_, at + central_size + name_length, extra_length);
      if (!values) return fail(file_end::broken("ungültiges ZIP64-Feld", at));
      // The 64-bit values stand only for the fields that are 0xFFFFFFFF.
      const int index = (size == unknown32 ? 1 : 0) + (compressed == unknown32 ? 1 : 0);
      if (values->count <= index) return fail(file_end::broken("ungültiges ZIP64-Feld", at));
      offset = values->values[index];
    }
    const auto named = std::lower_bound(entries_.begin(), entries_.end(), offset,
                                        [](const local_entry& e, std::uint64_t o) { return e.offset < o; });
    if (named == entries_.end() || named->offset != offset || named->name_length != name_length)
      return fail(file_end::broken("Zentralverzeichnis passt nicht zu den Einträgen", at));
    ++central_count_;
    return next;
  }

  // The ZIP64 end record's directory, against the one walked; what is
  // wrong with it, if anything.
  std::optional<file_end> zip64_directory(std::uint64_t at) {
    const auto total = r_.u64le(at + 32), size = r_.u64le(at + 40), offset = r_.u64le(at + 48);
    if (!total || !size || !offset) return file_end::cut_off();
    const std::uint64_t start = central_start_.value_or(at);
    if (*total != central_count_ || *offset != start || *size != at - start)
      return file_end::broken("ZIP64-Endeintrag passt nicht zum Zentralverzeichnis", at);
    return std::nullopt;
  }

  file_end end_record(std::uint64_t at) {
    std::uint8_t h[end_size];
    if (!r_.read(at, h)) return file_end::cut_off();
    const std::uint16_t total = load_u16le(h + 10), comment_length = load_u16le(h + 20);
    const std::uint32_t size = load_u32le(h + 12), offset = load_u32le(h + 16);
    const std::uint64_t start = central_start_.value_or(zip64_end_.value_or(at));
    const std::uint64_t directory_end = zip64_end_.value_or(at);
    const bool total_fits = total == (central_count_ & 0xFFFF) || (zip64_end_ && total == 0xFFFF);
    const bool size_fits = size == ((directory_end - start) & unknown32) || (zip64_end_ && size == unknown32);
    const bool offset_fits = offset == (start & unknown32) || (zip64_end_ && offset == unknown32);
    if (!total_fits || !size_fits || !offset_fits)
      return file_end::broken("Endeintrag passt nicht zum Zentralverzeichnis", at);
    const std::uint64_t end = at + end_size + comment_length;
    if (end > r_.size()) return file_end::cut_off();
    // Entries that the directory does not name: a legal but unusual layout.
    if (central_count_ != entries_.size()) return file_end::unsure("Einträge ohne Verweis im Zentralverzeichnis");
    return file_end::complete_at(end, end_proof::length);
  }

  // The end of an APK signing block that starts at `at`: its size (not
  // counting the size field itself) is repeated before the closing magic.
  std::optional<std::uint64_t> apk_signing_block(std::uint64_t at) {
    const auto size = r_.u64le(at);
    if (!size || *size < 32 || *size > r_.size() - at - 8) return std::nullopt;
    const std::uint64_t end = at + 8 + *size;
    std::uint8_t tail[24];
    if (!r_.read(end - 24, tail)) return std::nullopt;
    std::uint64_t repeated = 0;
    for (int i = 7; i >= 0; --i) repeated = repeated << 8 | tail[i];
    if (repeated != *size || std::memcmp(tail + 8, apk_block_magic, 16) != 0) return std::nullopt;
    return end;
  }

  std::optional<std::uint64_t> number(std::uint64_t at, bool wide) {
    if (wide) return r_.u64le(at);
    if (const auto n = r_.u32le(at)) return *n;
    return std::nullopt;
  }

  std::nullopt_t fail(file_end outcome) {
    outcome_ = std::move(outcome);
    return std::nullopt;
  }

  byte_reader r_;
  const std::uint64_t checked_before_;
  std::optional<deflate_decoder> inflater_;
  std::vector<local_entry> entries_;
  std::optional<std::uint64_t> central_start_, zip64_end_;
  std::uint64_t central_count_ = 0;
  std::uint64_t searched_ = 0;  // bytes read in search of descriptors
  file_end outcome_;
};

}  // namespace

file_end zip_end(byte_source& file) { return zip_walk(file, 0).run(); }

file_end zip_end_beyond(byte_source& file, std::uint64_t checked_before) {
  return zip_walk(file, checked_before).run();
}

bool zip_starts(std::span<const std::uint8_t> head) {
  if (head.size() < local_size || load_u32le(head.data()) != local_signature) return false;
  const std::uint16_t version = load_u16le(head.data() + 4), flags = load_u16le(head.data() + 6),
                      method = load_u16le(head.data() + 8), name_length = load_u16le(head.data() + 26);
  constexpr std::uint16_t methods[] = {0, 1, 6, 8, 9, 12, 14, 19, 93, 95, 96, 97, 98, 99};
  return version <= 100 && (flags & 0xC000) == 0 && name_length > 0 && name_length <= 1024 &&
         std::find(std::begin(methods), std::end(methods), method) != std::end(methods);
}

}  // namespace rekuper::whole
