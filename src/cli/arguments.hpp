#pragma once
// The command line of rekuper-cli: [--move] [--extended] INPUT OUTPUT, --help,
// --version.

#include <span>
#include <string>
#include <string_view>

#include "run_options.hpp"

namespace rekuper::cli {

enum class action { run, help, version, usage_error };

struct arguments {
  action what = action::usage_error;
  bool move = false;
  run_options options;  // --extended
  std::string input;
  std::string output;
  std::string problem;  // for a usage error: what is wrong, in German
};

// args without the program name.
arguments parse_arguments(std::span<const std::string_view> args);

// The German texts of --help and of a usage error.
std::string_view help_text();
std::string_view usage_line();

}  // namespace rekuper::cli
