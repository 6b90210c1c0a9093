#pragma once
// Where a Sun audio file (.au, .snd) ends: its header's offset of the
// samples plus their size. A header that leaves the size unspecified
// (0 or all ones, as a writer that could not seek back leaves it) gives
// no end.

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end au_end(byte_source& file);
bool starts_au(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
