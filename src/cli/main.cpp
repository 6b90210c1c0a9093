// rekuper-cli [--move] INPUT OUTPUT: one run over INPUT, the log on stdout.

#include <clocale>
#include <cstdio>
#include <string_view>
#include <vector>

#include "arguments.hpp"
#include "console_view.hpp"
#include "messages.hpp"
#include "posix_file_system.hpp"
#include "recovery.hpp"

namespace {

constexpr int exit_clean = 0;
constexpr int exit_failures = 1;
constexpr int exit_usage = 2;

bool blank(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

void print(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const rekuper::cli::arguments parsed = rekuper::cli::parse_arguments(args);

  switch (parsed.what) {
    case rekuper::cli::action::help:
      print(stdout, rekuper::cli::help_text());
      return std::ferror(stdout) ? exit_failures : exit_clean;
    case rekuper::cli::action::version:
      print(stdout, "rekuper-cli " REKUPER_VERSION "\n");
      return std::ferror(stdout) ? exit_failures : exit_clean;
    case rekuper::cli::action::usage_error:
      print(stderr, "rekuper-cli: " + parsed.problem + "\n");
      print(stderr, rekuper::cli::usage_line());
      print(stderr, "Mehr mit: rekuper-cli --help\n");
      return exit_usage;
    case rekuper::cli::action::run:
      break;
  }

  rekuper::cli::console_view view(parsed.input, parsed.output, parsed.move ? 1 : 0,
                                  rekuper::cli::console_view::standard_streams());
  rekuper::posix_file_system files;
  rekuper::recovery run(view, files);
  run.Button2Click();
  view.finish();

  if (blank(parsed.input) || blank(parsed.output)) return exit_usage;
  if (view.log_error() != 0) {
    print(stderr, "rekuper-cli: Das Protokoll konnte nicht geschrieben werden: " +
                      rekuper::german_reason(view.log_error()) + "\n");
    return exit_failures;
  }
  return run.totals().failures() ? exit_failures : exit_clean;
}
