// The blocks of progressive scans, read strictly: each coefficient where
// the spectral selection allows it, each run of ending blocks counted.
#include "jpeg_entropy.hpp"

#include <algorithm>

#include "jpeg_block_bits.hpp"

namespace rekuper::whole {
namespace {

// The coefficients [from, to] as bits; none where `to` is before `from`.
std::uint64_t band(unsigned from, unsigned to) {
  if (to < from || from > 63) return 0;
  const std::uint64_t upto = to >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to + 1)) - 1;
  return upto & ~((std::uint64_t{1} << from) - 1);
}

// The bits set, counted without a library call where the target has no
// instruction for it.
unsigned count_ones(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// A correction bit for each of these coefficients.
void skip_corrections(block_bits& local, std::uint64_t coefficients) {
  for (unsigned count = count_ones(coefficients); count > 0;) {
    const unsigned taken = std::min(count, 16u);
    local.bits(taken);
    count -= taken;
  }
}

}  // namespace

bool entropy_bits::dc_first(const huffman_table& dc, unsigned dc_limit) {
  block_bits local(*this);
  const int size = local.next(dc, true);
  return size >= 0 && static_cast<unsigned>(size) <= dc_limit;
}

bool entropy_bits::ac_first(const huffman_table& ac, unsigned first, unsigned last, unsigned ac_limit,
                            std::uint64_t& eob_run, std::uint64_t& nonzero) {
  if (eob_run > 0) {
    --eob_run;
    return true;
  }
  block_bits local(*this);
  for (unsigned k = first; k <= last;) {
    const int symbol = local.next(ac, true);
    if (symbol < 0) return false;
    const unsigned run = static_cast<unsigned>(symbol) >> 4, magnitude = static_cast<unsigned>(symbol) & 15;
    if (magnitude == 0) {
      if (run < 15) {  // this block and 2^run - 1 + the bits' value more end here
        eob_run = (std::uint64_t{1} << run) - 1 + local.bits(run);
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
  block_bits local(*this);
  unsigned k = first;
  if (eob_run == 0) {
    for (; k <= last; ++k) {
      // A new coefficient's sign bit is taken with its code.
      const int symbol = local.next(ac, true);
      if (symbol < 0) return false;
      int zeros = symbol >> 4;
      const unsigned magnitude = static_cast<unsigned>(symbol) & 15;
      if (magnitude > 1) return false;  // a new coefficient is one step of the approximation
      if (magnitude == 0 && zeros != 15) {
        eob_run = (std::uint64_t{1} << zeros) + local.bits(static_cast<unsigned>(zeros));
        break;
      }
      // Past the coefficients known other than zero (a correction bit each)
      // and `zeros` still zero ones, to where the new one goes: the next
      // zero one after them, or past the band.
      std::uint64_t still_zero = ~nonzero & band(k, last);
      for (; zeros > 0 && still_zero != 0; --zeros) still_zero &= still_zero - 1;
      const unsigned to = still_zero != 0 ? static_cast<unsigned>(std::countr_zero(still_zero)) : last + 1;
      skip_corrections(local, nonzero & band(k, to - 1));
      k = to;
      if (magnitude != 0) {
        if (k > last) return false;
        nonzero |= std::uint64_t{1} << k;
      }
    }
  }
  if (eob_run > 0) {
    // A correction bit for each coefficient left in the band that is known
    // other than zero.
    if (k <= last) skip_corrections(local, nonzero & band(k, last));
    --eob_run;
  }
  return true;
}

}  // namespace rekuper::whole
