#pragma once
// Where a file of the .lzma format ends: the 13-byte header (properties,
// dictionary size, the size of the data or all ones where it is not
// stored), then one LZMA stream. No length stands for the stream itself,
// so it is decoded to its end: to the end marker, or to the stated size
// with the range coder closed.

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end lzma_end(byte_source& file);

// A header with properties that can be, a dictionary of at least 4 KiB and
// a range coder's first byte of 0.
bool lzma_starts(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
