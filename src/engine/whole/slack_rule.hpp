#pragma once
// The only bytes ever cut from a file: the rest of its last cluster after
// its proven end, where a driver left it as drivers do (zeros to the end
// of the sector the file ends in, old data after).

#include <cstdint>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

inline constexpr std::uint64_t sector_size = 512;
// The zeros a marker's end needs after it before what follows is slack.
inline constexpr std::uint64_t zeros_after_marker = 16;

// True when the bytes of source from `end` up to `stop` are slack after a
// file that ends at `end`, proven as `proof`, on a volume of cluster_size
// (0: not known, then nothing is slack): there are some, fewer than one
// cluster; and either a length proves the end and the rest of its 512-byte
// sector is zero (an end on a sector boundary has no rest), or a marker
// found it, it does not lie on a sector boundary, and at least 16 zero
// bytes follow it, all of them up to its sector's end. A non-zero byte
// right after the end is data, never slack; so is a tar member's header on
// the next sector (the file lies inside an archive). False too where the
// bytes cannot be read.
bool is_slack(byte_source& source, std::uint64_t end, std::uint64_t stop, end_proof proof, std::uint64_t cluster_size);

}  // namespace rekuper::whole
