#pragma once
// The proof that pieces continue a JPEG head: every scan's entropy-coded
// data decodes strictly across the seams (baseline, extended and
// progressive Huffman coding: each code in its table, no run past a
// block's band, every run of ending blocks counted), each restart interval
// holds its MCUs and is
// closed by the restart marker next in order, and the data ends right
// after the frame's last MCU, before the marker that follows the scan.

#include "join_proofs.hpp"

namespace rekuper::whole {

// passes when the decode holds and every seam lies inside a scan's data
// with enough MCUs of that scan in each piece (a wrong piece of a picture
// with the same tables closes right about once in the MCUs it holds);
// fails on a fault; cannot_prove for frames not decoded here
// (arithmetic-coded, lossless, hierarchical), seams outside the scans
// (inside an Exif segment), pieces with too few MCUs.
join_verdict jpeg_scans_decode(joined_source& candidate, std::uint64_t end);

// While the picture runs on: fails where the data held does not decode,
// else goes_on.
join_verdict jpeg_scans_so_far(joined_source& candidate);

}  // namespace rekuper::whole
