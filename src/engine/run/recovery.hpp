#pragma once
// The recovery run: what "Los" does. Counts the *.CHK entries of the input
// folder, identifies each, copies or moves every identified file into the
// output folder as NAME.ext, and writes the log and its statistics. The
// options of the run add subfolders, several input folders, sorting by
// type, a dry run and checksums; every run leaves a report of its entries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file_identifier.hpp"
#include "file_system.hpp"
#include "folder_walk.hpp"
#include "held_log_view.hpp"
#include "run_report.hpp"
#include "run_totals.hpp"
#include "run_view.hpp"

namespace rekuper {

struct judged_entry;
struct entry_join;

class recovery {
 public:
  recovery(run_view& view, file_system& files);
  ~recovery();

  // One whole run. A call made while a run is in progress (through the
  // message processing of that run) is ignored. A request to abandon it
  // (file_system::set_abandon_flag) stops it between two entries, or cuts
  // the current examination or transfer short, which then leaves no trace;
  // the log then ends with " !!! Abgebrochen" and the statistics of the
  // entries examined so far.
  void run();

  // One entry `name` of `folder`: 1 when identified, else 0.
  int ProcessChkFile(const walked_folder& folder, const std::string& name);

  // A file `name` of a lost folder (or of a folder below one): given back
  // under its own name into the same folder below the output folder, copied
  // or moved as the run does, never cut (its folder gave its exact size).
  // False when the run was abandoned meanwhile.
  bool keep_lost_file(const walked_folder& folder, const std::string& name);

  bool running() const { return running_; }
  // The options of the run in progress or of the last one.
  const run_options& options() const { return options_; }
  const run_totals& totals() const { return totals_; }
  // The report of the last run that got past its checks (of the run in
  // progress: what it has done so far); program and version are left to
  // the front end.
  const run_report& report() const { return report_; }
  // The report of the last run handed over, without a copy of its entries;
  // report() is empty afterwards.
  run_report take_report() { return std::move(report_); }

  // Whether the report keeps an entry for every file (the default); a front
  // end that writes no report and shows none does without them, so that a
  // run over a huge folder holds no more than its listing.
  void set_entries_kept(bool kept) { entries_kept_ = kept; }
  // Whether the entries kept are packed (run_report::packed) rather than
  // in run_report::entries: for a front end that only writes the report.
  void set_entries_packed(bool packed) { entries_packed_ = packed; }

  // Called once a run has got past its checks and begun its report (in the
  // state running, without entries), before it lists a folder: a front end
  // that writes the report to a file writes it here first, so that a run
  // that never ends leaves the truth up to its start.
  void set_report_begun(std::function<void(const run_report&)> hook) { report_begun_ = std::move(hook); }

  // For tests: the chunk size of the deep scan.
  void set_scan_chunk_size(std::size_t size) { chunk_size_ = size; }

 private:
  // The steps of run: start (false: a folder is missing), list the
  // entries, process each, finish (or finish what was abandoned), and the
  // report's last facts.
  bool start();
  folder_walk list_entries();
  std::int64_t process_entries(const folder_walk& walk);
  void finish();
  void finish_abandoned(std::int64_t examined);
  void finish_report();

  // One entry on its way through the steps of ProcessChkFile.
  struct entry_work {
    entry_work(const walked_folder& in, const std::string& entry_name);
    const walked_folder& folder;
    const std::string& name;
    std::string shown;    // its name as the log shows it
    report_entry record;  // what the report says of it
    bool identified = false;
    bool hash_in_transfer = false;  // the checksum taken from the bytes as they are transferred
    std::string extension;                 // as identified, with its dot
    std::string target_folder;             // below the output folder, folders joined with '/'
    std::string target_name;               // below the output folder
    std::uint64_t cluster_size = 0;        // of its folder, with whole files
    std::unique_ptr<judged_entry> judged;  // with whole files, once judged
    // With joins: its lines until its turn to be transferred, its stamp as
    // examined (checked again when it is opened for its transfer), its part
    // in a join.
    std::vector<std::string> held_lines;
    std::optional<file_stamp> stamp;
    std::unique_ptr<entry_join> join;
  };
  // The steps of ProcessChkFile: open, examine and judge (each false where
  // the entry ends), place, transfer, record.
  bool open_entry(entry_work& work);
  bool examine_entry(entry_work& work);
  void place_entry(entry_work& work);
  void transfer_entry(entry_work& work);
  void record_entry(entry_work& work);
  // With whole files (recovery_whole_files.cpp): the verdict on the file
  // examined; its lines, outputs and counts; the transfer of outputs that
  // are not the whole file.
  bool judge_entry(entry_work& work);
  void place_outputs(entry_work& work);
  void transfer_outputs(entry_work& work, transfer choice);
  transfer_outcome transfer_output(entry_work& work, std::size_t index, transfer choice, folder_ref output);
  std::size_t take_back_outputs(entry_work& work, std::size_t written, folder_ref output);

  // With joins (recovery_joins.cpp): every entry examined first, then the
  // joins found, then each entry's lines written and its transfer made,
  // in listing order.
  std::int64_t process_entries_joining(const folder_walk& walk);
  void examine_for_joins(entry_work& work);
  void find_entry_joins(std::vector<std::unique_ptr<entry_work>>& works);
  void write_examined(entry_work& work);
  void transfer_examined(std::vector<std::unique_ptr<entry_work>>& works, std::size_t index);
  void transfer_joined(std::vector<std::unique_ptr<entry_work>>& works, std::size_t index, transfer choice);
  int reopen_examined(const entry_work& work, transfer choice, std::unique_ptr<open_file>& file);

  void report_unreadable(report_entry& entry, const std::string& shown, int error);
  void keep_entry(report_entry& entry);
  bool keep_lost_files_before(const folder_walk& walk, std::size_t folder, std::size_t& next);
  int copy_or_move(std::unique_ptr<open_file> file, transfer choice, folder_ref from, const std::string& name,
                   const std::string& target_folder, const std::string& target, transfer_outcome& outcome);
  void write_statistics(std::int64_t entries);
  int enter_target_folder(folder_ref output, std::string_view relative_folder, folder_ref& folder);
  int settle_outcome(const transfer_outcome& outcome, folder_ref output, const std::string& target_folder);
  std::string failure_reason(int error, const transfer_outcome& outcome);
  void tell_failure(int error, transfer choice, const std::string& reason);

  // How the last ProcessChkFile ended, beyond its result.
  enum class entry_end { done, examination_abandoned, transfer_abandoned };

  held_log_view relay_;  // the window, with the lines of an entry held back where a run asks
  run_view& view_;
  file_system& files_;
  std::unique_ptr<open_file> CurrentChkFile;
  file_identifier identifier_;
  entry_end entry_end_ = entry_end::done;
  run_totals totals_;
  run_options options_;
  run_report report_;
  std::set<folder_ref> made_folders_;         // below the output folder, made or found in this run
  std::vector<std::uint64_t> cluster_sizes_;  // of each folder walked, with whole files
  std::uint64_t entry_cluster_size_ = 0;      // of the folder of the entry in progress
  bool running_ = false;
  std::function<void(const run_report&)> report_begun_;
  std::size_t chunk_size_ = default_chunk_size;
  bool entries_kept_ = true;
  bool entries_packed_ = false;
};

}  // namespace rekuper
