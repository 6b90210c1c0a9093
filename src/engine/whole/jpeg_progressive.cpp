// The blocks of progressive scans, read strictly: each coefficient where
// the spectral selection allows it, each run of ending blocks counted.
#include "jpeg_entropy.hpp"

namespace rekuper::whole {

bool entropy_bits::dc_first(const huffman_table& dc, unsigned dc_limit) {
  const auto size = decode(dc, true);
  return size && *size <= dc_limit;
}

bool entropy_bits::ac_first(const huffman_table& ac, unsigned first, unsigned last, unsigned ac_limit,
                            std::uint64_t& eob_run, std::uint64_t& nonzero) {
  if (eob_run > 0) {
    --eob_run;
    return true;
  }
  for (unsigned k = first; k <= last;) {
    const auto symbol = decode(ac, true);
    if (!symbol) return false;
    const unsigned run = *symbol >> 4, magnitude = *symbol & 15;
    if (magnitude == 0) {
      if (run < 15) {  // this block and 2^run - 1 + the bits' value more end here
        eob_run = (std::uint64_t{1} << run) - 1 + bits(run);
        return true;
      }
      if (k + 16 > last + 1) return false;
      k += 16;
      continue;
    }
    k += run;
    if (k > last || magnitude > ac_limit) return false;
    nonzero |= std::uint64_t{1} << k;
    ++k;
  }
  return true;
}

bool entropy_bits::ac_refine(const huffman_table& ac, unsigned first, unsigned last, std::uint64_t& eob_run,
                             std::uint64_t& nonzero) {
  unsigned k = first;
  if (eob_run == 0) {
    for (; k <= last; ++k) {
      const auto symbol = decode(ac, false);
      if (!symbol) return false;
      int zeros = *symbol >> 4;
      const unsigned magnitude = *symbol & 15;
      if (magnitude != 0) {
        if (magnitude != 1) return false;  // a new coefficient is one step of the approximation
        bits(1);
      } else if (zeros != 15) {
        eob_run = (std::uint64_t{1} << zeros) + bits(static_cast<unsigned>(zeros));
        break;
      }
      // Past the coefficients known other than zero (a correction bit each)
      // and `zeros` still zero ones, to where the new one goes.
      for (; k <= last; ++k) {
        if (nonzero >> k & 1) {
          bits(1);
        } else if (--zeros < 0) {
          break;
        }
      }
      if (magnitude != 0) {
        if (k > last) return false;
        nonzero |= std::uint64_t{1} << k;
      }
    }
  }
  if (eob_run > 0) {
    for (; k <= last; ++k)
      if (nonzero >> k & 1) bits(1);
    --eob_run;
  }
  return true;
}

}  // namespace rekuper::whole
