// The run that joins pieces: every entry of all input folders examined
// first (its lines held back), then the heads joined with their pieces,
// then each entry's lines written and its transfer made, in listing order.
// Each entry is opened again for its transfer and taken only while it is
// the very file examined.

#include <algorithm>

#include "entry_join.hpp"
#include "entry_sources.hpp"
#include "join_lines.hpp"
#include "join_proofs.hpp"
#include "join_source.hpp"
#include "judged_entry.hpp"
#include "messages.hpp"
#include "piece_joins.hpp"
#include "recovery.hpp"
#include "sha256.hpp"
#include "validators.hpp"

namespace rekuper {

namespace {

using whole::verdict;

constexpr std::string_view joining_status = "Setze Teilstücke zusammen...";

// The checksum of the first `length` bytes of source; empty where a read fails.
std::string hash_of(whole::byte_source& source, std::uint64_t length) {
  sha256 hash;
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  for (std::uint64_t at = 0; at < length;) {
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(length - at, buffer.size()));
    const std::span<std::uint8_t> bytes(buffer.data(), take);
    if (!source.read(at, bytes)) return {};
    hash.update(bytes);
    at += take;
  }
  return sha256::hex(hash.finish());
}

// Whether a validator reads a structure from the first byte of a file
// judged so: a file of a type without one, or one it turns away at once,
// is no head of its own.
bool has_own_structure(const whole::judged_file& judged) {
  return judged.state != verdict::unchecked && !(judged.state == verdict::damaged && judged.at == 0);
}

}  // namespace

std::int64_t recovery::process_entries_joining(const folder_walk& walk) {
  progress_bar& bar = view_.run_bar();
  const std::string of_n = " von " + std::to_string(totals_.entries);
  std::vector<std::unique_ptr<entry_work>> works;
  works.reserve(walk.entries.size());
  std::int64_t examined = 0;
  for (const walked_entry& entry : walk.entries) {
    if (files_.abandon_requested()) {
      totals_.abandoned = true;
      break;
    }
    auto work = std::make_unique<entry_work>(walk.folders[entry.folder], entry.name);
    work->cluster_size = entry.folder < cluster_sizes_.size() ? cluster_sizes_[entry.folder] : 0;
    examine_for_joins(*work);
    if (entry_end_ == entry_end::examination_abandoned) {
      totals_.abandoned = true;  // not examined: not counted
      break;
    }
    ++examined;
    if (work->identified) ++totals_.identified;
    works.push_back(std::move(work));
    bar.set_position(bar.position() + 1);
    view_.set_caption("Bearbeite Datei " + std::to_string(bar.position()) + of_n);
    view_.process_messages();
  }
  if (!totals_.abandoned) {
    find_entry_joins(works);
    totals_.abandoned = files_.abandon_requested();
  }
  if (totals_.abandoned) {
    // Stopped before anything was transferred: each entry examined is told
    // as it was examined, none as joined.
    for (const std::unique_ptr<entry_work>& work : works) {
      work->join.reset();
      write_examined(*work);
      record_entry(*work);
    }
    return examined;
  }
  std::size_t next_kept = 0;  // the files of lost folders go between the entries, by their folders
  for (std::size_t i = 0; i < works.size(); ++i) {
    if (files_.abandon_requested() || !keep_lost_files_before(walk, walk.entries[i].folder, next_kept)) {
      totals_.abandoned = true;
      break;
    }
    transfer_examined(works, i);
    record_entry(*works[i]);
    view_.process_messages();
    if (entry_end_ == entry_end::transfer_abandoned) {
      totals_.abandoned = true;
      break;
    }
  }
  if (!totals_.abandoned && !keep_lost_files_before(walk, walk.folders.size(), next_kept)) totals_.abandoned = true;
  return examined;
}

// Open, examine and judge, with the entry's lines held back; the file is
// let go afterwards, its stamp kept.
void recovery::examine_for_joins(entry_work& work) {
  entry_end_ = entry_end::done;
  relay_.hold(&work.held_lines);
  if (open_entry(work)) {
    work.stamp = CurrentChkFile->stamp();
    if (examine_entry(work)) judge_entry(work);
  }
  relay_.hold(nullptr);
  CurrentChkFile.reset();
}

// The heads (cut off, of a format with a proof) and the pieces (no
// structure of their own from their first byte, not complete, not empty)
// of folders with a cluster size, matched; each joined file judged as one.
void recovery::find_entry_joins(std::vector<std::unique_ptr<entry_work>>& works) {
  view_.set_status_text(joining_status);
  view_.process_messages();
  entry_sources sources(files_, [this] { view_.process_messages(); });
  std::vector<whole::byte_source*> source_of(works.size(), nullptr);
  std::vector<join_candidate> heads, pieces;
  for (std::size_t i = 0; i < works.size(); ++i) {
    entry_work& work = *works[i];
    if (work.cluster_size == 0 || !work.record.size || *work.record.size <= 0) continue;
    const whole::judged_file* judged = work.judged ? &work.judged->chain.outputs.front().part.judged : nullptr;
    const bool head = work.identified && judged != nullptr && judged->state == verdict::truncated &&
                      whole::join_proof_for(work.extension) != nullptr;
    const bool piece = work.identified ? judged != nullptr && !has_own_structure(*judged)
                                       : work.record.action == entry_action::not_identified;
    if (!head && !piece) continue;
    source_of[i] = &sources.add(work.folder.ref, work.name, static_cast<std::uint64_t>(*work.record.size), work.stamp);
    (head ? heads : pieces).push_back({i, work.cluster_size, source_of[i], head ? work.extension : std::string()});
  }
  if (heads.empty()) return;
  for (const found_join& found : find_joins(heads, pieces)) {
    entry_work& head = *works[found.head];
    auto join = std::make_unique<entry_join>();
    join->result = found.result;
    join->pieces = found.pieces;
    for (std::size_t piece : found.pieces) join->piece_names.push_back(display_path(works[piece]->shown));
    if (found.result == whole::join_result::joined) {
      std::vector<whole::byte_source*> parts{source_of[found.head]};
      for (std::size_t piece : found.pieces) parts.push_back(source_of[piece]);
      whole::joined_source joined(parts);
      const whole::validator_row* row = whole::validator_for(head.extension);
      const whole::chain_verdict judged =
          whole::judge_chain(joined, head.extension, row, head.cluster_size, whole::every_validator());
      const whole::chain_part& output = judged.parts.front();
      const std::string digest = options_.hash ? hash_of(joined, output.length) : std::string();
      if (!whole::has_end(output.judged.state) || (options_.hash && digest.empty())) {
        join->result = whole::join_result::no_sure_join;  // read differently now than when it was proven
        join->pieces.clear();
        join->piece_names.clear();
      } else {
        join->output = output;
        join->joined_size = joined.size();
        join->sources_may_go = whole::join_proof_for(head.extension)->sources_may_go && !judged.split() &&
                               output.length + output.slack == joined.size();
        report_entry& record = head.record;
        record.state = whole::verdict_name(output.judged.state);
        record.logical_size = static_cast<std::int64_t>(output.judged.end);
        record.slack_bytes = static_cast<std::int64_t>(output.slack);
        record.detail = verdict_detail(output.judged);
        if (options_.hash) record.sha256 = digest;
        record.parts.push_back(head.shown);
        for (std::size_t piece : found.pieces) {
          record.parts.push_back(works[piece]->shown);
          works[piece]->join = std::make_unique<entry_join>();
          works[piece]->join->is_piece = true;
          works[piece]->join->head = found.head;
        }
      }
    }
    head.join = std::move(join);
  }
}

// An entry told as examined: its lines, and for an identified one its
// identified line and verdict.
void recovery::write_examined(entry_work& work) {
  for (const std::string& line : work.held_lines) view_.append_log(line);
  if (work.identified) place_entry(work);
}

// An entry's turn: a piece of a joined file is told as such and goes with
// its head; an identified entry is told, opened again and transferred.
void recovery::transfer_examined(std::vector<std::unique_ptr<entry_work>>& works, std::size_t index) {
  entry_work& work = *works[index];
  entry_end_ = entry_end::done;
  if (work.join && work.join->is_piece) {
    const entry_work& head = *works[work.join->head];
    view_.append_log(part_of_line(display_path(head.shown)));
    // Given back as part of its head's file, which is complete.
    if (!work.identified) ++totals_.identified;
    ++totals_.complete;
    work.record.action = entry_action::joined;
    work.record.joined_into = head.shown;
    return;
  }
  for (const std::string& line : work.held_lines) view_.append_log(line);
  if (!work.identified) return;
  if (work.join && work.join->joined()) {
    transfer_joined(works, index, options_.dry_run ? transfer::none : view_.transfer_choice());
    return;
  }
  place_entry(work);
  if (!options_.dry_run) {
    const transfer choice = view_.transfer_choice();
    if (const int error = reopen_examined(work, choice, CurrentChkFile); error != 0 && choice != transfer::none) {
      ++totals_.not_moved;
      work.record.action = entry_action::failed;
      work.record.error = failure_reason(error, {});
      work.record.sha256.clear();
      tell_failure(error, choice, work.record.error);
      return;
    }
  }
  transfer_entry(work);
}

// The joined file of a head, written all or nothing as NAME.CHK.ext, cut
// at its end; in a move whose proof allows it the head and its pieces are
// removed afterwards, each by the removal procedure, else they stay.
void recovery::transfer_joined(std::vector<std::unique_ptr<entry_work>>& works, std::size_t index, transfer choice) {
  entry_work& work = *works[index];
  entry_join& join = *work.join;
  join.sources_stay = choice == transfer::move && !join.sources_may_go;
  place_entry(work);
  report_entry& record = work.record;
  if (choice == transfer::none) {
    if (options_.dry_run) record.target = work.target_name;  // where the file would go
    return;
  }
  std::vector<entry_work*> parts{&work};
  for (std::size_t piece : join.pieces) parts.push_back(works[piece].get());
  std::vector<std::unique_ptr<open_file>> files(parts.size());
  int error = 0;
  for (std::size_t i = 0; i < parts.size() && error == 0; ++i) error = reopen_examined(*parts[i], choice, files[i]);
  const bool moving = choice == transfer::move && join.sources_may_go;
  const folder_ref output = files_.folder_at(view_.output_folder());
  transfer_outcome outcome;
  bool written = false;
  if (error == 0) {
    std::vector<joined_stretch> stretches;
    std::uint64_t left = join.output.length;
    for (std::size_t i = 0; i < parts.size() && left > 0; ++i) {
      const std::uint64_t take = std::min(static_cast<std::uint64_t>(*parts[i]->record.size), left);
      stretches.push_back({files[i].get(), parts[i]->folder.ref, parts[i]->name, 0, static_cast<std::int64_t>(take)});
      left -= take;
    }
    folder_ref folder = 0;
    outcome.error = enter_target_folder(output, work.target_folder, folder);
    if (outcome.error == 0) outcome = files_.copy_joined(stretches, folder, work.name + work.extension, !moving);
    error = settle_outcome(outcome, output, work.target_folder);
    written = error == 0;
  }
  for (std::size_t i = 0; i < parts.size() && written && moving && error == 0; ++i) {
    outcome = files_.remove_entry(std::move(files[i]), parts[i]->folder.ref, parts[i]->name);
    error = outcome.error;
  }
  files.clear();
  if (written) record.target = work.target_name;
  if (error == 0) {
    ++totals_.transferred;
    record.action = moving ? entry_action::moved : entry_action::copied;
    return;
  }
  ++totals_.not_moved;
  record.action = entry_action::failed;
  record.error = failure_reason(error, outcome);
  if (!written) record.sha256.clear();
  tell_failure(error, choice, record.error);
}

// The entry opened again for its transfer, only while it is the file
// examined: the same file, of the same size and change time.
int recovery::reopen_examined(const entry_work& work, transfer choice, std::unique_ptr<open_file>& file) {
  open_outcome opened = files_.open_entry(work.folder.ref, work.name);
  if (!opened.file) return opened.error;
  if (opened.file->stamp() != work.stamp || opened.file->facts().size != work.record.size)
    return choice == transfer::move ? error_source_changed : error_copy_source_changed;
  file = std::move(opened.file);
  return 0;
}

}  // namespace rekuper
