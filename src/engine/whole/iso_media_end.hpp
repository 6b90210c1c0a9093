#pragma once
// ISO base media files (MP4, QuickTime, 3GP, HEIF, AVIF, CR3): the
// top-level boxes by their sizes, the movie box's children by theirs.

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

// A movie (MP4, QuickTime, 3GP, CR3): whole only with its movie box.
file_end iso_media_end(byte_source& file);

// A still picture or image sequence (HEIF, AVIF): whole with its meta box
// or its movie box.
file_end iso_still_end(byte_source& file);

// A file-type box begins the bytes.
bool starts_iso_media(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
