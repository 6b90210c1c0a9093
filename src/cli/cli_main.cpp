#include "cli_main.hpp"

#include "arguments.hpp"
#include "console_view.hpp"
#include "messages.hpp"
#include "recovery.hpp"
#include "report_file.hpp"
#include "report_writers.hpp"
#include "version.hpp"

namespace rekuper::cli {

namespace {

constexpr int exit_clean = 0;
constexpr int exit_failures = 1;
constexpr int exit_usage = 2;
constexpr int exit_interrupted = 130;  // as a shell reports a program ended by SIGINT

bool blank(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

void print(console_output& to, std::string_view text) { to.write(text); }

// Writes the report of the run as asked; 0 or an error code.
int write_report(const report_request& request, run_report report, file_system& files, console_output& out) {
  report.program = "rekuper-cli";
  report.version = package_version_text;
  if (!request.to_stdout()) return save_report(files, request.path, report);
  const int error =
      write_report_text(report, report_format::json, [&out](std::string_view piece) { return out.write(piece); });
  return error == 0 ? 0 : stream_write_fault(error);
}

}  // namespace

int cli_main(std::span<const std::string_view> args, file_system& files, const standard_streams& streams) {
  const arguments parsed = parse_arguments(args);
  console_output& out = *streams.out;
  console_output& err = *streams.err;

  switch (parsed.what) {
    case action::help:
      return out.write(help_text()) != 0 ? exit_failures : exit_clean;
    case action::version:
      return out.write(std::string("rekuper-cli ") + package_version_text + "\n") != 0 ? exit_failures : exit_clean;
    case action::usage_error:
      print(err, "rekuper-cli: " + parsed.problem + "\n");
      print(err, usage_line());
      print(err, "Mehr mit: rekuper-cli --help\n");
      return exit_usage;
    case action::run:
      break;
  }

  // A report on stdout takes stdout for itself; the log goes to stderr.
  // The progress line goes to stderr only where both are terminals: with
  // the log in a pipe (| tee) another process writes it to the screen,
  // and the two would mix.
  console_view::streams where;
  const bool log_on_err = parsed.report && parsed.report->to_stdout();
  where.log = log_on_err ? &err : &out;
  where.log_buffered = !(log_on_err ? streams.err_is_terminal : streams.out_is_terminal);
  const bool progress = !parsed.quiet && streams.out_is_terminal && streams.err_is_terminal;
  where.progress = progress ? &err : nullptr;
  where.log_shares_terminal = progress;
  where.columns = streams.columns;
  where.clear_line = streams.clear_line;
  where.stop_run = streams.stop;
  console_view view(parsed.inputs.front(), parsed.output, parsed.move ? transfer::move : transfer::copy, where);
  view.set_input_folders(parsed.inputs);
  view.set_options(parsed.options);
  recovery run(view, files);
  run.set_entries_kept(parsed.report.has_value());
  run.set_entries_packed(true);  // only for the report written at the end
  // A report file is there from the run's start (run_state running), and
  // rewritten at its end, however it ends.
  if (parsed.report && !parsed.report->to_stdout())
    run.set_report_begun([&](const run_report& begun) { write_report(*parsed.report, begun, files, out); });
  run.run();
  view.finish();

  bool blank_folder = blank(parsed.output);
  for (const std::string& input : parsed.inputs) blank_folder = blank_folder || blank(input);
  if (blank_folder) return exit_usage;
  // A log that lost its reader stopped the run: a failure, not an
  // interruption by the user.
  const bool interrupted = run.totals().abandoned && !view.log_lost();
  int status = interrupted ? exit_interrupted : run.totals().failures() || view.log_lost() ? exit_failures : exit_clean;
  if (view.log_error() != 0) {
    print(err, "rekuper-cli: Das Protokoll konnte nicht geschrieben werden: " + german_reason(view.log_error(), files) +
                   "\n");
    if (!interrupted) status = exit_failures;
  }
  if (parsed.report) {
    if (const int error = write_report(*parsed.report, run.take_report(), files, out); error != 0) {
      print(err, "rekuper-cli: Der Bericht konnte nicht geschrieben werden: " + german_reason(error, files) + "\n");
      if (!interrupted) status = exit_failures;
    }
  }
  return status;
}

}  // namespace rekuper::cli
