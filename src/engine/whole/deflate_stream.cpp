#include "deflate_stream.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "adler32.hpp"
#include "crc32_table.hpp"

namespace rekuper::whole {
namespace {

// The fixed alphabets of DEFLATE: lengths 257..285 and distances 0..29.
constexpr std::uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t distance_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                             33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of the code-length code.
constexpr std::uint8_t code_length_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A table entry: value << 16 | flags << 8 | bits to drop. A link entry's
// value is the offset of its second-level table and its low flag bits that
// table's index width; a length or distance entry's low flag bits are its
// count of extra bits.
constexpr std::uint32_t literal_flag = 0x80, end_flag = 0x40, link_flag = 0x20, invalid_flag = 0x10;
constexpr std::uint32_t invalid_entry = invalid_flag << 8 | 1;

constexpr unsigned litlen_bits = 10, distance_bits = 8, code_length_bits = 7;
constexpr std::size_t litlen_capacity = (1u << litlen_bits) + 288 * (1u << (15 - litlen_bits));
constexpr std::size_t distance_capacity = (1u << distance_bits) + 32 * (1u << (15 - distance_bits));

constexpr std::size_t history = 32 * 1024;      // the furthest a back-reference reaches
constexpr std::size_t work = 256 * 1024;        // decoded between two CRC updates
constexpr std::size_t longest_write = 258 + 8;  // one match and the 8-byte steps of its copy
constexpr std::size_t input_block = 64 * 1024;

enum class alphabet { litlen, distance, code_lengths };

std::uint32_t entry_for(alphabet kind, unsigned symbol) {
  switch (kind) {
    case alphabet::litlen:
      if (symbol < 256) return symbol << 16 | literal_flag << 8;
      if (symbol == 256) return end_flag << 8;
      if (symbol < 286) return std::uint32_t{length_base[symbol - 257]} << 16 | std::uint32_t{length_extra[symbol - 257]} << 8;
      return invalid_flag << 8;
    case alphabet::distance:
      if (symbol < 30) return std::uint32_t{distance_base[symbol]} << 16 | std::uint32_t{distance_extra[symbol]} << 8;
      return invalid_flag << 8;
    case alphabet::code_lengths: return symbol << 16;
  }
  return invalid_flag << 8;
}

unsigned reversed(unsigned code, unsigned length) {
  unsigned r = 0;
  for (unsigned i = 0; i < length; ++i, code >>= 1) r = r << 1 | (code & 1u);
  return r;
}

// Fills a two-level table for the canonical prefix code of the given code
// lengths; false where they make no usable code (over-subscribed, or
// incomplete other than a single code of one bit; the code-length code
// must be complete). No lengths at all make a table of invalid entries.
bool build_table(const std::uint8_t* lengths, unsigned count, alphabet kind, unsigned primary, std::uint32_t* table,
                 std::size_t capacity) {
  std::array<unsigned, 16> per_length{};
  for (unsigned s = 0; s < count; ++s) ++per_length[lengths[s]];
  per_length[0] = 0;
  unsigned longest = 0;
  int left = 1;
  for (unsigned len = 1; len <= 15; ++len) {
    left = left * 2 - static_cast<int>(per_length[len]);
    if (left < 0) return false;
    if (per_length[len] != 0) longest = len;
  }
  const std::size_t first_level = std::size_t{1} << primary;
  std::fill_n(table, first_level, invalid_entry);
  if (longest == 0) return kind != alphabet::code_lengths;
  if (left > 0 && (kind == alphabet::code_lengths || longest != 1)) return false;

  std::array<unsigned, 16> next{};
  for (unsigned len = 1, code = 0; len <= 15; ++len) {
    code = (code + per_length[len - 1]) << 1;
    next[len] = code;
  }
  // The width of each second-level table: the longest code under its prefix.
  std::array<std::uint8_t, 1u << litlen_bits> second_width{};
  auto codes = next;
  for (unsigned s = 0; s < count; ++s) {
    const unsigned len = lengths[s];
    if (len == 0) continue;
    const unsigned rev = reversed(codes[len]++, len);
    if (len > primary) {
      const unsigned prefix = rev & ((1u << primary) - 1);
      second_width[prefix] = std::max<std::uint8_t>(second_width[prefix], static_cast<std::uint8_t>(len - primary));
    }
  }
  std::size_t used = first_level;
  for (std::size_t prefix = 0; prefix < first_level; ++prefix) {
    if (second_width[prefix] == 0) continue;
    const std::size_t size = std::size_t{1} << second_width[prefix];
    if (used + size > capacity) return false;
    table[prefix] = static_cast<std::uint32_t>(used) << 16 | (link_flag | second_width[prefix]) << 8 | primary;
    std::fill_n(table + used, size, invalid_entry);
    used += size;
  }
  codes = next;
  for (unsigned s = 0; s < count; ++s) {
    const unsigned len = lengths[s];
    if (len == 0) continue;
    const unsigned rev = reversed(codes[len]++, len);
    const std::uint32_t entry = entry_for(kind, s);
    if (len <= primary) {
      for (std::size_t i = rev; i < first_level; i += std::size_t{1} << len) table[i] = entry | len;
      continue;
    }
    const std::uint32_t link = table[rev & ((1u << primary) - 1)];
    const unsigned width = (link >> 8) & 15u, rest = len - primary;
    for (std::size_t i = rev >> primary; i < (std::size_t{1} << width); i += std::size_t{1} << rest)
      table[(link >> 16) + i] = entry | rest;
  }
  return true;
}

std::uint64_t load_u64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// The input as bits, least significant first; past the limit it gives zero
// bytes and counts them (a stream that needs them is cut off).
struct bit_input {
  byte_reader& reader;
  std::uint64_t limit;
  std::uint64_t next_read;  // the offset of the first byte not yet in the buffer
  std::uint8_t* buffer;
  const std::uint8_t* cur;
  const std::uint8_t* end;
  std::uint64_t bits = 0;
  unsigned count = 0;
  std::uint64_t zeros = 0;  // zero bytes given past the limit
  bool failed = false;

  bit_input(byte_reader& r, std::uint64_t start, std::uint64_t lim, std::uint8_t* buf)
      : reader(r), limit(lim), next_read(start), buffer(buf), cur(buf), end(buf) {}

  // The offset of the first byte not yet taken into the bit buffer.
  std::uint64_t taken() const { return next_read - static_cast<std::uint64_t>(end - cur) + zeros; }
  // The offset of the byte that holds the next bit.
  std::uint64_t position() const { return taken() - (count + 7) / 8; }

  void fetch() {
    const std::size_t kept = static_cast<std::size_t>(end - cur);
    std::memmove(buffer, cur, kept);
    const std::uint64_t left = limit - next_read;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input_block - kept));
    if (want > 0 && !reader.read(next_read, std::span<std::uint8_t>(buffer + kept, want))) {
      failed = true;
      cur = buffer;
      end = buffer + kept;
      next_read = limit;  // nothing more is read
      return;
    }
    next_read += want;
    cur = buffer;
    end = buffer + kept + want;
  }

  // At least 56 bits in the buffer afterwards.
  void refill() {
    if (end - cur < 8 && next_read < limit) fetch();
    if (end - cur >= 8) {
      bits |= load_u64(cur) << count;
      cur += (63 - count) >> 3;
      count |= 56;
      return;
    }
    while (count <= 56) {
      if (cur < end) {
        bits |= std::uint64_t{*cur++} << count;
      } else {
        ++zeros;
      }
      count += 8;
    }
  }

  std::uint32_t peek(unsigned n) const { return static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << n) - 1)); }
  void drop(unsigned n) {
    bits >>= n;
    count -= n;
  }
  std::uint32_t take(unsigned n) {
    const std::uint32_t v = peek(n);
    drop(n);
    return v;
  }
};

// The entry of the next code in the input, through its second-level table
// where it has one; its bits are taken.
inline std::uint32_t decode_symbol(const std::uint32_t* table, unsigned primary, bit_input& in) {
  std::uint32_t e = table[in.peek(primary)];
  if (e & (link_flag << 8)) {
    in.drop(primary);
    e = table[(e >> 16) + in.peek((e >> 8) & 15u)];
  }
  in.drop(e & 0xFFu);
  return e;
}

}  // namespace

struct deflate_decoder::state {
  std::vector<std::uint32_t> litlen = std::vector<std::uint32_t>(litlen_capacity);
  std::vector<std::uint32_t> distance = std::vector<std::uint32_t>(distance_capacity);
  std::vector<std::uint32_t> fixed_litlen = std::vector<std::uint32_t>(litlen_capacity);
  std::vector<std::uint32_t> fixed_distance = std::vector<std::uint32_t>(distance_capacity);
  std::array<std::uint32_t, 1u << code_length_bits> code_lengths{};
  std::vector<std::uint8_t> window = std::vector<std::uint8_t>(history + work + longest_write + 64);
  std::vector<std::uint8_t> input = std::vector<std::uint8_t>(input_block + 16);
};

deflate_decoder::deflate_decoder() : state_(std::make_unique<state>()) {
  std::array<std::uint8_t, 288> lit{};
  for (unsigned s = 0; s < 288; ++s) lit[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  std::array<std::uint8_t, 32> dist{};
  dist.fill(5);
  build_table(lit.data(), 288, alphabet::litlen, litlen_bits, state_->fixed_litlen.data(), litlen_capacity);
  build_table(dist.data(), 32, alphabet::distance, distance_bits, state_->fixed_distance.data(), distance_capacity);
}

deflate_decoder::~deflate_decoder() = default;

deflate_end deflate_decoder::decode(byte_reader& reader, std::uint64_t start, std::uint64_t limit, const deflate_extras& extras) {
  state& s = *state_;
  limit = std::min(limit, reader.size());
  deflate_end result;
  if (start > limit) {
    result.result = deflate_end::outcome::cut_off;
    return result;
  }
  bit_input in(reader, start, limit, s.input.data());
  std::uint8_t* const window = s.window.data();
  std::size_t pos = 0, crc_from = 0;
  std::uint32_t crc = 0, adler = 1;
  std::uint64_t flushed = 0;
  auto sum = [&] {
    const std::span<const std::uint8_t> given(window + crc_from, pos - crc_from);
    crc = crc32_update(crc, given);
    if (extras.adler32) adler = adler32_update(adler, given);
    if (extras.output != nullptr && extras.output->size() < extras.most_output) {
      const std::size_t room = extras.most_output - extras.output->size();
      extras.output->insert(extras.output->end(), given.begin(), given.begin() + std::min(room, given.size()));
    }
  };

  auto flush = [&] {
    sum();
    flushed += pos - crc_from;
    std::memmove(window, window + pos - history, history);
    pos = crc_from = history;
  };
  auto finish = [&](deflate_end::outcome outcome, const char* why) {
    sum();
    result.size = flushed + (pos - crc_from);
    result.crc = crc;
    result.adler = adler;
    // A fault read from the zeros past the limit is the data missing.
    if (in.failed || (outcome == deflate_end::outcome::broken && in.zeros > 0 && in.position() + 4 > limit))
      outcome = deflate_end::outcome::cut_off;
    result.result = outcome;
    if (outcome == deflate_end::outcome::broken) {
      result.reason = why;
      result.at = std::min(in.position(), limit);
    }
    return result;
  };
  auto cut_off = [&] { return finish(deflate_end::outcome::cut_off, ""); };
  auto broken = [&](const char* why) { return finish(deflate_end::outcome::broken, why); };
  constexpr std::size_t flush_at = history + work;

  for (bool last = false; !last;) {
    in.refill();
    if (in.zeros > 16) return cut_off();
    last = in.take(1) != 0;
    const unsigned type = in.take(2);
    const std::uint32_t *litlen = nullptr, *distance = nullptr;
    if (type == 0) {
      in.drop(in.count & 7u);
      in.refill();
      const std::uint32_t length = in.take(16), complement = in.take(16);
      if (in.position() > limit) return cut_off();
      if ((length ^ 0xFFFFu) != complement) return broken("ungültiger Deflate-Block");
      std::uint32_t left = length;
      // The bytes already in the bit buffer first, then straight from the input.
      while (left > 0 && in.count >= 8) {
        window[pos++] = static_cast<std::uint8_t>(in.take(8));
        --left;
      }
      // The buffer's bits above its count are the bytes at cur, already
      // loaded: they go, as those bytes are taken straight from the input.
      if (left > 0) in.bits = 0;
      while (left > 0) {
        if (pos >= flush_at) flush();
        if (in.cur == in.end) {
          if (in.next_read >= in.limit) return cut_off();
          in.fetch();
          if (in.cur == in.end) return cut_off();
        }
        const std::size_t n =
            std::min<std::size_t>({left, static_cast<std::size_t>(in.end - in.cur), flush_at + longest_write - pos});
        std::memcpy(window + pos, in.cur, n);
        in.cur += n;
        pos += n;
        left -= static_cast<std::uint32_t>(n);
      }
      if (pos >= flush_at) flush();
      continue;
    }
    if (type == 1) {
      litlen = s.fixed_litlen.data();
      distance = s.fixed_distance.data();
    } else if (type == 2) {
      in.refill();
      const unsigned lit_count = in.take(5) + 257, dist_count = in.take(5) + 1, length_count = in.take(4) + 4;
      if (lit_count > 286 || dist_count > 30) return broken("ungültiger Deflate-Block");
      std::array<std::uint8_t, 19> lengths19{};
      for (unsigned i = 0; i < length_count; ++i) {
        if (in.count < 3) in.refill();
        lengths19[code_length_order[i]] = static_cast<std::uint8_t>(in.take(3));
      }
      if (!build_table(lengths19.data(), 19, alphabet::code_lengths, code_length_bits, s.code_lengths.data(),
                       s.code_lengths.size()))
        return broken("ungültiger Huffman-Code");
      std::array<std::uint8_t, 286 + 30> lengths{};
      for (unsigned i = 0; i < lit_count + dist_count;) {
        in.refill();
        if (in.zeros > 16) return cut_off();
        const std::uint32_t e = s.code_lengths[in.peek(code_length_bits)];
        if (e & (invalid_flag << 8)) return broken("ungültiger Huffman-Code");
        in.drop(e & 0xFFu);
        const unsigned symbol = e >> 16;
        if (symbol < 16) {
          lengths[i++] = static_cast<std::uint8_t>(symbol);
          continue;
        }
        unsigned repeat = 0;
        std::uint8_t value = 0;
        if (symbol == 16) {
          if (i == 0) return broken("ungültiger Huffman-Code");
          value = lengths[i - 1];
          repeat = 3 + in.take(2);
        } else if (symbol == 17) {
          repeat = 3 + in.take(3);
        } else {
          repeat = 11 + in.take(7);
        }
        if (i + repeat > lit_count + dist_count) return broken("ungültiger Huffman-Code");
        std::fill_n(lengths.begin() + i, repeat, value);
        i += repeat;
      }
      if (lengths[256] == 0) return broken("ungültiger Huffman-Code");
      if (!build_table(lengths.data(), lit_count, alphabet::litlen, litlen_bits, s.litlen.data(), litlen_capacity) ||
          !build_table(lengths.data() + lit_count, dist_count, alphabet::distance, distance_bits, s.distance.data(),
                       distance_capacity))
        return broken("ungültiger Huffman-Code");
      litlen = s.litlen.data();
      distance = s.distance.data();
    } else {
      return broken("ungültiger Deflate-Block");
    }

    for (;;) {
      if (pos >= flush_at) flush();
      in.refill();
      if (in.zeros > 16) return cut_off();
      const std::uint32_t e = decode_symbol(litlen, litlen_bits, in);
      const std::uint32_t flags = (e >> 8) & 0xFFu;
      if (flags & literal_flag) {
        window[pos++] = static_cast<std::uint8_t>(e >> 16);
        // A second literal without a refill while the bits reach.
        if (in.count >= 15) {
          std::uint32_t e2 = litlen[in.peek(litlen_bits)];
          if ((e2 & ((literal_flag | link_flag) << 8)) == literal_flag << 8) {
            in.drop(e2 & 0xFFu);
            window[pos++] = static_cast<std::uint8_t>(e2 >> 16);
          }
        }
        continue;
      }
      if (flags & end_flag) break;
      if (flags & (invalid_flag | link_flag)) return broken("ungültiger Huffman-Code");
      const std::uint32_t length = (e >> 16) + in.take(flags & 15u);
      const std::uint32_t d = decode_symbol(distance, distance_bits, in);
      const std::uint32_t dflags = (d >> 8) & 0xFFu;
      if (dflags & (invalid_flag | link_flag)) return broken("ungültiger Huffman-Code");
      const std::uint32_t dist = (d >> 16) + in.take(dflags & 15u);
      if (dist > pos) return broken("ungültige Distanz");
      std::uint8_t* dst = window + pos;
      const std::uint8_t* src = dst - dist;
      if (dist >= 8) {
        for (std::uint32_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
      } else if (dist == 1) {
        std::memset(dst, *src, length);
      } else {
        for (std::uint32_t i = 0; i < length; ++i) dst[i] = src[i];
      }
      pos += length;
    }
  }
  // The stream ends in the byte that holds its last bit.
  const std::uint64_t consumed_bits = (in.taken() - start) * 8 - in.count;
  result.end = start + (consumed_bits + 7) / 8;
  if (result.end > limit) return cut_off();
  return finish(deflate_end::outcome::complete, "");
}

}  // namespace rekuper::whole
