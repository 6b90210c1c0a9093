#pragma once
// The recovery run: what "Los" does. Counts the *.CHK entries of the input
// folder, identifies each, copies or moves every identified file into the
// output folder as NAME.ext, and writes the log and its statistics.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "deep_scan.hpp"
#include "file_system.hpp"
#include "run_view.hpp"

namespace rekuper {

struct run_totals {
  std::int64_t entries = 0;      // n
  std::int64_t identified = 0;   // k
  std::int64_t unreadable = 0;   // entries that could not be examined
  std::int64_t not_moved = 0;    // identified files whose copy or move failed
  std::int64_t transferred = 0;  // identified files copied or moved
  int listing_error = 0;         // why the input folder could not be read (wholly)
  int flush_error = 0;           // why the output could not be written out at the end
  bool abandoned = false;        // stopped on request; entries counts those examined
  bool failures() const { return unreadable > 0 || not_moved > 0 || listing_error != 0 || flush_error != 0; }
};

class recovery {
 public:
  recovery(run_view& view, file_system& files) : view_(view), files_(files) {}

  // One whole run. A call made while a run is in progress (through the
  // message processing of that run) is ignored. A request to abandon it
  // (file_system::set_abandon_flag) stops it between two entries, or cuts
  // the current examination or transfer short, which then leaves no trace;
  // the log then ends with " !!! Abgebrochen" and the statistics of the
  // entries examined so far.
  void run();

  // One entry of the listed folder: 1 when identified, else 0. Its source
  // path is built from the folder that the run listed.
  int ProcessChkFile(const std::string& name);

  bool running() const { return running_; }
  // The options of the run in progress or of the last one.
  const run_options& options() const { return options_; }
  const run_totals& totals() const { return totals_; }

  // For tests: the chunk size of the deep scan.
  void set_scan_chunk_size(std::size_t size) { chunk_size_ = size; }

 private:
  void report_unreadable(const std::string& name, int error);
  void write_statistics(std::int64_t entries);

  // How the last ProcessChkFile ended, beyond its result.
  enum class entry_end { done, examination_abandoned, transfer_abandoned };

  run_view& view_;
  file_system& files_;
  std::unique_ptr<open_file> CurrentChkFile;
  std::string listed_folder_;  // the input folder as the run listed it
  entry_end entry_end_ = entry_end::done;
  run_totals totals_;
  run_options options_;
  bool running_ = false;
  std::size_t chunk_size_ = default_chunk_size;
};

}  // namespace rekuper
