// The program: the main window first (closing it ends the program), the
// info window hidden, then the event loop.

#include <QApplication>
#include <cerrno>

#include "info.hpp"
#include "main_window.hpp"
#include "start_up.hpp"

#if __has_include("posix_file_system.hpp")
#include "posix_file_system.hpp"
#else
// Until the disk access lands: a file system that lists no entries.
namespace rekuper {
class posix_file_system : public file_system {
 public:
  std::vector<std::string> list_chk_entries(const std::string&) override { return {}; }
  open_outcome open_for_reading(const std::string&) override { return {nullptr, ENOSYS}; }
  int copy_file(const std::string&, const std::string&) override { return ENOSYS; }
  int move_file(const std::string&, const std::string&) override { return ENOSYS; }
};
}  // namespace rekuper
#endif

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  rekuper::prepare_application(application);

  rekuper::posix_file_system files;
  TfrmMain frmMain(files);
  TfrmInfo frmInfo(&frmMain);
  frmMain.set_info_window(&frmInfo);

  frmMain.show();
  return QApplication::exec();
}
