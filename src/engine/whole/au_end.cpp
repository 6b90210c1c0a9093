#include "au_end.hpp"

#include "byte_order.hpp"
#include "byte_reader.hpp"

namespace rekuper::whole {
namespace {

// The header: ".snd", then big-endian 32-bit fields: the offset of the
// first sample, the samples' size, the encoding (1 to 27), the sample
// rate and the number of channels; a description may fill the rest up to
// the samples.
constexpr std::size_t header_size = 24;
constexpr std::uint32_t unspecified = 0xFFFFFFFFu;

struct au_header {
  std::uint32_t data_offset, data_size, encoding, channels;
};

bool plausible(const au_header& h) {
  return h.data_offset >= header_size && h.encoding >= 1 && h.encoding <= 27 && h.channels >= 1;
}

au_header header_of(std::span<const std::uint8_t> h) {
  return {load_u32be(h.data() + 4), load_u32be(h.data() + 8), load_u32be(h.data() + 12), load_u32be(h.data() + 20)};
}

bool magic(std::span<const std::uint8_t> h) { return h[0] == '.' && h[1] == 's' && h[2] == 'n' && h[3] == 'd'; }

}  // namespace

bool starts_au(std::span<const std::uint8_t> head) {
  return head.size() >= header_size && magic(head) && plausible(header_of(head));
}

file_end au_end(byte_source& file) {
  byte_reader reader(file);
  const auto bytes = reader.view(0, header_size);
  if (bytes.size() < header_size) return file_end::cut_off();
  if (!magic(bytes)) return file_end::unsure("Anfang nicht erkannt");
  const au_header h = header_of(bytes);
  if (!plausible(h)) return file_end::broken("ungültiger Kopf", 0);
  if (h.data_size == 0 || h.data_size == unspecified) return file_end::unsure("Länge der Tondaten nicht angegeben");
  const std::uint64_t end = std::uint64_t{h.data_offset} + h.data_size;
  if (end > reader.size()) return file_end::cut_off();
  return file_end::complete_at(end, end_proof::length);
}

}  // namespace rekuper::whole
