#include "file_system.hpp"

#include <cerrno>
#include <cstring>

namespace rekuper {

int file_system::copy_examined(std::unique_ptr<open_file> examined, const std::string& source,
                               const std::string& target) {
  examined.reset();
  return copy_file(source, target);
}

int file_system::move_examined(std::unique_ptr<open_file> examined, const std::string& source,
                               const std::string& target) {
  examined.reset();
  return move_file(source, target);
}

std::string c_library_error_text(int error) {
  const char* text = std::strerror(error);
  return text != nullptr ? std::string(text) : "Fehler " + std::to_string(error);
}

std::string file_system::error_text(int error) const { return c_library_error_text(error); }

folder_listing_with_subfolders file_system::list_with_subfolders(const std::string& folder) {
  return {list_chk_entries(folder), {}};
}

folder_listing file_system::list_other_files(const std::string&) { return {{}, ENOSYS, {}}; }

std::optional<folder_id> file_system::identify_folder(const std::string&) { return std::nullopt; }

file_facts file_system::entry_facts(const std::string&) { return {}; }

folder_volume file_system::volume_of(folder_ref) { return {}; }

std::optional<std::int64_t> file_system::entry_size(folder_ref, const std::string&) { return std::nullopt; }

transfer_outcome file_system::copy_entry_range(open_file&, folder_ref, const std::string&, std::int64_t, std::int64_t,
                                               folder_ref, const std::string&, bool) {
  return {ENOTSUP};
}

transfer_outcome file_system::move_entry_cut(std::unique_ptr<open_file>&, folder_ref, const std::string&, folder_ref,
                                             const std::string&, std::int64_t) {
  return {error_not_in_place};
}

transfer_outcome file_system::copy_joined(std::span<const joined_stretch>, folder_ref, const std::string&, bool) {
  return {ENOTSUP};
}

transfer_outcome file_system::remove_entry(std::unique_ptr<open_file>, folder_ref, const std::string&) {
  return {ENOTSUP};
}

int file_system::remove_output(folder_ref, const std::string&) { return ENOTSUP; }

int file_system::make_folder(const std::string&) { return ENOSYS; }

int file_system::restore_leftover(folder_ref, const std::string&, std::string&) { return ENOSYS; }

int file_system::write_whole_file(const std::string&, std::string_view) { return ENOSYS; }

int file_system::write_whole_file_in_pieces(const std::string& path, const piece_maker& make) {
  std::string content;
  if (const int error = make([&content](std::string_view piece) {
        content += piece;
        return 0;
      });
      error != 0)
    return error;
  return write_whole_file(path, content);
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
