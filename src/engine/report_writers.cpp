#include "report_writers.hpp"

#include <array>

#include "report_text.hpp"

namespace rekuper {

namespace {

bool ends_with_any_case(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

std::string optional_number(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

std::string optional_time(const std::optional<std::int64_t>& value) {
  return value ? utc_timestamp(*value) : std::string();
}

// One entry's fields, in the order of the header, as texts; the two
// numbers' texts (filesize) are also written as JSON numbers.
struct entry_fields {
  std::array<std::string, 9> values;
};

constexpr std::array<std::string_view, 9> field_names = {"filename", "filesize", "modified", "ext",   "basis",
                                                         "action",   "target",   "error",    "sha256"};
constexpr std::size_t filesize_field = 1;
constexpr std::size_t sha256_field = 8;

entry_fields fields_of(const report_entry& entry) {
  return {{report_path(entry.filename), optional_number(entry.size), optional_time(entry.modified), entry.extension,
           entry.basis, std::string(action_word(entry.action)), report_path(entry.target), entry.error, entry.sha256}};
}

std::size_t field_count(const run_report& report) { return report.options.hash ? field_names.size() : sha256_field; }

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
    case entry_action::failed:
      break;
  }
  return "failed";
}

std::optional<report_format> report_format_for(std::string_view file_name) {
  if (ends_with_any_case(file_name, ".csv")) return report_format::csv;
  if (ends_with_any_case(file_name, ".json")) return report_format::json;
  return std::nullopt;
}

std::string report_csv(const run_report& report) {
  const std::size_t count = field_count(report);
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += field_names[i];
  }
  out += "\r\n";
  for (const report_entry& entry : report.entries) {
    const entry_fields fields = fields_of(entry);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      out += csv_cell(fields.values[i]);
    }
    out += "\r\n";
  }
  return out;
}

std::string report_json(const run_report& report) {
  const run_totals& totals = report.totals;
  std::string out = "{\n";
  out += "  \"program\": " + json_string(report.program) + ",\n";
  out += "  \"version\": " + json_string(report.version) + ",\n";
  out += "  \"started\": " + json_string(utc_timestamp(report.started)) + ",\n";
  out += "  \"ended\": " + json_string(utc_timestamp(report.ended)) + ",\n";
  out += "  \"input_folders\": [";
  for (std::size_t i = 0; i < report.input_folders.size(); ++i)
    out += (i > 0 ? ", " : "") + json_string(report_path(report.input_folders[i]));
  out += "],\n";
  out += "  \"output_folder\": " + json_string(report_path(report.output_folder)) + ",\n";
  const run_options& options = report.options;
  out += "  \"options\": {\"transfer\": " + json_string(transfer_word(report.choice)) +
         ", \"extended\": " + json_bool(options.extended) + ", \"recursive\": " + json_bool(options.recursive) +
         ", \"by_type\": " + json_bool(options.by_type) + ", \"dry_run\": " + json_bool(options.dry_run) +
         ", \"hash\": " + json_bool(options.hash) + "},\n";
  out += "  \"statistics\": {\"entries\": " + std::to_string(totals.entries) +
         ", \"identified\": " + std::to_string(totals.identified) +
         ", \"unreadable\": " + std::to_string(totals.unreadable) +
         ", \"not_transferred\": " + std::to_string(totals.not_moved) +
         ", \"unreadable_folders\": " + std::to_string(totals.unreadable_folders) + "},\n";
  out += "  \"folder_failures\": [";
  for (std::size_t i = 0; i < report.folder_failures.size(); ++i) {
    const report_folder_failure& failure = report.folder_failures[i];
    out += std::string(i > 0 ? "," : "") + "\n    {\"folder\": " + json_string(report_path(failure.folder)) +
           ", \"error\": " + json_string(failure.error) + "}";
  }
  out += report.folder_failures.empty() ? "],\n" : "\n  ],\n";
  out += "  \"files\": [";
  const std::size_t count = field_count(report);
  for (std::size_t e = 0; e < report.entries.size(); ++e) {
    const entry_fields fields = fields_of(report.entries[e]);
    out += e > 0 ? ",\n    {" : "\n    {";
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out += ", ";
      out += json_string(field_names[i]);
      out += ": ";
      if (i == filesize_field) out += fields.values[i].empty() ? "null" : fields.values[i];
      else out += json_string(fields.values[i]);
    }
    out += '}';
  }
  out += report.entries.empty() ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out;
}

std::string report_text(const run_report& report, report_format format) {
  return format == report_format::csv ? report_csv(report) : report_json(report);
}

}  // namespace rekuper
