#pragma once
// The report of a run: the run's facts and what became of every entry, as
// report_csv and report_json write it. Texts are kept as the run met them
// (names and paths as bytes); the writers escape them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packed_entries.hpp"
#include "run_options.hpp"
#include "run_totals.hpp"
#include "run_view.hpp"

namespace rekuper {

// kept_name: a file of a lost folder, given back under its own name;
// joined: a piece that went into the joined file of another entry.
enum class entry_action { copied, moved, identified, not_identified, skipped_folder, failed, kept_name, joined };

// The English word for an action, as reports write it.
std::string_view action_word(entry_action action);

struct report_entry {
  std::string filename;                  // relative path as in the log, folders joined with '/'
  std::optional<std::int64_t> size;      // bytes; none for folders and where unknown
  std::optional<std::int64_t> modified;  // seconds since 1970-01-01 UTC
  std::string extension;                 // without the dot; empty when not identified
  std::string basis;                     // the rule that decided; empty when not identified
  entry_action action = entry_action::not_identified;
  std::string target;  // relative to the output folder; empty when nothing went (or would go) there
  std::string error;   // the reason of the failure line, UTF-8
  std::string sha256;  // lower-case hex of the content as examined, with the option only
  // With whole files only: the verdict ("complete", "trimmed", ...; empty
  // where nothing was judged), where the file ends, the slack cut after it,
  // the reason of a damage or doubt, the folder's cluster size, the further
  // files of its chain; a further file or rest of a chain has the place
  // among the chain's outputs (2, 3, ...) and the entry it came from.
  std::string state;
  std::optional<std::int64_t> logical_size;
  std::optional<std::int64_t> slack_bytes;
  std::string detail;
  std::optional<std::int64_t> cluster_size;
  std::optional<std::int64_t> further_files;
  std::optional<std::int64_t> part;
  std::string split_from;
  // With joins only: a joined head's parts, itself first, in their order
  // (relative paths as filename); a piece's head.
  std::vector<std::string> parts;
  std::string joined_into;
};

// A folder that could not be listed, or not wholly.
struct report_folder_failure {
  std::string folder;  // relative as in the log; empty for the one input folder itself
  std::string error;
};

// How far the run had got when its report was written: one that is still
// in progress (a report written at its start), one that came to its end,
// one that was stopped with the entries handled so far.
enum class run_state { running, complete, interrupted };

// The English word for a run state, as reports write it.
std::string_view run_state_word(run_state state);

struct run_report {
  std::string program;  // set by the front end
  std::string version;
  std::int64_t started = 0;  // seconds since 1970-01-01 UTC
  std::int64_t ended = 0;  // not yet while running
  run_state state = run_state::complete;
  std::vector<std::string> input_folders;
  std::string output_folder;
  transfer choice = transfer::copy;  // as it stood at the end of the run
  run_options options;
  run_totals totals;
  std::vector<report_folder_failure> folder_failures;
  std::vector<report_entry> entries;
  // Entries kept packed (a run that only writes its report keeps them so):
  // in the report after those above.
  packed_entries packed;
};

}  // namespace rekuper
