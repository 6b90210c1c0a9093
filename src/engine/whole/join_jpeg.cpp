#include "join_jpeg.hpp"

#include <algorithm>
#include <vector>

#include "jpeg_end.hpp"
#include "jpeg_entropy.hpp"

namespace rekuper::whole {
namespace {

// A wrong piece whose data decodes (a piece of another picture with the
// same tables, as one camera writes them) closes the picture right only
// when its count of MCUs happens to be the one missing: about one chance
// in the MCUs it holds of a scan that began before it (the scans that
// begin inside it are its own). For the three candidates a step may have
// to stay within 1 in 1,000, each piece must hold this many.
constexpr std::uint64_t needed_mcus = 3000;

constexpr std::uint8_t dht = 0xC4, sos = 0xDA, dri = 0xDD;
constexpr std::uint8_t rst0 = 0xD0;

bool restart_code(std::uint8_t code) { return code >= 0xD0 && code <= 0xD7; }

struct component {
  std::uint8_t id = 0, h = 1, v = 1;
  std::uint64_t blocks_wide = 0, blocks_high = 0;
};

struct scan_component {
  const component* frame = nullptr;
  const huffman_table* dc = nullptr;
  const huffman_table* ac = nullptr;
};

enum class state { sound, fault, unprovable, ran_out };

enum class scan_kind { sequential, dc_first, dc_refine, ac_first, ac_refine };

// The blocks of a progressive frame whose coefficients' state is kept (a
// bit each): some 170 megapixels at 4:2:0, 32 MiB.
constexpr std::uint64_t most_blocks = std::uint64_t{1} << 22;

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Decodes each scan as the walk passes its SOS segment, with the tables and
// restart interval in force there, and counts the MCUs whose data begins in
// each part of the joined file.
class scan_decoder final : public jpeg_segment_visitor {
 public:
  scan_decoder(joined_source& file, bool closed)
      : file_(file), reader_(file), closed_(closed), mcus_(file.starts().size(), 0) {}

  void segment(std::uint8_t code, std::uint64_t from, std::uint64_t to) override {
    if (state_ != state::sound) return;
    const auto payload = reader_.view(from, static_cast<std::size_t>(to - from));
    if (payload.size() != to - from) return mark(state::unprovable);
    if (code == 0xC0 || code == 0xC1 || code == 0xC2) return read_frame(payload, code == 0xC2);
    if (code >= 0xC3 && code <= 0xCF && code != dht && code != 0xC8 && code != 0xCC)
      return mark(state::unprovable);  // lossless, hierarchical or arithmetic-coded frames
    if (code == 0xCC || code == 0xDC) return mark(state::unprovable);  // arithmetic conditioning, a height defined later
    if (code == dht) return read_tables(payload);
    if (code == dri) return payload.size() == 2 ? void(interval_ = payload[0] << 8 | payload[1]) : mark(state::fault);
    if (code == sos) return decode_scan(payload, to);
  }

  state outcome() const { return state_; }

  // Whether every piece holds enough MCUs of a scan that began before it
  // (none where its seam lies outside the scans, in an Exif segment).
  bool proven() const {
    return std::all_of(mcus_.begin() + 1, mcus_.end(), [](std::uint64_t mcus) { return mcus >= needed_mcus; });
  }

 private:
  void mark(state s) { state_ = s; }

  void read_frame(std::span<const std::uint8_t> p, bool progressive) {
    if (frame_seen_ || p.size() < 6) return mark(state::fault);
    frame_seen_ = true;
    progressive_ = progressive;
    precision_ = p[0];
    const std::uint64_t height = p[1] << 8 | p[2], width = p[3] << 8 | p[4];
    const std::size_t count = p[5];
    if ((precision_ != 8 && precision_ != 12) || width == 0 || count == 0 || count > 4 || p.size() != 6 + 3 * count)
      return mark(state::fault);
    if (height == 0) return mark(state::unprovable);  // given by a DNL marker after the scan
    unsigned h_max = 1, v_max = 1;
    for (std::size_t i = 0; i < count; ++i) {
      component c{p[6 + 3 * i], static_cast<std::uint8_t>(p[7 + 3 * i] >> 4), static_cast<std::uint8_t>(p[7 + 3 * i] & 15)};
      if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return mark(state::fault);
      h_max = std::max<unsigned>(h_max, c.h);
      v_max = std::max<unsigned>(v_max, c.v);
      components_.push_back(c);
    }
    for (component& c : components_) {
      c.blocks_wide = ceil_div(ceil_div(width * c.h, h_max), 8);
      c.blocks_high = ceil_div(ceil_div(height * c.v, v_max), 8);
    }
    mcus_wide_ = ceil_div(width, 8 * h_max);
    mcus_high_ = ceil_div(height, 8 * v_max);
    if (!progressive_) return;
    // Which coefficients of each block are known other than zero, as the
    // refinement scans need it.
    std::uint64_t blocks = 0;
    for (const component& c : components_) blocks += c.blocks_wide * c.blocks_high;
    if (blocks > most_blocks) return mark(state::unprovable);
    for (const component& c : components_) nonzero_.emplace_back(c.blocks_wide * c.blocks_high, 0);
  }

  void read_tables(std::span<const std::uint8_t> p) {
    while (!p.empty()) {
      const unsigned kind = p[0] >> 4, slot = p[0] & 15;
      if (kind > 1 || slot > 3) return mark(state::fault);
      std::size_t used = 0;
      auto table = huffman_table::from(p.subspan(1), used);
      if (!table) return mark(state::fault);
      (kind == 0 ? dc_ : ac_)[slot] = std::move(*table);
      p = p.subspan(1 + used);
    }
  }

  void decode_scan(std::span<const std::uint8_t> p, std::uint64_t data_at) {
    if (!frame_seen_ || p.empty()) return mark(state::fault);
    const std::size_t count = p[0];
    if (count == 0 || count > 4 || p.size() != 1 + 2 * count + 3) return mark(state::fault);
    std::vector<scan_component> parts;
    for (std::size_t i = 0; i < count; ++i) {
      const auto found = std::find_if(components_.begin(), components_.end(),
                                      [&](const component& c) { return c.id == p[1 + 2 * i]; });
      const unsigned dc = p[2 + 2 * i] >> 4, ac = p[2 + 2 * i] & 15;
      if (found == components_.end() || dc > 3 || ac > 3) return mark(state::fault);
      parts.push_back({&*found, dc_[dc] ? &*dc_[dc] : nullptr, ac_[ac] ? &*ac_[ac] : nullptr});
    }
    const std::uint8_t* spectral = p.data() + 1 + 2 * count;
    const unsigned first = spectral[0], last = spectral[1], high = spectral[2] >> 4, low = spectral[2] & 15;
    // Sequential: all of each block at once. Progressive: the DC
    // coefficients of one or more components, or a band of one component's
    // AC coefficients; a first pass or a refinement by one bit.
    const scan_kind kind = !progressive_ ? scan_kind::sequential
                           : first == 0  ? (high == 0 ? scan_kind::dc_first : scan_kind::dc_refine)
                                         : (high == 0 ? scan_kind::ac_first : scan_kind::ac_refine);
    if (kind == scan_kind::sequential && (first != 0 || last != 63 || spectral[2] != 0)) return mark(state::fault);
    if (progressive_ && (last > 63 || first > last || (first == 0 && last != 0) || (first != 0 && count != 1) ||
                         low > 13 || (high != 0 && high != low + 1)))
      return mark(state::fault);
    const bool needs_dc = kind == scan_kind::sequential || kind == scan_kind::dc_first;
    const bool needs_ac = kind == scan_kind::sequential || kind == scan_kind::ac_first || kind == scan_kind::ac_refine;
    for (const scan_component& c : parts)
      if ((needs_dc && c.dc == nullptr) || (needs_ac && c.ac == nullptr)) return mark(state::fault);
    std::uint64_t* nonzero = nullptr;
    if (first != 0) nonzero = nonzero_[static_cast<std::size_t>(parts[0].frame - components_.data())].data();
    std::uint64_t eob_run = 0;

    // One block per MCU where the scan holds one component, else each
    // component's sampling factors' worth.
    std::uint64_t total = mcus_wide_ * mcus_high_;
    if (count == 1) total = parts[0].frame->blocks_wide * parts[0].frame->blocks_high;
    const unsigned dc_limit = precision_ == 8 ? 11 : 15, ac_limit = precision_ == 8 ? 10 : 14;
    const auto starts = file_.starts();
    // With restart intervals the head's intervals before the one that runs
    // into the first piece are left to the walk (which checks their
    // markers' order): the data after a restart marker starts afresh, and
    // the head's own data tells nothing of the pieces.
    std::uint64_t first_mcu = 0, begin = data_at;
    std::uint8_t next_restart = rst0;
    if (!progressive_ && interval_ != 0 && starts.size() > 1 && data_at < starts[1]) {
      const restart_point last = last_restart_before(reader_, data_at, starts[1]);
      if (last.count >= ceil_div(total, interval_)) return mark(state::fault);  // more intervals than MCUs
      begin = last.data_at;
      first_mcu = last.count * interval_;
      next_restart = static_cast<std::uint8_t>(rst0 + (last.count & 7));
    }
    entropy_bits bits(file_, begin);
    // The part the data is in, and where it ends.
    std::size_t part = part_of(begin);
    std::uint64_t part_end = part + 1 < starts.size() ? starts[part + 1] : UINT64_MAX;
    for (std::uint64_t mcu = first_mcu; mcu < total; ++mcu) {
      if (interval_ != 0 && mcu != first_mcu && mcu % interval_ == 0) {
        const auto code = bits.closing_marker();
        if (!code || *code != next_restart || eob_run != 0) return mark(ran_out(bits) ? state::ran_out : state::fault);
        next_restart = static_cast<std::uint8_t>(rst0 + ((next_restart - rst0 + 1) & 7));
        bits.restart();
      }
      const std::uint64_t at = bits.position();
      while (at >= part_end) {
        ++part;
        part_end = part + 1 < starts.size() ? starts[part + 1] : UINT64_MAX;
      }
      // Only a scan that began before a piece ties that piece to the head.
      if (data_at < starts[part]) ++mcus_[part];
      for (const scan_component& c : parts) {
        const unsigned blocks = count == 1 ? 1u : unsigned{c.frame->h} * c.frame->v;
        for (unsigned b = 0; b < blocks; ++b) {
          bool sound = true;
          switch (kind) {
            case scan_kind::sequential: sound = bits.sequential_block(*c.dc, *c.ac, dc_limit, ac_limit); break;
            case scan_kind::dc_first: sound = bits.dc_first(*c.dc, dc_limit); break;
            case scan_kind::dc_refine: bits.bits(1); break;
            case scan_kind::ac_first: sound = bits.ac_first(*c.ac, first, last, ac_limit, eob_run, nonzero[mcu]); break;
            case scan_kind::ac_refine: sound = bits.ac_refine(*c.ac, first, last, eob_run, nonzero[mcu]); break;
          }
          if (!sound) return mark(ran_out(bits) ? state::ran_out : state::fault);
        }
      }
      if (bits.overrun()) return mark(ran_out(bits) ? state::ran_out : state::fault);
    }
    const auto code = bits.closing_marker();
    if (!code || restart_code(*code) || eob_run != 0) return mark(ran_out(bits) ? state::ran_out : state::fault);
  }

  // The data stopped at the end of what is held, not at a marker: the
  // picture goes on in bytes not yet here.
  bool ran_out(const entropy_bits& bits) const { return !closed_ && bits.at_source_end(); }

  std::size_t part_of(std::uint64_t at) const {
    const auto starts = file_.starts();
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
  }

  joined_source& file_;
  byte_reader reader_;
  bool closed_;
  state state_ = state::sound;
  bool frame_seen_ = false;
  bool progressive_ = false;
  std::vector<std::vector<std::uint64_t>> nonzero_;  // per component, per block
  unsigned precision_ = 8;
  std::vector<component> components_;
  std::uint64_t mcus_wide_ = 0, mcus_high_ = 0;
  std::optional<huffman_table> dc_[4], ac_[4];
  std::uint64_t interval_ = 0;
  std::vector<std::uint64_t> mcus_;                             // per part
};

}  // namespace

join_verdict jpeg_scans_decode(joined_source& candidate, std::uint64_t) {
  scan_decoder decoder(candidate, true);
  const file_end walked = jpeg_image_walk(candidate, decoder);
  if (decoder.outcome() == state::fault) return join_verdict::fails;
  if (walked.state != end_state::complete || decoder.outcome() != state::sound) return join_verdict::cannot_prove;
  return decoder.proven() ? join_verdict::passes : join_verdict::cannot_prove;
}

join_verdict jpeg_scans_so_far(joined_source& candidate) {
  scan_decoder decoder(candidate, false);
  jpeg_image_walk(candidate, decoder);
  return decoder.outcome() == state::fault ? join_verdict::fails : join_verdict::goes_on;
}

}  // namespace rekuper::whole
