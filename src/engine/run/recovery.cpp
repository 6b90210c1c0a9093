#include "recovery.hpp"

#include <array>
#include <cerrno>
#include <chrono>

#include "content_hash.hpp"
#include "entry_join.hpp"
#include "folder_clusters.hpp"
#include "judged_entry.hpp"
#include "messages.hpp"
#include "quote.hpp"
#include "sha256.hpp"

namespace rekuper {

namespace {

constexpr std::string_view separator = "--------------------------";

bool blank_after_trim(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

std::int64_t seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class running_flag {
 public:
  explicit running_flag(bool& flag) : flag_(flag) { flag_ = true; }
  ~running_flag() { flag_ = false; }
  running_flag(const running_flag&) = delete;
  running_flag& operator=(const running_flag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

recovery::recovery(run_view& view, file_system& files) : relay_(view), view_(relay_), files_(files) {}

recovery::~recovery() = default;

void recovery::run() {
  if (running_) return;
  const running_flag in_progress(running_);
  if (!start()) return;
  const folder_walk walk = list_entries();
  const std::int64_t examined = process_entries(walk);
  if (totals_.abandoned) finish_abandoned(examined);
  else finish();
  finish_report();
}

// The options, both folders checked, the report begun, the opening lines.
bool recovery::start() {
  options_ = view_.options();

  progress_bar& bar = view_.run_bar();
  bar.set_min(0);
  bar.set_max(0);
  bar.set_position(0);
  totals_ = {};
  made_folders_.clear();
  const std::int64_t started = seconds_now();

  const std::vector<std::string> inputs = view_.input_folders();
  bool input_missing = inputs.empty();
  for (const std::string& input : inputs) input_missing = input_missing || blank_after_trim(input);
  if (input_missing) {
    view_.append_log("Bitte gib das Verzeichnis der CHK-Dateien an !!!");
    return false;
  }
  std::string output = view_.output_folder();
  if (blank_after_trim(output)) {
    view_.append_log("Bitte gib das Ausgabeverzeichnis an !!!");
    return false;
  }
  // The report is of the last run that got past its checks.
  report_ = {};
  report_.started = started;
  report_.state = run_state::running;
  report_.options = options_;
  report_.input_folders = inputs;
  report_.output_folder = std::move(output);

  files_.begin_run();
  files_.set_entry_names({.fsck_rec = options_.fsck_rec});
  view_.clear_log();
  view_.append_log("Geht los...");
  if (options_.dry_run) view_.append_log("Probelauf: Es wird nichts kopiert oder verschoben");
  view_.append_log(separator);
  if (report_begun_) report_begun_(report_);
  view_.process_messages();
  return true;
}

// One walk serves the count and the work, and every source path is built
// from the folder it listed: a folder picked meanwhile is the next run's.
// A folder that cannot be read is told right here; the run goes on with
// what was listed.
folder_walk recovery::list_entries() {
  const std::vector<std::string>& inputs = report_.input_folders;
  const std::vector<std::string> labels = input_labels(files_, inputs);
  std::vector<walk_root> roots;
  for (std::size_t i = 0; i < inputs.size(); ++i) roots.push_back({inputs[i], labels[i]});
  const auto between_folders = [this] { view_.process_messages(); };

  const walk_scope scope{.subfolders = options_.recursive,
                         .output_folder = report_.output_folder,
                         .restore_leftovers = !options_.dry_run,
                         .lost_folders = options_.recursive};
  folder_walk walk = walk_folders(files_, roots, scope, between_folders);
  for (const walk_failure& failure : walk.failures) {
    ++totals_.unreadable_folders;
    const std::string reason = german_reason(failure.error, files_);
    report_.folder_failures.push_back({failure.relative, reason});
    if (failure.relative.empty()) {
      totals_.listing_error = failure.error;
      view_.append_log(" !!! Das Verzeichnis konnte nicht gelesen werden: " + reason);
    } else {
      view_.append_log(" !!! Das Verzeichnis " + display_path(failure.relative) +
                       " konnte nicht gelesen werden: " + reason);
    }
  }
  // An output folder that is not there, told once where the front end or a
  // dry run (which transfers nothing that could tell it) asks for it.
  if ((view_.tells_missing_output() || options_.dry_run) &&
      files_.look_at_folder(files_.folder_at(report_.output_folder)) == ENOENT) {
    totals_.output_missing = true;
    view_.append_log(" !!! Das Ausgabeverzeichnis wurde nicht gefunden");
  }
  // Sources that a killed run left under hidden names: told, with their
  // names given back.
  for (const walk_leftover& leftover : walk.leftovers) {
    const std::string hidden = display_path(relative_name(leftover.relative, leftover.hidden));
    if (leftover.error == 0)
      view_.append_log(" !!! " + hidden + " aus einem abgebrochenen Lauf heißt wieder " + display_name(leftover.name));
    else
      view_.append_log(" !!! " + hidden + " aus einem abgebrochenen Lauf konnte nicht zurückbenannt werden: " +
                       german_reason(leftover.error, files_));
  }
  const std::int64_t n = static_cast<std::int64_t>(walk.entries.size());
  totals_.entries = n;
  view_.run_bar().set_max(n);
  view_.process_messages();
  view_.append_log(std::to_string(n) + " .CHK Dateien im VZ gefunden!");
  return walk;
}

// Every entry in turn, the bar and the caption after each; the number
// examined. A request to abandon the run ends it between two entries or
// within one (totals_.abandoned).
std::int64_t recovery::process_entries(const folder_walk& walk) {
  progress_bar& bar = view_.run_bar();
  const std::string of_n = " von " + std::to_string(totals_.entries);
  if (entries_kept_ && !entries_packed_) report_.entries.reserve(walk.entries.size());
  // Whole files need each folder's cluster size before its first entry.
  cluster_sizes_ = options_.verify ? folder_cluster_sizes(files_, walk) : std::vector<std::uint64_t>{};
  if (options_.join) return process_entries_joining(walk);
  std::int64_t examined = 0;
  std::size_t next_kept = 0;  // the files of lost folders go between the entries, by their folders
  for (const walked_entry& entry : walk.entries) {
    if (files_.abandon_requested() || !keep_lost_files_before(walk, entry.folder, next_kept)) {
      totals_.abandoned = true;
      break;
    }
    entry_cluster_size_ = entry.folder < cluster_sizes_.size() ? cluster_sizes_[entry.folder] : 0;
    const int found = ProcessChkFile(walk.folders[entry.folder], entry.name);
    if (entry_end_ == entry_end::examination_abandoned) {
      totals_.abandoned = true;  // not examined: not counted
      break;
    }
    ++examined;
    totals_.identified += found;
    bar.set_position(bar.position() + 1);
    view_.set_caption("Bearbeite Datei " + std::to_string(bar.position()) + of_n);
    view_.process_messages();
    if (entry_end_ == entry_end::transfer_abandoned) {
      totals_.abandoned = true;
      break;
    }
  }
  if (!totals_.abandoned && !keep_lost_files_before(walk, walk.folders.size(), next_kept)) totals_.abandoned = true;
  return examined;
}

// What was copied or moved is on the disk before the run says it is done.
void recovery::finish() {
  if (totals_.transferred > 0) {
    totals_.flush_error = files_.flush_output();
    if (totals_.flush_error != 0)
      view_.append_log(" !!! Die Ausgabe konnte nicht vollständig gespeichert werden: " +
                       german_reason(totals_.flush_error, files_));
  }
  view_.append_log(separator);
  if (totals_.entries > 0) write_statistics(totals_.entries);
  view_.append_log("Ende :)");
  view_.append_log("P.S. Hoffentlich konnte ich dir helfen!");
}

// The statistics over the entries examined, and no closing lines.
void recovery::finish_abandoned(std::int64_t examined) {
  totals_.entries = examined;
  view_.append_log(" !!! Abgebrochen");
  view_.append_log(separator);
  if (examined > 0) write_statistics(examined);
}

void recovery::write_statistics(std::int64_t entries) {
  view_.append_log("Statistik");
  view_.append_log("CHK-Dateien: " + std::to_string(entries));
  view_.append_log("davon identifiziert: " + std::to_string(totals_.identified));
  if (options_.verify) {
    view_.append_log("davon vollständig: " + std::to_string(totals_.complete));
    view_.append_log("davon unvollständig oder beschädigt: " + std::to_string(totals_.incomplete));
    if (totals_.not_checked > 0) view_.append_log("davon nicht geprüft: " + std::to_string(totals_.not_checked));
  }
  if (totals_.unreadable > 0) view_.append_log("davon nicht lesbar: " + std::to_string(totals_.unreadable));
  if (totals_.not_moved > 0) view_.append_log("davon nicht übertragen: " + std::to_string(totals_.not_moved));
  view_.append_log("Quote: " + quote_text(totals_.identified, entries, locale_decimal_point()) + " %");
  if (totals_.kept > 0) view_.append_log("Dateien aus verlorenen Ordnern: " + std::to_string(totals_.kept));
  // A run with any of its options says what it found of each type.
  if (options_ != run_options{})
    for (const std::string& line : totals_.types.lines()) view_.append_log(line);
  if (options_.dry_run) view_.append_log("Probelauf: Es wurde nichts kopiert oder verschoben");
  view_.append_log(separator);
}

void recovery::finish_report() {
  files_.end_run();
  report_.ended = seconds_now();
  report_.state = totals_.abandoned ? run_state::interrupted : run_state::complete;
  report_.totals = totals_;
  report_.choice = view_.transfer_choice();
}

void recovery::report_unreadable(report_entry& entry, const std::string& shown, int error) {
  ++totals_.unreadable;
  entry.action = entry_action::failed;
  entry.error = german_reason(error, files_);
  view_.append_log(" !!! " + display_path(shown) + " konnte nicht gelesen werden: " + entry.error);
}

// The folder of a target below the output folder, made one level at a time
// where this run has not made or found it yet; the output folder itself is
// never made.
int recovery::enter_target_folder(folder_ref output, std::string_view relative_folder, folder_ref& folder) {
  folder = output;
  while (!relative_folder.empty()) {
    const std::size_t slash = relative_folder.find('/');
    const std::string name(relative_folder.substr(0, slash));
    const folder_ref below = files_.folder_below(folder, name);
    if (!made_folders_.count(below)) {
      if (const int error = files_.make_subfolder(folder, name); error != 0) return error;
      made_folders_.insert(below);
    }
    folder = below;
    relative_folder = slash == std::string_view::npos ? std::string_view() : relative_folder.substr(slash + 1);
  }
  return 0;
}

int recovery::ProcessChkFile(const walked_folder& folder, const std::string& name) {
  entry_end_ = entry_end::done;
  entry_work work{folder, name};
  work.cluster_size = entry_cluster_size_;
  if (open_entry(work) && examine_entry(work) && judge_entry(work)) {
    place_entry(work);
    transfer_entry(work);
  }
  const bool identified = work.identified;
  record_entry(work);
  return identified ? 1 : 0;
}

recovery::entry_work::entry_work(const walked_folder& in, const std::string& entry_name)
    : folder(in), name(entry_name), shown(relative_name(in.relative, entry_name)) {
  record.filename = shown;
}

// Open: CurrentChkFile, and the file's size and time. An entry that cannot
// be opened ends here, a folder silently.
bool recovery::open_entry(entry_work& work) {
  open_outcome opened = files_.open_entry(work.folder.ref, work.name);
  CurrentChkFile = std::move(opened.file);
  if (!CurrentChkFile) {
    const file_facts facts = files_.facts_of_entry(work.folder.ref, work.name);
    work.record.modified = facts.modified;
    if (opened.error == EISDIR) {  // a folder is silently skipped
      work.record.action = entry_action::skipped_folder;
      return false;
    }
    work.record.size = facts.size;
    report_unreadable(work.record, work.shown, opened.error);
    return false;
  }
  const file_facts facts = CurrentChkFile->facts();
  work.record.size = facts.size;
  work.record.modified = facts.modified;
  return true;
}

// Examine: the identification of the open file, and with the option its
// checksum. Only an identified file goes on, still open.
bool recovery::examine_entry(entry_work& work) {
  identification_context context;
  context.mode = options_.extended ? identification_mode::extended : identification_mode::standard;
  context.chunk_size = chunk_size_;
  context.size_at_open = work.record.size;
  // With whole files the folder's cluster size is known: the extended
  // checks then take old data in a file's last cluster for slack.
  context.cluster_size = static_cast<std::int64_t>(work.cluster_size);
  const file_identification examined = identifier_.identify(*CurrentChkFile, view_, context);
  const identification& found = examined.answer;
  int read_error = found.read_error;
  const bool identified = !blank_after_trim(found.extension);
  // With whole files each output gets the checksum of its own bytes.
  // Else of the bytes the identification read where that was all of the
  // file; none for a file with too many holes; else in copy and move runs
  // of the bytes as the transfer reads them, where the file system shows
  // them; else of a read of its own.
  if (read_error == 0 && identified && options_.hash && !options_.verify) {
    if (work.record.size && static_cast<std::int64_t>(examined.first_bytes.size()) == *work.record.size) {
      work.record.sha256 = sha256::hex_of(examined.first_bytes);  // the identification read all of it
    } else if (const io_result holes = hole_bytes(*CurrentChkFile, hole_limit);
               holes.ok() && holes.value > hole_limit) {
      work.record.error = too_many_holes_reason;
    } else if (!options_.dry_run && CurrentChkFile->shows_transferred_bytes()) {
      work.hash_in_transfer = true;
    } else {
      const content_digest digest = hash_content(*CurrentChkFile);
      read_error = digest.error;
      work.record.sha256 = digest.hex;
      if (digest.too_many_holes) work.record.error = too_many_holes_reason;
    }
  }
  if (read_error != 0 || !identified) CurrentChkFile.reset();

  if (read_error == error_abandoned) {
    entry_end_ = entry_end::examination_abandoned;
    return false;
  }
  if (read_error != 0) {
    work.record.sha256.clear();
    report_unreadable(work.record, work.shown, read_error);
    return false;
  }
  if (!identified) {
    work.record.action = entry_action::not_identified;
    if (options_.extended)
      view_.append_log(std::string(not_identified_mark) + display_path(work.shown) + " nicht erkannt");
    return false;
  }
  work.identified = true;
  work.extension = found.extension;
  totals_.types.add(found.extension);
  work.record.extension = found.extension.substr(found.extension[0] == '.' ? 1 : 0);
  work.record.basis = found.basis;
  return true;
}

// Place: the log line of the identified file, and where it goes below the
// output folder: in a folder named after its type when sorting by type, in
// the folder it came from when that is not the input folder itself.
void recovery::place_entry(entry_work& work) {
  view_.append_log(" --> " + display_path(work.shown) + " als " + work.extension + " identifiziert");
  work.target_folder = options_.by_type ? work.record.extension : std::string();
  if (!work.folder.relative.empty())
    work.target_folder += (work.target_folder.empty() ? "" : "/") + work.folder.relative;
  work.target_name = relative_name(work.target_folder, work.name + work.extension);
  work.record.action = entry_action::identified;
  if (work.judged) place_outputs(work);
}

// Transfer: the copy or move of the file just examined, from its open
// handle where the file system can; nothing in a dry run. CurrentChkFile is
// closed afterwards.
void recovery::transfer_entry(entry_work& work) {
  report_entry& record = work.record;
  const transfer choice = options_.dry_run ? transfer::none : view_.transfer_choice();
  if (choice == transfer::none) {
    if (work.hash_in_transfer) record.sha256 = hash_content(*CurrentChkFile).hex;  // nothing transfers it
    CurrentChkFile.reset();
    if (options_.dry_run) record.target = work.target_name;  // where the file would go
    if (work.judged && options_.dry_run)
      for (std::size_t i = 1; i < work.judged->places.size(); ++i)
        work.judged->part_records[i - 1].target = work.judged->places[i].name;
    return;
  }
  if (work.judged && !work.judged->chain.whole()) {
    transfer_outputs(work, choice);
    return;
  }
  hashing_sink hashed;
  if (work.hash_in_transfer) CurrentChkFile->show_transferred_bytes_to(&hashed);
  transfer_outcome outcome;
  const int error = copy_or_move(std::move(CurrentChkFile), choice, work.folder.ref, work.name, work.target_folder,
                                 work.name + work.extension, outcome);
  CurrentChkFile.reset();
  if (error == 0) {
    ++totals_.transferred;
    record.action = choice == transfer::copy ? entry_action::copied : entry_action::moved;
    record.target = work.target_name;
    if (work.hash_in_transfer) record.sha256 = hashed.hex_of(record.size.value_or(-1));
    return;
  }
  ++totals_.not_moved;
  record.action = entry_action::failed;
  record.error = failure_reason(error, outcome);
  record.sha256.clear();
  tell_failure(error, choice, record.error);
}

// The copy or move of `file` (opened as the entry `name` of `from`) to
// `target` in target_folder below the output folder, whose folders are made
// where needed; the output folder is taken from its text as it stands now.
// Its error (settle_outcome), 0 for a transfer done.
int recovery::copy_or_move(std::unique_ptr<open_file> file, transfer choice, folder_ref from, const std::string& name,
                           const std::string& target_folder, const std::string& target, transfer_outcome& outcome) {
  folder_ref to = 0;
  const folder_ref output = files_.folder_at(view_.output_folder());
  outcome.error = enter_target_folder(output, target_folder, to);
  if (outcome.error == 0)
    outcome = choice == transfer::copy ? files_.copy_entry(std::move(file), from, name, to, target)
                                       : files_.move_entry(std::move(file), from, name, to, target);
  return settle_outcome(outcome, output, target_folder);
}

// A file of a lost folder: opened as an entry is (so that only a regular
// file is taken, and the very file is copied), logged, transferred and
// recorded; it is neither identified nor judged nor cut (its folder gave
// its exact size). False when the run was abandoned during its transfer.
bool recovery::keep_lost_file(const walked_folder& folder, const std::string& name) {
  const std::string shown = relative_name(folder.relative, name);
  report_entry record;
  record.filename = shown;
  open_outcome opened = files_.open_entry(folder.ref, name);
  const file_facts facts = opened.file ? opened.file->facts() : files_.facts_of_entry(folder.ref, name);
  record.size = facts.size;
  record.modified = facts.modified;
  const auto keep_record = [&] {
    if (entries_kept_) keep_entry(record);
  };
  if (!opened.file) {
    ++totals_.kept_failed;
    record.action = entry_action::failed;
    record.error = german_reason(opened.error, files_);
    view_.append_log(" !!! " + display_path(shown) + " konnte nicht gelesen werden: " + record.error);
    keep_record();
    return true;
  }
  ++totals_.kept;
  view_.append_log(" --> " + display_path(shown) + " übernommen");
  record.action = entry_action::kept_name;
  const transfer choice = options_.dry_run ? transfer::none : view_.transfer_choice();
  if (choice == transfer::none) {
    if (options_.dry_run) record.target = shown;  // where the file would go
    keep_record();
    return true;
  }
  transfer_outcome outcome;
  const int error = copy_or_move(std::move(opened.file), choice, folder.ref, name, folder.relative, name, outcome);
  if (error == error_abandoned) return false;  // no trace of it is left, and it is not in the report
  if (error == 0) {
    ++totals_.transferred;
    record.target = shown;
  } else {
    ++totals_.kept_failed;
    record.action = entry_action::failed;
    record.error = failure_reason(error, outcome);
    tell_failure(error, choice, record.error);
  }
  keep_record();
  return true;
}

// The files of lost folders that come before the entries of `folder` in the
// walk's order (the files of a folder come after its own entries): false
// when the run was abandoned meanwhile.
bool recovery::keep_lost_files_before(const folder_walk& walk, std::size_t folder, std::size_t& next) {
  for (; next < walk.kept_files.size() && walk.kept_files[next].folder < folder; ++next) {
    const walked_entry& kept = walk.kept_files[next];
    if (files_.abandon_requested() || !keep_lost_file(walk.folders[kept.folder], kept.name)) return false;
    view_.process_messages();
  }
  return true;
}

// What a transfer's outcome tells beside its error: leftovers of a killed
// run that it removed (a line of their own). Its error, naming the output
// folder where a look at it finds none.
int recovery::settle_outcome(const transfer_outcome& outcome, folder_ref output, const std::string& target_folder) {
  if (!outcome.leftovers_removed.empty()) {
    std::string names;
    for (const std::string& removed : outcome.leftovers_removed)
      names += (names.empty() ? "" : ", ") + display_path(relative_name(target_folder, removed));
    view_.append_log(" !!! Reste eines abgebrochenen Laufs entfernt: " + names);
  }
  if (outcome.error == ENOENT && files_.look_at_folder(output) == ENOENT) return error_output_missing;
  return outcome.error;
}

// The reason of a failed transfer, with where its source stays when it
// could not be given its name back.
std::string recovery::failure_reason(int error, const transfer_outcome& outcome) {
  std::string reason = german_reason(error, files_);
  if (!outcome.source_kept_as.empty()) reason += " (liegt jetzt als " + display_name(outcome.source_kept_as) + ")";
  return reason;
}

// The failure line of a transfer; none for one that was abandoned, which
// leaves no trace.
void recovery::tell_failure(int error, transfer choice, const std::string& reason) {
  if (error == error_abandoned) {
    entry_end_ = entry_end::transfer_abandoned;
    return;
  }
  view_.append_log(
      std::string(choice == transfer::copy ? " !!! Kopieren fehlgeschlagen: " : " !!! Verschieben fehlgeschlagen: ") +
      reason);
}

// Record: what became of the entry, into the report where it keeps its
// entries; an entry whose examination was abandoned was not examined, and
// is not in it.
void recovery::record_entry(entry_work& work) {
  if (!entries_kept_ || entry_end_ == entry_end::examination_abandoned) return;
  keep_entry(work.record);
  if (work.judged)
    for (report_entry& part : work.judged->part_records) keep_entry(part);
}

void recovery::keep_entry(report_entry& entry) {
  if (entries_packed_) report_.packed.add(entry);
  else report_.entries.push_back(std::move(entry));
}

}  // namespace rekuper
