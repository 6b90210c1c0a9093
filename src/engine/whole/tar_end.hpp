#pragma once
// Where a tar archive ends: its 512-byte headers (each under its checksum)
// walked by their sizes to the two zero blocks that end the archive, and
// the zeros after them to the end of the 10 KiB record that tar, bsdtar
// and python's tarfile fill, where the source holds them all.

#include <cstdint>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end tar_end(byte_source& file);

// The first 64 bytes of a header hold nothing but the start of a name: a
// name shorter than that, then zeros. (The magic and checksum stand
// further on; the walk checks them.)
bool tar_starts(std::span<const std::uint8_t> head);

// True when the 512 bytes are a member's header under its checksum, with a
// size that can be read.
bool is_tar_header(std::span<const std::uint8_t> block);

}  // namespace rekuper::whole
