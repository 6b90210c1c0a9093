#include "lzma_stream.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace rekuper::whole {
namespace {

// The range coder: 11-bit probabilities, starting at one half, moved by a
// 32nd of the distance to the bound at each bit.
using probability = std::uint16_t;
constexpr unsigned probability_bits = 11, move_bits = 5;
constexpr probability half = 1u << (probability_bits - 1);
constexpr std::uint32_t top = 1u << 24;

constexpr unsigned states = 12, most_position_states = 16;
constexpr unsigned length_states = 4, slot_bits = 6, align_bits = 4;
constexpr unsigned first_model_slot = 4, last_model_slot = 14;  // slots whose low bits are coded with models
constexpr unsigned full_distances = 1u << (last_model_slot >> 1);
constexpr unsigned shortest_match = 2;
constexpr std::uint32_t end_marker_distance = 0xFFFFFFFFu;

// The window of decoded bytes kept for matches: as large as the dictionary,
// at most this, grown only as bytes are decoded.
constexpr std::size_t largest_window = std::size_t{64} << 20;
// So many zero bytes of input in a row are no range coder's output: the
// stream was cut and the rest of the cluster is zeros.
constexpr unsigned zero_run_of_a_cut = 64;

class range_input {
 public:
  range_input(byte_reader& reader, std::uint64_t at) : reader_(reader), next_(at) {}

  std::uint64_t position() const { return next_ - static_cast<std::uint64_t>(end_ - cur_); }
  bool exhausted() const { return exhausted_; }
  unsigned zero_run() const { return zero_run_; }

  std::uint8_t byte() {
    if (cur_ == end_ && !refill()) return 0;
    const std::uint8_t b = *cur_++;
    zero_run_ = b == 0 ? zero_run_ + 1 : 0;
    return b;
  }

 private:
  bool refill() {
    const std::uint64_t left = reader_.size() > next_ ? reader_.size() - next_ : 0;
    if (left == 0) {
      exhausted_ = true;
      return false;
    }
    const auto block = reader_.view(next_, static_cast<std::size_t>(std::min<std::uint64_t>(left, byte_reader::block_size)));
    if (block.empty()) {
      exhausted_ = true;
      return false;
    }
    cur_ = block.data();
    end_ = block.data() + block.size();
    next_ += block.size();
    return true;
  }

  byte_reader& reader_;
  std::uint64_t next_;
  const std::uint8_t* cur_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool exhausted_ = false;
  unsigned zero_run_ = 0;
};

class range_decoder {
 public:
  explicit range_decoder(range_input& in) : in_(in) {}

  // The first byte is always 0; a code equal to the range cannot be.
  bool start() {
    const bool zero = in_.byte() == 0;
    for (int i = 0; i < 4; ++i) code_ = code_ << 8 | in_.byte();
    return zero && code_ != range_;
  }

  bool closed() const { return code_ == 0; }
  bool corrupt() const { return corrupt_; }

  unsigned bit(probability& p) {
    const std::uint32_t bound = (range_ >> probability_bits) * p;
    unsigned b;
    if (code_ < bound) {
      range_ = bound;
      p = static_cast<probability>(p + (((1u << probability_bits) - p) >> move_bits));
      b = 0;
    } else {
      range_ -= bound;
      code_ -= bound;
      p = static_cast<probability>(p - (p >> move_bits));
      b = 1;
    }
    normalize();
    return b;
  }

  std::uint32_t direct(unsigned count) {
    std::uint32_t value = 0;
    for (; count > 0; --count) {
      range_ >>= 1;
      code_ -= range_;
      const std::uint32_t t = 0u - (code_ >> 31);
      code_ += range_ & t;
      if (code_ == range_) corrupt_ = true;
      normalize();
      value = (value << 1) + (t + 1);
    }
    return value;
  }

  // A tree of 2^bits models, most significant bit first.
  unsigned tree(probability* probs, unsigned bits) {
    unsigned m = 1;
    for (unsigned i = 0; i < bits; ++i) m = (m << 1) + bit(probs[m]);
    return m - (1u << bits);
  }

  // The same, least significant bit first.
  unsigned reverse_tree(probability* probs, unsigned bits) {
    unsigned m = 1, symbol = 0;
    for (unsigned i = 0; i < bits; ++i) {
      const unsigned b = bit(probs[m]);
      m = (m << 1) + b;
      symbol |= b << i;
    }
    return symbol;
  }

 private:
  void normalize() {
    if (range_ < top) {
      range_ <<= 8;
      code_ = code_ << 8 | in_.byte();
    }
  }

  range_input& in_;
  std::uint32_t range_ = 0xFFFFFFFFu;
  std::uint32_t code_ = 0;
  bool corrupt_ = false;
};

struct length_models {
  probability choice = half, choice2 = half;
  std::array<std::array<probability, 1u << 3>, most_position_states> low, mid;
  std::array<probability, 1u << 8> high;
  length_models() {
    for (auto& a : low) a.fill(half);
    for (auto& a : mid) a.fill(half);
    high.fill(half);
  }
  // The match length less the shortest: 0 to 271.
  unsigned decode(range_decoder& rc, unsigned position_state) {
    if (rc.bit(choice) == 0) return rc.tree(low[position_state].data(), 3);
    if (rc.bit(choice2) == 0) return 8 + rc.tree(mid[position_state].data(), 3);
    return 16 + rc.tree(high.data(), 8);
  }
};

// The bytes decoded so far, as far back as matches may reach.
class window {
 public:
  explicit window(std::size_t capacity) : capacity_(capacity) {}

  std::uint64_t total() const { return total_; }
  // The byte `distance` back (1: the last one).
  std::uint8_t back(std::size_t distance) const {
    return bytes_[pos_ >= distance ? pos_ - distance : pos_ + capacity_ - distance];
  }
  // Whether a match `distance` back lies in what is kept.
  bool holds(std::uint64_t distance) const { return distance <= std::min<std::uint64_t>(total_, capacity_); }

  void put(std::uint8_t b) {
    if (pos_ == bytes_.size()) grow();
    bytes_[pos_] = b;
    if (++pos_ == capacity_) pos_ = 0;
    ++total_;
  }

  // count bytes from `distance` back, in runs that neither wrap nor pass
  // what is held; byte by byte forwards, as a match that overlaps itself
  // is meant.
  void copy(std::size_t distance, std::size_t count) {
    while (count > 0) {
      if (pos_ == bytes_.size()) grow();
      const std::size_t from = pos_ >= distance ? pos_ - distance : pos_ + capacity_ - distance;
      const std::size_t run = std::min({count, bytes_.size() - pos_, capacity_ - from});
      std::uint8_t* const b = bytes_.data();
      for (std::size_t i = 0; i < run; ++i) b[pos_ + i] = b[from + i];
      pos_ += run;
      if (pos_ == capacity_) pos_ = 0;
      total_ += run;
      count -= run;
    }
  }

 private:
  void grow() { bytes_.resize(std::min(capacity_, std::max<std::size_t>(bytes_.size() * 2, 1u << 16))); }

  std::vector<std::uint8_t> bytes_;
  std::size_t capacity_;
  std::size_t pos_ = 0;
  std::uint64_t total_ = 0;
};

unsigned next_state_after_literal(unsigned s) { return s < 4 ? 0 : s < 10 ? s - 3 : s - 6; }

}  // namespace

std::optional<lzma_properties> lzma_properties_of(std::uint8_t byte, std::uint32_t dictionary) {
  if (byte >= 9 * 5 * 5) return std::nullopt;
  lzma_properties p;
  p.lc = byte % 9;
  p.lp = byte / 9 % 5;
  p.pb = byte / 45;
  p.dictionary = dictionary;
  return p;
}

lzma_stream_end decode_lzma(byte_reader& input, std::uint64_t start, const lzma_properties& properties,
                            std::optional<std::uint64_t> size) {
  range_input in(input, start);
  range_decoder rc(in);
  lzma_stream_end result;
  auto finish = [&](lzma_stream_end::outcome outcome, const char* why) {
    if (outcome == lzma_stream_end::outcome::broken && (in.exhausted() || in.zero_run() >= 8))
      outcome = lzma_stream_end::outcome::cut_off;
    result.result = outcome;
    result.reason = outcome == lzma_stream_end::outcome::broken ? why : "";
    result.at = std::min(in.position(), input.size());
    result.end = result.at;
    return result;
  };
  auto broken = [&](const char* why) { return finish(lzma_stream_end::outcome::broken, why); };

  if (!rc.start()) return broken("ungültiger LZMA-Anfang");

  const unsigned lc = properties.lc, pb_mask = (1u << properties.pb) - 1, lp_mask = (1u << properties.lp) - 1;
  std::vector<probability> literals(std::size_t{0x300} << (properties.lc + properties.lp), half);
  std::array<std::array<probability, most_position_states>, states> is_match, is_rep0_long;
  std::array<probability, states> is_rep, is_rep_g0, is_rep_g1, is_rep_g2;
  std::array<std::array<probability, 1u << slot_bits>, length_states> slots;
  std::array<probability, 1 + full_distances - last_model_slot> special;
  std::array<probability, 1u << align_bits> align;
  for (auto* group : {&is_match, &is_rep0_long}) for (auto& a : *group) a.fill(half);
  for (auto* a : {&is_rep, &is_rep_g0, &is_rep_g1, &is_rep_g2}) a->fill(half);
  for (auto& a : slots) a.fill(half);
  special.fill(half);
  align.fill(half);
  length_models lengths, rep_lengths;

  const std::size_t capacity = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(properties.dictionary, 4096), largest_window));
  window out(capacity);
  std::uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;
  unsigned state = 0;

  for (;;) {
    if (in.exhausted()) return finish(lzma_stream_end::outcome::cut_off, "");
    if (in.zero_run() >= zero_run_of_a_cut) return finish(lzma_stream_end::outcome::cut_off, "");
    if (rc.corrupt()) return broken("ungültige LZMA-Daten");
    const std::uint64_t done = out.total();
    // With the stated size decoded, the coder must close here (or an end
    // marker follow).
    if (size && done == *size && rc.closed()) {
      result.size = done;
      result.marker = false;
      return finish(lzma_stream_end::outcome::complete, "");
    }
    const unsigned position_state = static_cast<unsigned>(done) & pb_mask;

    if (rc.bit(is_match[state][position_state]) == 0) {
      if (size && done == *size) return broken("mehr LZMA-Daten als angegeben");
      const unsigned previous = done > 0 ? out.back(1) : 0;
      probability* probs = literals.data() + 0x300 * (((static_cast<unsigned>(done) & lp_mask) << lc) + (previous >> (8 - lc)));
      unsigned symbol = 1;
      if (state >= 7) {
        if (!out.holds(std::uint64_t{rep0} + 1)) return broken("ungültige LZMA-Distanz");
        unsigned match_byte = out.back(rep0 + 1u);
        do {
          const unsigned match_bit = (match_byte >> 7) & 1;
          match_byte <<= 1;
          const unsigned b = rc.bit(probs[((1 + match_bit) << 8) + symbol]);
          symbol = symbol << 1 | b;
          if (match_bit != b) break;
        } while (symbol < 0x100);
      }
      while (symbol < 0x100) symbol = symbol << 1 | rc.bit(probs[symbol]);
      out.put(static_cast<std::uint8_t>(symbol));
      state = next_state_after_literal(state);
      continue;
    }

    unsigned length;
    if (rc.bit(is_rep[state]) != 0) {
      if (done == 0) return broken("ungültige LZMA-Daten");
      if (size && done == *size) return broken("mehr LZMA-Daten als angegeben");
      if (rc.bit(is_rep_g0[state]) == 0) {
        if (rc.bit(is_rep0_long[state][position_state]) == 0) {
          if (!out.holds(std::uint64_t{rep0} + 1)) return broken("ungültige LZMA-Distanz");
          state = state < 7 ? 9 : 11;
          out.put(out.back(rep0 + 1u));
          continue;
        }
      } else {
        std::uint32_t distance;
        if (rc.bit(is_rep_g1[state]) == 0) {
          distance = rep1;
        } else {
          if (rc.bit(is_rep_g2[state]) == 0) {
            distance = rep2;
          } else {
            distance = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = distance;
      }
      length = rep_lengths.decode(rc, position_state);
      state = state < 7 ? 8 : 11;
    } else {
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      length = lengths.decode(rc, position_state);
      state = state < 7 ? 7 : 10;
      // The distance: a slot by the length, then its low bits.
      const unsigned slot = rc.tree(slots[std::min(length, length_states - 1)].data(), slot_bits);
      if (slot < first_model_slot) {
        rep0 = slot;
      } else {
        const unsigned direct_bits = (slot >> 1) - 1;
        std::uint32_t distance = (2u | (slot & 1u)) << direct_bits;
        if (slot < last_model_slot) {
          distance += rc.reverse_tree(special.data() + distance - slot, direct_bits);
        } else {
          distance += rc.direct(direct_bits - align_bits) << align_bits;
          distance += rc.reverse_tree(align.data(), align_bits);
        }
        rep0 = distance;
      }
      if (rep0 == end_marker_distance) {
        if (rc.corrupt() || !rc.closed()) return broken("ungültiges LZMA-Endezeichen");
        if (size && done != *size) return broken("LZMA-Endezeichen vor der angegebenen Größe");
        result.size = done;
        result.marker = true;
        return finish(lzma_stream_end::outcome::complete, "");
      }
    }

    const std::uint64_t distance = std::uint64_t{rep0} + 1;
    if (distance > done) return broken("ungültige LZMA-Distanz");
    if (!out.holds(distance)) return finish(lzma_stream_end::outcome::too_large, "");
    std::uint64_t count = length + shortest_match;
    if (size && count > *size - done) return broken("mehr LZMA-Daten als angegeben");
    out.copy(static_cast<std::size_t>(distance), static_cast<std::size_t>(count));
  }
}

}  // namespace rekuper::whole
