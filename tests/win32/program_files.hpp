#pragma once
// The two programs that the tests read as Windows reads them, with the
// names their version blocks must give.

#include <ostream>
#include <string>

#include "build_tree_path.hpp"

namespace rekuper::testing {

struct program_file {
  const char* path;  // in the build tree
  const wchar_t* file_name;
  const wchar_t* internal_name;
  bool window_program;

  std::wstring windows_path() const { return testing::windows_path(path); }
};

inline void PrintTo(const program_file& program, std::ostream* out) { *out << win32::to_utf8(program.file_name); }

inline constexpr program_file program_files[] = {
    {REKUPER_EXE, L"rekuper.exe", L"rekuper", true},
    {REKUPER_CLI, L"rekuper-cli.exe", L"rekuper-cli", false},
};

}  // namespace rekuper::testing
