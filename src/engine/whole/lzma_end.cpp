#include "lzma_end.hpp"

#include <optional>

#include "byte_order.hpp"
#include "byte_reader.hpp"
#include "lzma_stream.hpp"

namespace rekuper::whole {
namespace {

constexpr std::size_t header_size = 13;
constexpr std::uint64_t size_unknown = UINT64_MAX;  // all ones: the stream closes with an end marker
constexpr std::uint32_t smallest_dictionary = 4096;

}  // namespace

bool lzma_starts(std::span<const std::uint8_t> head) {
  if (head.size() < header_size + 1) return false;
  return lzma_properties_of(head[0], load_u32le(&head[1])) && load_u32le(&head[1]) >= smallest_dictionary &&
         head[header_size] == 0;
}

file_end lzma_end(byte_source& file) {
  byte_reader reader(file);
  std::uint8_t header[header_size];
  if (!reader.read(0, header)) return file_end::cut_off();
  const auto properties = lzma_properties_of(header[0], load_u32le(&header[1]));
  if (!properties) return file_end::broken("ungültige LZMA-Eigenschaften", 0);
  // Encoders never write a dictionary below the smallest one decoders use.
  if (properties->dictionary < smallest_dictionary) return file_end::broken("ungültige Wörterbuchgröße", 1);
  const std::uint64_t stated = static_cast<std::uint64_t>(load_u32le(&header[5])) |
                               static_cast<std::uint64_t>(load_u32le(&header[9])) << 32;
  const std::optional<std::uint64_t> size = stated == size_unknown ? std::nullopt : std::optional(stated);
  const lzma_stream_end stream = decode_lzma(reader, header_size, *properties, size);
  if (reader.failed()) return file_end::unsure("Lesefehler");
  switch (stream.result) {
    case lzma_stream_end::outcome::complete:
      return file_end::complete_at(stream.end, stream.marker ? end_proof::marker : end_proof::length);
    case lzma_stream_end::outcome::cut_off: return file_end::cut_off();
    case lzma_stream_end::outcome::broken: return file_end::broken(stream.reason, stream.at);
    case lzma_stream_end::outcome::too_large: return file_end::unsure("Wörterbuch zu groß");
  }
  return file_end::unsure("Wörterbuch zu groß");
}

}  // namespace rekuper::whole
