#include "report_writers.hpp"

#include <array>
#include <vector>

#include "ascii_case.hpp"
#include "messages.hpp"
#include "report_text.hpp"
#include "run_option_table.hpp"

namespace rekuper {

namespace {

// The fields of an entry in their order; in JSON the two fields of bytes
// only where a name needs them.
enum class field {
  filename,
  filesize,
  modified,
  ext,
  basis,
  action,
  target,
  error,
  sha256,
  // with whole files
  state,
  logical_size,
  slack_bytes,
  detail,
  cluster_size,
  further_files,
  part,
  split_from,
  // with joins
  parts,
  joined_into,
  // names that their shown text cannot tell
  filename_bytes,
  target_bytes,
};
constexpr std::array<std::string_view, 21> field_names = {
    "filename",      "filesize", "modified",   "ext",          "basis",       "action",         "target",
    "error",         "sha256",   "state",      "logical_size", "slack_bytes", "detail",         "cluster_size",
    "further_files", "part",     "split_from", "parts",        "joined_into", "filename_bytes", "target_bytes"};

// The fields of a report's entries: checksums with their option, the
// verdicts of whole files with theirs.
std::vector<field> fields_of(const run_report& report) {
  std::vector<field> fields;
  for (std::size_t i = 0; i < field_names.size(); ++i) {
    const auto f = static_cast<field>(i);
    if (f == field::sha256 && !report.options.hash) continue;
    if (f >= field::state && f <= field::split_from && !report.options.verify) continue;
    if ((f == field::parts || f == field::joined_into) && !report.options.join) continue;
    fields.push_back(f);
  }
  return fields;
}

std::string count_text(const std::optional<std::int64_t>& count) {
  return count ? std::to_string(*count) : std::string();
}

// The texts of one entry's fields, made as they are written: a report of
// many thousand entries is one string appended to.
class field_writer {
 public:
  // JSON writes a list as an array of texts (null when empty), CSV as one
  // cell of the names joined by " + ".
  explicit field_writer(bool json) : json_(json) {}

  // The text of field f of entry, appended to out as `put` writes a text;
  // sizes and counts are given to `number` (empty when unknown).
  template <typename Put, typename Number>
  void write(field f, const report_entry& entry, std::string& out, Put put, Number number) {
    switch (f) {
      case field::filename:
        return path(entry.filename, out, put);
      case field::filesize:
        return number(out, count_text(entry.size));
      case field::modified:
        return put(out, entry.modified ? timestamp(*entry.modified) : std::string_view());
      case field::ext:
        return put(out, entry.extension);
      case field::basis:
        return put(out, entry.basis);
      case field::action:
        return put(out, action_word(entry.action));
      case field::target:
        return path(entry.target, out, put);
      case field::error:
        return put(out, entry.error);
      case field::sha256:
        return put(out, entry.sha256);
      case field::state:
        return put(out, entry.state);
      case field::logical_size:
        return number(out, count_text(entry.logical_size));
      case field::slack_bytes:
        return number(out, count_text(entry.slack_bytes));
      case field::detail:
        return put(out, entry.detail);
      case field::cluster_size:
        return number(out, count_text(entry.cluster_size));
      case field::further_files:
        return number(out, count_text(entry.further_files));
      case field::part:
        return number(out, count_text(entry.part));
      case field::split_from:
        return path(entry.split_from, out, put);
      case field::parts:
        return paths(entry.parts, out, put);
      case field::joined_into:
        return path(entry.joined_into, out, put);
      case field::filename_bytes:
        return put(out, name_bytes_hex(entry.filename));
      case field::target_bytes:
        return put(out, name_bytes_hex(entry.target));
    }
  }

 private:
  // Files recovered together mostly share their times: the last text is kept.
  std::string_view timestamp(std::int64_t seconds) {
    if (!last_time_ || *last_time_ != seconds) {
      last_time_ = seconds;
      last_text_ = utc_timestamp(seconds);
    }
    return last_text_;
  }

  template <typename Put>
  void path(std::string_view bytes, std::string& out, Put put) {
    put(out, display_path(bytes));
  }

  template <typename Put>
  void paths(const std::vector<std::string>& names, std::string& out, Put put) {
    if (!json_) {
      std::string joined;
      for (const std::string& name : names) joined.append(joined.empty() ? "" : " + ").append(display_path(name));
      return put(out, joined);
    }
    if (names.empty()) {
      out += "null";
      return;
    }
    out += '[';
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) out += ", ";
      put(out, display_path(names[i]));
    }
    out += ']';
  }

  bool json_;
  std::optional<std::int64_t> last_time_;
  std::string last_text_;
};

std::string_view transfer_word(transfer choice) {
  switch (choice) {
    case transfer::copy:
      return "copy";
    case transfer::move:
      return "move";
    case transfer::none:
      break;
  }
  return "none";
}

const char* json_bool(bool value) { return value ? "true" : "false"; }

// What a writer makes is handed on in pieces of about this size.
constexpr std::size_t piece_size = std::size_t{1} << 20;

// Hands on what out holds once it is a piece; 0 or put's error.
int hand_on(std::string& out, const report_pieces& put, std::size_t at_least = piece_size) {
  if (out.size() < at_least || out.empty()) return 0;
  const int error = put(out);
  out.clear();
  return error;
}

// Every entry of the report in its order, the packed ones after the others;
// each returns 0 or an error that stops the walk.
template <typename Each>
int each_entry(const run_report& report, Each each) {
  for (const report_entry& entry : report.entries)
    if (const int error = each(entry); error != 0) return error;
  report_entry unpacked;
  for (std::size_t i = 0; i < report.packed.size(); ++i) {
    report.packed.get(i, unpacked);
    if (const int error = each(unpacked); error != 0) return error;
  }
  return 0;
}

std::size_t entry_count(const run_report& report) { return report.entries.size() + report.packed.size(); }

int write_csv(const run_report& report, const report_pieces& put) {
  const std::vector<field> fields = fields_of(report);
  std::string out;
  out.reserve(std::min(piece_size, 128 * (entry_count(report) + 1)) + piece_size / 8);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += field_names[static_cast<std::size_t>(fields[i])];
  }
  out += ",run_state\r\n";
  // A row alone tells how far the run had got.
  const std::string_view state = run_state_word(report.state);
  field_writer writer(false);
  const auto cell = [](std::string& to, std::string_view text) { append_csv_cell(to, text); };
  if (const int error = each_entry(report,
                                   [&](const report_entry& entry) {
                                     for (std::size_t i = 0; i < fields.size(); ++i) {
                                       if (i > 0) out += ',';
                                       writer.write(fields[i], entry, out, cell, cell);
                                     }
                                     out += ',';
                                     out += state;
                                     out += "\r\n";
                                     return hand_on(out, put);
                                   });
      error != 0)
    return error;
  return hand_on(out, put, 0);
}

int write_json(const run_report& report, const report_pieces& put) {
  const run_totals& totals = report.totals;
  std::string out = "{\n";
  out.reserve(std::min(piece_size, 256 * (entry_count(report) + 4)) + piece_size / 8);
  const auto member = [&out](std::string_view name) {
    out += "  \"";
    out += name;
    out += "\": ";
  };
  const auto path = [&out](std::string_view bytes) { append_json_string(out, display_path(bytes)); };
  member("program");
  append_json_string(out, report.program);
  out += ",\n";
  member("version");
  append_json_string(out, report.version);
  out += ",\n";
  member("started");
  append_json_string(out, utc_timestamp(report.started));
  out += ",\n";
  member("ended");
  if (report.state == run_state::running) out += "null";
  else append_json_string(out, utc_timestamp(report.ended));
  out += ",\n";
  member("run_state");
  append_json_string(out, run_state_word(report.state));
  out += ",\n";
  member("input_folders");
  out += '[';
  for (std::size_t i = 0; i < report.input_folders.size(); ++i) {
    if (i > 0) out += ", ";
    path(report.input_folders[i]);
  }
  out += "],\n";
  member("output_folder");
  path(report.output_folder);
  out += ",\n";
  const run_options& options = report.options;
  member("options");
  out += "{\"transfer\": ";
  append_json_string(out, transfer_word(report.choice));
  for (const option_row& row : option_table()) {
    if (row.report_key.empty() || !row.field || (row.reported_only_when_set && !(options.*row.field))) continue;
    out += ", \"";
    out += row.report_key;
    out += "\": ";
    out += json_bool(options.*row.field);
  }
  out += "},\n";
  member("statistics");
  out += "{\"entries\": " + std::to_string(totals.entries) + ", \"identified\": " + std::to_string(totals.identified) +
         ", \"unreadable\": " + std::to_string(totals.unreadable) +
         ", \"not_transferred\": " + std::to_string(totals.not_moved) +
         ", \"unreadable_folders\": " + std::to_string(totals.unreadable_folders);
  if (options.verify)
    out += ", \"complete\": " + std::to_string(totals.complete) +
           ", \"incomplete\": " + std::to_string(totals.incomplete) +
           ", \"not_checked\": " + std::to_string(totals.not_checked);
  out += "},\n";
  member("folder_failures");
  out += '[';
  for (std::size_t i = 0; i < report.folder_failures.size(); ++i) {
    out += i > 0 ? ",\n    {\"folder\": " : "\n    {\"folder\": ";
    path(report.folder_failures[i].folder);
    out += ", \"error\": ";
    append_json_string(out, report.folder_failures[i].error);
    out += '}';
  }
  out += report.folder_failures.empty() ? "],\n" : "\n  ],\n";
  member("files");
  out += '[';
  const std::vector<field> fields = fields_of(report);
  field_writer writer(true);
  const auto text = [](std::string& to, std::string_view value) { append_json_string(to, value); };
  const auto number = [](std::string& to, std::string_view value) { to += value.empty() ? "null" : value; };
  bool first = true;
  if (const int error = each_entry(report,
                                   [&](const report_entry& entry) {
                                     out += first ? "\n    {" : ",\n    {";
                                     first = false;
                                     for (std::size_t i = 0; i < fields.size(); ++i) {
                                       if ((fields[i] == field::filename_bytes &&
                                            name_bytes_hex(entry.filename).empty()) ||
                                           (fields[i] == field::target_bytes && name_bytes_hex(entry.target).empty()))
                                         continue;
                                       if (i > 0) out += ", ";
                                       out += '"';
                                       out += field_names[static_cast<std::size_t>(fields[i])];
                                       out += "\": ";
                                       writer.write(fields[i], entry, out, text, number);
                                     }
                                     out += '}';
                                     return hand_on(out, put);
                                   });
      error != 0)
    return error;
  out += first ? "]\n" : "\n  ]\n";
  out += "}\n";
  return hand_on(out, put, 0);
}

}  // namespace

std::string_view action_word(entry_action action) {
  switch (action) {
    case entry_action::copied:
      return "copied";
    case entry_action::moved:
      return "moved";
    case entry_action::identified:
      return "identified";
    case entry_action::not_identified:
      return "not_identified";
    case entry_action::skipped_folder:
      return "skipped_folder";
    case entry_action::kept_name:
      return "kept_name";
    case entry_action::joined:
      return "joined";
    case entry_action::failed:
      break;
  }
  return "failed";
}

std::string_view run_state_word(run_state state) {
  switch (state) {
    case run_state::running:
      return "running";
    case run_state::interrupted:
      return "interrupted";
    case run_state::complete:
      break;
  }
  return "complete";
}

std::optional<report_format> report_format_for(std::string_view file_name) {
  if (ends_ignoring_case(file_name, ".csv")) return report_format::csv;
  if (ends_ignoring_case(file_name, ".json")) return report_format::json;
  return std::nullopt;
}

int write_report_text(const run_report& report, report_format format, const report_pieces& put) {
  return format == report_format::csv ? write_csv(report, put) : write_json(report, put);
}

std::string report_text(const run_report& report, report_format format) {
  std::string text;
  write_report_text(report, format, [&text](std::string_view piece) {
    text += piece;
    return 0;
  });
  return text;
}

std::string report_csv(const run_report& report) { return report_text(report, report_format::csv); }
std::string report_json(const run_report& report) { return report_text(report, report_format::json); }

}  // namespace rekuper
