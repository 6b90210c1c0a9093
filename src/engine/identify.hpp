#pragma once
// Identification of one file from the hex text of its first 128 bytes, with
// a deep scan of the open file where a container rule decides.

#include <string>
#include <string_view>

#include "deep_scan.hpp"
#include "head_matcher.hpp"
#include "file_system.hpp"
#include "run_view.hpp"
#include "signatures.hpp"

namespace rekuper {

struct identification {
  std::string extension;  // empty: not identified
  int read_error = 0;     // a container scan could not read the file
};

// Runs one container check over the open file: sets the status text, scans,
// maps the index found to its extension.
identification run_container_check(const container_check& check, open_file& file, run_view& view,
                                   std::size_t chunk_size = default_chunk_size);

// The extension of the file whose head text is given; file is the file
// being examined, read only by container checks.
identification IdentifyExtension(std::string_view head, open_file& file, run_view& view,
                                 std::size_t chunk_size = default_chunk_size);

}  // namespace rekuper
