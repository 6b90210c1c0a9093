// The steps of ProcessChkFile that whole files add: the verdict on an
// identified file's chain, its lines, outputs and counts, and the transfer
// of outputs that are not the whole file.

#include "content_hash.hpp"
#include "entry_join.hpp"
#include "join_lines.hpp"
#include "judged_entry.hpp"
#include "messages.hpp"
#include "recovery.hpp"

namespace rekuper {

namespace {

using whole::part_kind;
using whole::verdict;

std::string without_dot(std::string_view extension) {
  return std::string(extension.substr(!extension.empty() && extension[0] == '.' ? 1 : 0));
}

// What the report says of an output's verdict.
void record_verdict(report_entry& record, const whole::chain_part& part, const judged_chain& chain) {
  record.cluster_size = static_cast<std::int64_t>(chain.cluster_size);
  if (part.kind == part_kind::rest) {
    record.state = whole::verdict_name(verdict::unchecked);
    return;
  }
  record.state = whole::verdict_name(part.judged.state);
  if (whole::has_end(part.judged.state)) {
    record.logical_size = static_cast<std::int64_t>(part.judged.end);
    record.slack_bytes = static_cast<std::int64_t>(part.slack);
  }
  record.detail = verdict_detail(part.judged);
}

}  // namespace

// Judge: with whole files, the verdict on the chain of the file just
// identified, and with checksums each output's own. A file that cannot be
// read ends here as in its examination: not identified.
bool recovery::judge_entry(entry_work& work) {
  if (!options_.verify) return true;
  auto judged = std::make_unique<judged_entry>();
  int read_error = 0;
  const stretch_namer name_stretch = [this](open_file& stretch) {
    identification_context context;
    context.mode = options_.extended ? identification_mode::extended : identification_mode::standard;
    context.chunk_size = chunk_size_;
    const identification found = identifier_.identify(stretch, view_, context).answer;
    return found.read_error == 0 ? found.extension : std::string();
  };
  judged->chain = judge_examined(
      *CurrentChkFile, work.extension, work.cluster_size, read_error, [this] { view_.process_messages(); },
      name_stretch);
  const std::vector<chain_output>& outputs = judged->chain.outputs;
  for (std::size_t i = 0; i < outputs.size() && read_error == 0; ++i) {
    const whole::chain_part& part = outputs[i].part;
    report_entry& record = i == 0 ? work.record : judged->part_records.emplace_back();
    if (i > 0) {
      record.filename = work.shown;
      record.size = static_cast<std::int64_t>(part.length);
      record.modified = work.record.modified;
      record.extension = without_dot(outputs[i].extension);
      record.action = entry_action::identified;
      record.part = outputs[i].number;
      record.split_from = work.shown;
    }
    record_verdict(record, part, judged->chain);
    if (!options_.hash) continue;
    const content_digest digest =
        hash_content(*CurrentChkFile, static_cast<std::int64_t>(part.offset), static_cast<std::int64_t>(part.length));
    read_error = digest.error;
    record.sha256 = digest.hex;
    if (digest.too_many_holes) record.error = too_many_holes_reason;
  }
  if (read_error == 0) {
    work.record.further_files = judged->chain.further_files();
    work.judged = std::move(judged);
    return true;
  }
  CurrentChkFile.reset();
  work.identified = false;
  work.record.extension.clear();
  work.record.basis.clear();
  work.record.sha256.clear();
  work.record.state.clear();
  work.record.logical_size.reset();
  work.record.slack_bytes.reset();
  work.record.detail.clear();
  work.record.cluster_size.reset();
  if (read_error == error_abandoned) {
    entry_end_ = entry_end::examination_abandoned;
    return false;
  }
  report_unreadable(work.record, work.shown, read_error);
  return false;
}

// The verdict's lines under the identified line, the count of the file
// identified (and of each further file under its type), and where each
// further output goes: as the first does, in
// the folder of its own type when sorting by type (a rest with the first).
void recovery::place_outputs(entry_work& work) {
  judged_entry& judged = *work.judged;
  // A head of a join is told by its join: the joined file's verdict.
  const std::vector<std::string> lines =
      work.join ? std::vector{head_join_line(*work.join, display_path(work.shown), options_.dry_run)}
                : verdict_lines(judged.chain, work.shown, options_.dry_run);
  for (const std::string& line : lines) view_.append_log(line);
  const whole::chain_part& told =
      work.join && work.join->joined() ? work.join->output : judged.chain.outputs.front().part;
  switch (told.judged.state) {
    case verdict::complete:
    case verdict::trimmed:
    case verdict::trailing_data:
      ++totals_.complete;
      break;
    case verdict::truncated:
    case verdict::damaged:
      ++totals_.incomplete;
      break;
    case verdict::uncertain:
    case verdict::unchecked:
      ++totals_.not_checked;
      break;
  }
  judged.places.push_back({work.target_folder, work.target_name});
  for (std::size_t i = 1; i < judged.chain.outputs.size(); ++i) {
    const chain_output& output = judged.chain.outputs[i];
    if (output.part.kind == part_kind::file) totals_.types.add(output.extension);  // a further file, found
    std::string folder = !options_.by_type                     ? std::string()
                         : output.part.kind == part_kind::file ? without_dot(output.extension)
                                                               : work.record.extension;
    if (!work.folder.relative.empty()) folder += (folder.empty() ? "" : "/") + work.folder.relative;
    std::string name = relative_name(folder, work.name + output.suffix);
    judged.places.push_back({std::move(folder), std::move(name)});
  }
}

// One output: all or nothing, a copy as copies are, or for a move one that
// never replaces.
transfer_outcome recovery::transfer_output(entry_work& work, std::size_t index, transfer choice, folder_ref output) {
  const output_place& place = work.judged->places[index];
  const chain_output& out = work.judged->chain.outputs[index];
  if (!CurrentChkFile) return {EBADF};  // let go by a file system that should have kept it
  folder_ref folder = 0;
  if (const int error = enter_target_folder(output, place.folder, folder); error != 0) return {error};
  return files_.copy_entry_range(*CurrentChkFile, work.folder.ref, work.name,
                                 static_cast<std::int64_t>(out.part.offset), static_cast<std::int64_t>(out.part.length),
                                 folder, work.name + out.suffix, choice == transfer::copy);
}

// The outputs written before one that failed go again: the outputs of one
// chain are there all together or not at all. Taken back from the last
// on; one that cannot be removed stays, and so do those before it: the
// count of the outputs that stay.
std::size_t recovery::take_back_outputs(entry_work& work, std::size_t written, folder_ref output) {
  for (std::size_t i = written; i > 0; --i) {
    const output_place& place = work.judged->places[i - 1];
    folder_ref folder = 0;
    int error = enter_target_folder(output, place.folder, folder);
    if (error == 0) error = files_.remove_output(folder, work.name + work.judged->chain.outputs[i - 1].suffix);
    if (error != 0) return i;
  }
  return 0;
}

// Transfer of outputs that are not the whole file. A move of one file cut
// at its end renames it and cuts it where that can be done in place;
// otherwise each output is copied, and a move removes the source once the
// outputs and the slack cover it byte for byte. The first failure ends
// the entry's transfer and takes back the outputs written before it.
void recovery::transfer_outputs(entry_work& work, transfer choice) {
  judged_entry& judged = *work.judged;
  const std::vector<chain_output>& outputs = judged.chain.outputs;
  // The output folder is taken from its text as it stands now.
  const folder_ref output = files_.folder_at(view_.output_folder());
  transfer_outcome outcome;
  int error = 0;
  std::size_t written = 0;
  bool in_place = false;
  if (choice == transfer::move && outputs.size() == 1) {
    const output_place& place = judged.places.front();
    folder_ref folder = 0;
    outcome.error = enter_target_folder(output, place.folder, folder);
    if (outcome.error == 0)
      outcome = files_.move_entry_cut(CurrentChkFile, work.folder.ref, work.name, folder, work.name + work.extension,
                                      static_cast<std::int64_t>(outputs.front().part.length));
    in_place = outcome.error != error_not_in_place;
    if (in_place) {
      error = settle_outcome(outcome, output, place.folder);
      if (error == 0) written = 1;
    }
  }
  if (!in_place) {
    for (; written < outputs.size(); ++written) {
      outcome = transfer_output(work, written, choice, output);
      if ((error = settle_outcome(outcome, output, judged.places[written].folder)) != 0) break;
    }
    if (error != 0) written = take_back_outputs(work, written, output);
    if (error == 0 && choice == transfer::move) {
      outcome = judged.chain.covers() ? files_.remove_entry(std::move(CurrentChkFile), work.folder.ref, work.name)
                                      : transfer_outcome{EINVAL};
      error = outcome.error;
    }
  }
  CurrentChkFile.reset();

  const entry_action done = error == 0 && choice == transfer::move ? entry_action::moved : entry_action::copied;
  const std::string reason = error == 0 ? std::string() : failure_reason(error, outcome);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    report_entry& record = i == 0 ? work.record : judged.part_records[i - 1];
    if (i < written) record.target = judged.places[i].name;
    const bool failed = i >= written || (i == 0 && error != 0);
    record.action = failed ? entry_action::failed : done;
    if (failed) {
      record.error = reason;
      if (i >= written) record.sha256.clear();
    }
  }
  if (error == 0) {
    ++totals_.transferred;
    return;
  }
  ++totals_.not_moved;
  tell_failure(error, choice, reason);
}

}  // namespace rekuper
