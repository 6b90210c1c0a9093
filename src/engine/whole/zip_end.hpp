#pragma once
// Where a ZIP file (and every package built on it: Office documents,
// OpenDocument, EPUB, JAR, APK) ends: its entries walked from the first
// local header through the central directory to the end record and its
// comment.

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end zip_end(byte_source& file);

// The same walk, with the data of the members that lie wholly before
// `checked_before` taken as checked already (a head judged on its own, now
// tried with pieces after it): their CRC-32 is not computed again.
file_end zip_end_beyond(byte_source& file, std::uint64_t checked_before);

// A local file header with a plausible version, method and name length.
bool zip_starts(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
