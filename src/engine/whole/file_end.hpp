#pragma once
// Where a file really ends, as a validator finds it by walking the file's
// own structure from its first byte.

#include <cstdint>
#include <string>

namespace rekuper::whole {

enum class end_state {
  complete,   // the structure closes at `end`
  truncated,  // the structure runs on past the last byte held: the end is missing
  damaged,    // the structure breaks at byte `at` (a bad checksum, a length that cannot be)
  uncertain,  // a structure the validator cannot judge for sure (an unknown box, an odd but legal layout)
};

// How a complete end was found: a length or count that the format stores
// (a RIFF size, a box size, the ZIP end record, a trailer's size), or a
// marker or walk (JPEG's EOI, MP3 frames, PDF's %%EOF, the end of a text).
// held_end: nothing in the file closes it, the walk simply ran to the
// last byte held (a text without its zero units, a chain of frames that
// no count bounds); where the source is a lost chain ending on a cluster
// boundary the file may go on beyond it.
enum class end_proof { length, marker, held_end };

struct file_end {
  end_state state = end_state::uncertain;
  std::uint64_t end = 0;  // complete: one past the file's last byte, never beyond the source
  end_proof proof = end_proof::marker;
  std::string reason;     // damaged, uncertain: short German text ("CRC-Fehler im Chunk IDAT")
  std::uint64_t at = 0;   // damaged: the offset where the structure breaks

  static file_end complete_at(std::uint64_t end, end_proof proof) { return {end_state::complete, end, proof, {}, 0}; }
  static file_end cut_off() { return {end_state::truncated, 0, end_proof::marker, {}, 0}; }
  static file_end broken(std::string why, std::uint64_t offset) {
    return {end_state::damaged, 0, end_proof::marker, std::move(why), offset};
  }
  static file_end unsure(std::string why) { return {end_state::uncertain, 0, end_proof::marker, std::move(why), 0}; }
};

}  // namespace rekuper::whole
