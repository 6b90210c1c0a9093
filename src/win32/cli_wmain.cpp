// rekuper-cli.exe [--move] INPUT OUTPUT: the Windows console start of
// rekuper-cli. The arguments come as UTF-16 and go on as UTF-8; the log is
// written as UTF-8 with the same bytes as on Linux, and a console is
// switched to the UTF-8 code page for the run (and back afterwards).
// Ctrl+C, Ctrl+Break and closing the console abandon the run cleanly.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli_main.hpp"
#include "interrupt.hpp"
#include "wide_text.hpp"
#include "win32_file_system.hpp"

namespace {

class utf8_console {
 public:
  utf8_console() : old_(::GetConsoleOutputCP()) {
    if (old_ != 0) ::SetConsoleOutputCP(CP_UTF8);
  }
  ~utf8_console() {
    if (old_ != 0) ::SetConsoleOutputCP(old_);
  }
  utf8_console(const utf8_console&) = delete;
  utf8_console& operator=(const utf8_console&) = delete;

 private:
  UINT old_;  // 0 without a console
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::setlocale(LC_ALL, "");
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const utf8_console console;

  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) texts.push_back(rekuper::win32::to_utf8(argv[i]));
  const std::vector<std::string_view> args(texts.begin(), texts.end());
  rekuper::cli::install_interrupt_handlers();
  rekuper::win32::win32_file_system files;
  files.set_abandon_flag(&rekuper::cli::interrupt_flag());
  const int status = rekuper::cli::cli_main(args, files, rekuper::cli::console_view::standard_streams());
  rekuper::cli::interrupted_run_ended();
  return status;
}
