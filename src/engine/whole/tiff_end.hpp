#pragma once
// Where a TIFF file (classic or BigTIFF, or a camera's raw file built on
// TIFF) ends: after the furthest of its IFDs (the chain, SubIFDs, the Exif,
// GPS and interoperability IFDs), the values they point to, and the strips,
// tiles and embedded JPEG they name.

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end tiff_end(byte_source& file);
bool starts_tiff(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
