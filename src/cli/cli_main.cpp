#include "cli_main.hpp"

#include <cstdio>

#include "arguments.hpp"
#include "messages.hpp"
#include "recovery.hpp"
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

void print(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace

int cli_main(std::span<const std::string_view> args, file_system& files, console_view::streams where) {
  const arguments parsed = parse_arguments(args);

  switch (parsed.what) {
    case action::help:
      print(stdout, help_text());
      return std::ferror(stdout) ? exit_failures : exit_clean;
    case action::version:
      print(stdout, std::string("rekuper-cli ") + version_text + "\n");
      return std::ferror(stdout) ? exit_failures : exit_clean;
    case action::usage_error:
      print(stderr, "rekuper-cli: " + parsed.problem + "\n");
      print(stderr, usage_line());
      print(stderr, "Mehr mit: rekuper-cli --help\n");
      return exit_usage;
    case action::run:
      break;
  }

  console_view view(parsed.input, parsed.output, parsed.move ? transfer::move : transfer::copy, where);
  view.set_options(parsed.options);
  recovery run(view, files);
  run.run();
  view.finish();
  if (run.totals().abandoned) return exit_interrupted;

  if (blank(parsed.input) || blank(parsed.output)) return exit_usage;
  if (view.log_error() != 0) {
    print(stderr, "rekuper-cli: Das Protokoll konnte nicht geschrieben werden: " +
                      german_reason(view.log_error(), files) + "\n");
    return exit_failures;
  }
  return run.totals().failures() ? exit_failures : exit_clean;
}

}  // namespace rekuper::cli
