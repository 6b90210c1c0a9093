#pragma once
// Where a PCX picture ends: its run-length coded rows decoded to the count
// its header gives (rows of the image times planes times bytes per plane
// row), then the 256-colour palette that follows such a picture's rows
// after its marker byte.

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end pcx_end(byte_source& file);
bool starts_pcx(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
