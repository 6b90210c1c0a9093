#include "file_system.hpp"

namespace rekuper {

int file_system::copy_examined(std::unique_ptr<open_file> examined, const std::string& source,
                               const std::string& target) {
  examined.reset();
  return copy_file(source, target);
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  const bool ends_in_separator =
      !path.empty() && (path.back() == path_separator || (path_separator == '\\' && path.back() == '/'));
  if (!ends_in_separator) path += path_separator;
  path += name;
  return path;
}

}  // namespace rekuper
