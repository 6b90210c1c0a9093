#pragma once
// Where an AIFF or AIFF-C sound ends: its FORM chunk's size (big endian),
// held against the walk of the chunks inside it (each an ID of four
// printable characters, a size, the data and a pad byte to an even size).

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end aiff_end(byte_source& file);
bool starts_aiff(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
