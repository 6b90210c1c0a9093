#pragma once
// The report of a run as a file: CSV (RFC 4180, UTF-8, a header line, one
// line per entry, CRLF line ends) or JSON (one object with the run's facts
// and an array "files"). Both have the same fields per entry: sha256 only
// when the run computed checksums, filename_bytes and target_bytes in JSON
// only for names that need them. How far the run had got (run_state) is a
// member of the JSON object and the last field of every CSV line.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run_report.hpp"

namespace rekuper {

enum class report_format { csv, json };

// The format that a report file name asks for by its ending (.csv, .json in
// any letter case); none for any other name.
std::optional<report_format> report_format_for(std::string_view file_name);

// Takes a report's text piece by piece, in order: 0, or an error that ends
// the writing.
using report_pieces = std::function<int(std::string_view)>;

// The report's text handed to put in pieces of about a MiB (a report of a
// million entries is never one string); 0 or the first error of put.
int write_report_text(const run_report& report, report_format format, const report_pieces& put);

std::string report_csv(const run_report& report);
std::string report_json(const run_report& report);
std::string report_text(const run_report& report, report_format format);

}  // namespace rekuper
