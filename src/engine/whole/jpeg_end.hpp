#pragma once
// Where a JPEG file ends: its segments walked by their lengths, the
// entropy-coded data of each scan to the next marker (restart markers in
// their order), up to EOI. A multi-picture file's further images, which
// its MPF index names in an APP2 segment, follow the first one: the file
// ends after the last of them.

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end jpeg_end(byte_source& file);

// Shown each segment of a JPEG image as the walk passes it: its marker's
// code and its payload [from, to) (after the length field). A scan's
// entropy-coded data begins where its SOS segment's payload ends.
class jpeg_segment_visitor {
 public:
  virtual ~jpeg_segment_visitor() = default;
  virtual void segment(std::uint8_t code, std::uint64_t from, std::uint64_t to) = 0;
};

// The walk of the first image alone (a multi-picture file's further
// images aside), showing the visitor its segments.
file_end jpeg_image_walk(byte_source& file, jpeg_segment_visitor& visitor);
bool starts_jpeg(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
