#include "text_end.hpp"

#include <algorithm>
#include <cstring>

#include "byte_reader.hpp"

namespace rekuper::whole {
namespace {

constexpr std::uint64_t sector = 512;
constexpr std::uint32_t ctrl_z = 0x1A;

// A unit below the space that text never holds (tab, line feed, carriage
// return and form feed it does), and DEL.
bool control_unit(std::uint32_t unit) {
  return (unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r' && unit != '\f') || unit == 0x7F;
}

// True when the 8 bytes are ASCII without a zero or control byte.
bool plain_ascii_word(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  // High bit of a byte set where the byte is below 0x20 or is DEL (exact
  // once no byte has its high bit set).
  const std::uint64_t below_space = (word - ones * 0x20) & ~word & highs;
  const std::uint64_t del = word ^ (ones * 0x7F);
  const std::uint64_t is_del = (del - ones) & ~del & highs;
  return ((word & highs) | below_space | is_del) == 0;
}

// True when every byte from `at` to the end of its sector (or of the
// source) is zero.
bool zeros_close_sector(byte_reader& reader, std::uint64_t at) {
  const std::uint64_t boundary = std::min((at + sector - 1) / sector * sector, reader.size());
  if (boundary <= at) return true;
  const auto bytes = reader.view(at, static_cast<std::size_t>(boundary - at));
  return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// The text's end where a unit that text never holds stands at `at`
// (`width` bytes wide); `start` is where the text's first unit is.
file_end stop_at(byte_reader& reader, std::uint64_t start, std::uint64_t at, std::uint32_t unit, unsigned width) {
  if (reader.failed()) return file_end::unsure("Lesefehler");
  if (unit == ctrl_z && at > start) {
    const std::uint64_t after = at + width;
    if (after >= reader.size()) return file_end::complete_at(reader.size(), end_proof::marker);
    const auto next = reader.u8(after);
    if (next == 0 && zeros_close_sector(reader, after)) return file_end::complete_at(after, end_proof::marker);
  }
  if (at == start) return file_end::broken("kein Text", at);
  if (unit != 0) return file_end::broken("Steuerzeichen im Text", at);
  if (zeros_close_sector(reader, at)) return file_end::complete_at(at, end_proof::marker);
  return file_end::broken("Nullbyte im Text", at);
}

// The length of the UTF-8 sequence at the start of `bytes`: 0 where it is
// not valid, -1 where `bytes` ends inside it.
int utf8_sequence(std::span<const std::uint8_t> bytes) {
  const std::uint8_t lead = bytes[0];
  int length;
  std::uint32_t value, least;
  if ((lead & 0xE0) == 0xC0) length = 2, value = lead & 0x1Fu, least = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, value = lead & 0x0Fu, least = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, value = lead & 0x07u, least = 0x10000;
  else return 0;
  for (int k = 1; k < length; ++k) {
    if (static_cast<std::size_t>(k) >= bytes.size()) return -1;
    const std::uint8_t next = bytes[static_cast<std::size_t>(k)];
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

enum class byte_text { undecided, utf8, single_byte };

file_end byte_text_end(byte_reader& reader, std::uint64_t start, byte_text kind) {
  const std::uint64_t size = reader.size();
  std::uint64_t at = start;
  while (at < size) {
    const auto bytes = reader.view(at, static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, size - at)));
    if (bytes.empty()) return file_end::unsure("Lesefehler");
    const bool last_block = at + bytes.size() == size;
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (i + 8 <= bytes.size() && plain_ascii_word(bytes.data() + i)) {
        i += 8;
        continue;
      }
      const std::uint8_t c = bytes[i];
      if (c < 0x80) {
        if (c == 0 || control_unit(c)) return stop_at(reader, start, at + i, c, 1);
        ++i;
        continue;
      }
      if (kind == byte_text::single_byte) {
        ++i;
        continue;
      }
      const int length = utf8_sequence(bytes.subspan(i));
      if (length > 0) {
        kind = byte_text::utf8;
        i += static_cast<std::size_t>(length);
      } else if (length < 0 && !last_block) {
        break;  // read on from the sequence's first byte
      } else if (kind == byte_text::utf8) {
        return length < 0 ? file_end::cut_off() : file_end::broken("ungültiges UTF-8", at + i);
      } else {
        kind = byte_text::single_byte;
        ++i;
      }
    }
    at += i;
  }
  if (at == start) return file_end::broken("kein Text", start);
  return file_end::complete_at(size, end_proof::held_end);  // no zero unit closes it
}

file_end utf16_text_end(byte_reader& reader, std::uint64_t start, bool big_endian) {
  const std::uint64_t size = reader.size();
  std::uint64_t at = start;
  bool high_pending = false;
  std::uint64_t high_at = 0;
  while (size - at >= 2) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, size - at)) & ~std::size_t{1};
    const auto bytes = reader.view(at, count);
    if (bytes.empty()) return file_end::unsure("Lesefehler");
    for (std::size_t i = 0; i < count; i += 2) {
      const std::uint32_t unit = big_endian ? static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1])
                                            : static_cast<std::uint32_t>(bytes[i + 1] << 8 | bytes[i]);
      const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
      if (high_pending) {
        if (!low) return file_end::broken("ungültiges UTF-16", high_at);
        high_pending = false;
        continue;
      }
      if (low) return file_end::broken("ungültiges UTF-16", at + i);
      if (high) {
        high_pending = true;
        high_at = at + i;
        continue;
      }
      if (unit == 0 || control_unit(unit)) return stop_at(reader, start, at + i, unit, 2);
    }
    at += count;
  }
  if (high_pending || at != size) return file_end::cut_off();  // a unit cut by the end
  if (at == start) return file_end::broken("kein Text", start);
  return file_end::complete_at(size, end_proof::held_end);  // no zero unit closes it
}

// Where the text's first unit is and how its units are written.
struct text_start {
  std::uint64_t offset = 0;
  enum { bytes, utf8, utf16le, utf16be } form = bytes;
};

text_start start_of(byte_reader& reader) {
  const auto b0 = reader.u8(0), b1 = reader.u8(1), b2 = reader.u8(2);
  if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return {3, text_start::utf8};
  if (b0 == 0xFF && b1 == 0xFE) return {2, text_start::utf16le};
  if (b0 == 0xFE && b1 == 0xFF) return {2, text_start::utf16be};
  return {};
}

}  // namespace

file_end text_end(byte_source& source) {
  byte_reader reader(source);
  const text_start start = start_of(reader);
  switch (start.form) {
    case text_start::utf16le: return utf16_text_end(reader, start.offset, false);
    case text_start::utf16be: return utf16_text_end(reader, start.offset, true);
    case text_start::utf8: return byte_text_end(reader, start.offset, byte_text::utf8);
    case text_start::bytes: break;
  }
  return byte_text_end(reader, start.offset, byte_text::undecided);
}

bool begins_text(std::span<const std::uint8_t> head) {
  memory_source source(head);
  const file_end found = text_end(source);
  // A head cut inside a unit is still a text's start.
  if (found.state != end_state::complete && found.state != end_state::truncated) return false;
  byte_reader reader(source);
  const text_start start = start_of(reader);
  const bool wide = start.form == text_start::utf16le || start.form == text_start::utf16be;
  const std::size_t step = wide ? 2 : 1;
  const std::size_t stop = found.state == end_state::complete ? static_cast<std::size_t>(found.end) : head.size();
  for (std::size_t i = static_cast<std::size_t>(start.offset); i + step <= stop; i += step) {
    std::uint32_t unit = head[i];
    if (start.form == text_start::utf16le) unit |= static_cast<std::uint32_t>(head[i + 1]) << 8;
    if (start.form == text_start::utf16be) unit = unit << 8 | head[i + 1];
    if (unit != ' ' && unit != '\t' && unit != '\n' && unit != '\r' && unit != '\f') return true;
  }
  return false;
}

}  // namespace rekuper::whole
