#pragma once
// The options a run can be given beyond the folders and the transfer choice.
// Each is a row of option_table() (run_option_table.hpp), which gives its
// flag, its menu item, its help and its report key. With none set, a run is
// exactly the run of "Los".

namespace rekuper {

struct run_options {
  bool extended = false;   // the extended identification
  bool verify = false;     // each file judged, cut to its end, chains split into their files
  bool join = false;       // cut-off files put together from the pieces their structure proves
  bool fsck_rec = false;   // fsck.fat's FSCK*.REC entries as well
  bool recursive = false;  // the folders below each input folder too
  bool by_type = false;    // a folder per extension below the output folder
  bool dry_run = false;    // identify and log only
  bool hash = false;       // checksums of the identified files for the report
  friend bool operator==(const run_options&, const run_options&) = default;
};

}  // namespace rekuper
