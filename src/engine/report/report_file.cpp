#include "report_file.hpp"

#include "messages.hpp"
#include "report_writers.hpp"

namespace rekuper {

int save_report(file_system& files, const std::string& path, const run_report& report) {
  const report_format format = report_format_for(path).value_or(report_format::csv);
  return files.write_whole_file_in_pieces(
      path, [&](const std::function<int(std::string_view)>& put) { return write_report_text(report, format, put); });
}

void save_last_report(const recovery& run, run_view& view, file_system& files, const std::string& path,
                      std::string_view program, std::string_view version) {
  run_report report = run.report();
  report.program = program;
  report.version = version;
  if (const int error = save_report(files, path, report); error != 0)
    view.append_log(" !!! Der Bericht konnte nicht gespeichert werden: " + german_reason(error, files));
}

}  // namespace rekuper
