#pragma once
// MP3 files (MPEG audio, layers I to III): ID3v2 tags by their sizes, then
// the chain of frames, each by the length its header gives, then the tags
// at the end (APEv2, ID3v1). A Xing, Info or VBRI frame's byte count proves
// the end of the chain; else the chain's last frame marks it.

#include <cstdint>
#include <optional>
#include <span>

#include "byte_source.hpp"
#include "file_end.hpp"

namespace rekuper::whole {

file_end mp3_end(byte_source& file);

// What the first frame tells of the stream, when it is a Xing, Info or
// VBRI frame.
struct stream_counts {
  std::optional<std::uint32_t> frames;
  std::optional<std::uint32_t> bytes;
};

// The walk of mp3_end with what it found on the way: the chain of frames
// from the first one to where it stops, and the counts of its first frame.
struct mp3_walk {
  file_end end;
  std::uint64_t first_frame = 0;
  std::uint64_t chain_end = 0;
  std::uint64_t frames = 0;  // in the chain, the first one included
  stream_counts counts;
};

mp3_walk walk_mp3(byte_source& file);

// An ID3v2 tag or an MPEG audio frame header begins the bytes.
bool starts_mp3(std::span<const std::uint8_t> head);

}  // namespace rekuper::whole
