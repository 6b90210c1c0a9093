// The streams of rekuper-cli on a POSIX terminal.

#include <sys/ioctl.h>
#include <unistd.h>

#include "console_view.hpp"

namespace rekuper::cli {

console_view::streams console_view::standard_streams() {
  streams where;
  if (::isatty(STDERR_FILENO) != 1) {
    where.progress = nullptr;
    return where;
  }
  where.log_shares_terminal = ::isatty(STDOUT_FILENO) == 1;
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) where.columns = size.ws_col;
  return where;
}

}  // namespace rekuper::cli
