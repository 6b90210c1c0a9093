#include "aiff_end.hpp"

#include "byte_order.hpp"
#include "byte_reader.hpp"
#include "fourcc.hpp"

namespace rekuper::whole {
namespace {

constexpr std::uint64_t chunk_header = 8;  // ID, size
constexpr std::uint64_t form_header = 12;  // "FORM", size, form type

bool sound_form(std::span<const std::uint8_t> head) {
  return head.size() >= form_header && same_fourcc(head.first(4), "FORM") &&
         (same_fourcc(head.subspan(8, 4), "AIFF") || same_fourcc(head.subspan(8, 4), "AIFC"));
}

}  // namespace

bool starts_aiff(std::span<const std::uint8_t> head) {
  return sound_form(head) && head.size() >= form_header + 4 && printable_fourcc(head.subspan(form_header, 4));
}

file_end aiff_end(byte_source& file) {
  byte_reader reader(file);
  const std::uint64_t size = reader.size();
  const auto head = reader.view(0, form_header);
  if (head.size() < form_header) return file_end::cut_off();
  if (!sound_form(head)) return file_end::unsure("Anfang nicht erkannt");
  const std::uint64_t form_end = chunk_header + load_u32be(head.data() + 4);
  if (form_end < form_header + chunk_header) return file_end::broken("ungültige Länge des FORM-Blocks", 4);
  if (form_end > size) return file_end::cut_off();

  // The chunks, each to its pad byte, up to the form's end.
  std::uint64_t at = form_header;
  while (at < form_end) {
    if (form_end - at < chunk_header) return file_end::broken("Block über das Ende des FORM-Blocks hinaus", at);
    const auto chunk = reader.view(at, chunk_header);
    if (chunk.size() < chunk_header) return file_end::cut_off();
    if (!printable_fourcc(chunk.first(4))) return file_end::broken("ungültiger Blockname", at);
    const std::uint64_t data = load_u32be(chunk.data() + 4);
    const std::uint64_t next = at + chunk_header + data + (data & 1);
    if (next > form_end) {
      // The last chunk's pad byte may be missing from the form's size.
      if (next == form_end + 1 && (data & 1)) break;
      return file_end::broken("Block über das Ende des FORM-Blocks hinaus", at);
    }
    at = next;
  }
  return file_end::complete_at(form_end, end_proof::length);
}

}  // namespace rekuper::whole
