#include "win32_file_system.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <optional>

#include "long_path.hpp"
#include "unique_handle.hpp"
#include "wide_text.hpp"
#include "win32_errors.hpp"

namespace rekuper::win32 {

namespace {

// A file time (100 ns since 1601-01-01 UTC) as seconds since 1970-01-01 UTC.
std::int64_t unix_seconds(const FILETIME& time) {
  constexpr std::int64_t seconds_from_1601_to_1970 = 11644473600;
  const std::uint64_t ticks = std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000) - seconds_from_1601_to_1970;
}

// An examined file ends where it ended when it was opened.
class win32_open_file : public open_file {
 public:
  win32_open_file(file_handle handle, const file_system& owner, std::int64_t size_at_open)
      : handle_(std::move(handle)), owner_(owner), end_(size_at_open) {}

  HANDLE handle() const { return handle_.get(); }
  std::int64_t size_at_open() const { return end_; }

  file_facts facts() override {
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(handle_.get(), &information)) return {};
    return {static_cast<std::int64_t>(std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow),
            unix_seconds(information.ftLastWriteTime)};
  }

  // The change time from the file's basic information (FILETIME units).
  std::optional<file_stamp> stamp() override {
    BY_HANDLE_FILE_INFORMATION information;
    FILE_BASIC_INFO basic;
    if (!::GetFileInformationByHandle(handle_.get(), &information) ||
        !::GetFileInformationByHandleEx(handle_.get(), FileBasicInfo, &basic, sizeof basic))
      return std::nullopt;
    return file_stamp{
        information.dwVolumeSerialNumber, std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow,
        static_cast<std::int64_t>(std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow),
        basic.ChangeTime.QuadPart, 0};
  }

  io_result size() override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handle_.get(), &size)) return {-1, last_error()};
    return {std::min<std::int64_t>(size.QuadPart, end_), 0};
  }

  io_result seek(std::int64_t offset) override {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!::SetFilePointerEx(handle_.get(), distance, &position, FILE_BEGIN)) return {-1, last_error()};
    position_ = position.QuadPart;
    return {position.QuadPart, 0};
  }

  io_result read(std::span<std::uint8_t> buffer) override {
    if (owner_.abandon_requested()) return {-1, error_abandoned};
    const std::int64_t left = std::max<std::int64_t>(0, end_ - position_);
    if (static_cast<std::uint64_t>(left) < buffer.size()) buffer = buffer.first(static_cast<std::size_t>(left));
    std::size_t done = 0;
    while (done < buffer.size()) {
      const std::size_t want = std::min<std::size_t>(buffer.size() - done, std::numeric_limits<DWORD>::max() / 2);
      DWORD got = 0;
      if (!::ReadFile(handle_.get(), buffer.data() + done, static_cast<DWORD>(want), &got, nullptr))
        return {-1, last_error()};
      if (got == 0) break;  // the end of the file
      done += got;
    }
    position_ += static_cast<std::int64_t>(done);
    return {static_cast<std::int64_t>(done), 0};
  }

 private:
  file_handle handle_;
  const file_system& owner_;
  std::int64_t end_;
  std::int64_t position_ = 0;
};

// An error met while writing the output is the output's.
int output_error(int error) { return error == EIO ? error_write_failed : error; }

std::optional<file_identity> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return file_identity{info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The file a path names now (on a folder that ignores case, whatever its
// spelling), without opening it for anything.
std::optional<file_identity> identity_at(const std::wstring& path) {
  const file_handle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::nullopt;
  return identity_of(file.get());
}

// Whether copies to path go to a removable drive (a USB stick), whose
// copies are flushed one by one.
bool on_removable_drive(const std::wstring& path) {
  wchar_t root[MAX_PATH + 1];
  if (!::GetVolumePathNameW(path.c_str(), root, MAX_PATH)) return false;
  return ::GetDriveTypeW(root) == DRIVE_REMOVABLE;
}

// The folder part of a path: everything before its last separator, with the
// separator when it is the root of a drive ("C:\").
std::wstring folder_of(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return L".";
  if (cut == 0 || (cut == 2 && path[1] == L':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

std::wstring temporary_name(const std::wstring& folder) {
  static std::atomic<unsigned> counter{0};
  std::wstring name = folder;
  if (name.back() != L'\\' && name.back() != L'/') name += L'\\';
  name += L".rekuper-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount()) + L"-" +
          std::to_wstring(counter.fetch_add(1)) + L".tmp";
  return name;
}

void remove_file(const std::wstring& path) {
  // A copy of a read-only source is read-only itself.
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path.c_str());
}

// Windows replaces no read-only file: a read-only target loses the
// attribute for the rename that replaces it, and gets it back when the
// rename fails.
int replace_with(const std::wstring& temporary, const std::wstring& target, DWORD flags = MOVEFILE_REPLACE_EXISTING) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
                         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (read_only) {
    const DWORD writable = attributes & ~FILE_ATTRIBUTE_READONLY;
    ::SetFileAttributesW(target.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL);
  }
  if (::MoveFileExW(temporary.c_str(), target.c_str(), flags)) return 0;
  const int error = last_error();
  if (read_only) ::SetFileAttributesW(target.c_str(), attributes);
  return error;
}

// A path's folder and its last name, as the engine writes paths.
struct split_path {
  std::string folder;
  std::string name;
};

split_path split(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return {".", path};
  const bool root = cut == 0 || (cut == 2 && path[1] == ':');
  return {path.substr(0, root ? cut + 1 : cut), path.substr(cut + 1)};
}

// The spelling the folder gives the entry at path (on a folder that ignores
// case, whatever the spelling asked for); none when there is no entry.
std::optional<std::string> spelling_on_disk(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  const find_handle found(::FindFirstFileW(path.c_str(), &entry));
  if (!found.valid()) return std::nullopt;
  return to_utf8(entry.cFileName);
}

}  // namespace

// --- by folder number ---------------------------------------------------------

folder_listing win32_file_system::list_folder(folder_ref folder) {
  if (const int error = held_.enter(folder); error != 0) return {{}, error, {}};
  return list_chk_entries(folder_path(folder));
}

folder_listing_with_subfolders win32_file_system::list_folder_with_subfolders(folder_ref folder) {
  if (const int error = held_.enter(folder); error != 0) return {{{}, error, {}}, {}};
  return list_with_subfolders(folder_path(folder));
}

folder_listing win32_file_system::list_folder_other_files(folder_ref folder) {
  if (const int error = held_.enter(folder); error != 0) return {{}, error, {}};
  return list_other_files(folder_path(folder));
}

std::optional<folder_id> win32_file_system::identify(folder_ref folder) {
  if (held_.enter(folder) != 0) return std::nullopt;
  return identify_folder(folder_path(folder));
}

open_outcome win32_file_system::open_entry(folder_ref folder, const std::string& name) {
  if (const int error = held_.enter(folder); error != 0) return {nullptr, error};
  return open_for_reading(join_path(folder_path(folder), name));
}

file_facts win32_file_system::facts_of_entry(folder_ref folder, const std::string& name) {
  if (held_.enter(folder) != 0) return {};
  return entry_facts(join_path(folder_path(folder), name));
}

int win32_file_system::make_subfolder(folder_ref parent, const std::string& name) {
  if (const int error = held_.enter_anew(parent); error != 0) return output_error(error);
  const std::wstring wide = system_path(to_wide(join_path(folder_path(parent), name)), plain_new_folder_limit);
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return 0;
  const DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    // Only a folder of that name serves: a file, a junction or a symbolic
    // link there is not entered.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      return 0;
    return EEXIST;
  }
  return code == ERROR_SUCCESS ? error_write_failed : output_error(engine_error(code));
}

transfer_outcome win32_file_system::copy_entry(std::unique_ptr<open_file> examined, folder_ref from,
                                               const std::string& name, folder_ref to, const std::string& target) {
  if (const int error = held_.enter_anew(to); error != 0) return {output_error(error), {}};
  if (auto* file = dynamic_cast<win32_open_file*>(examined.get()))
    return {copy_from(file->handle(), 0, file->size_at_open(), to, target, false), {}};
  examined.reset();
  if (const int error = held_.enter(from); error != 0) return {error, {}};
  const file_handle in(::CreateFileW(system_path(to_wide(join_path(folder_path(from), name))).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.valid()) return {last_error(), {}};
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(in.get(), &size)) return {last_error(), {}};
  return {copy_from(in.get(), 0, size.QuadPart, to, target, false), {}};
}

transfer_outcome win32_file_system::move_entry(std::unique_ptr<open_file> examined, folder_ref from,
                                               const std::string& name, folder_ref to, const std::string& target) {
  examined.reset();  // the move holds the source open itself, shared with nobody
  if (const int error = held_.enter(from); error != 0) return {error, {}};
  if (const int error = held_.enter_anew(to); error != 0) return {output_error(error), {}};
  return {move_by_name(from, name, to, target), {}};
}

// --- by path ------------------------------------------------------------------

folder_listing win32_file_system::list_chk_entries(const std::string& folder) { return read_folder(folder, nullptr); }

folder_listing_with_subfolders win32_file_system::list_with_subfolders(const std::string& folder) {
  folder_listing_with_subfolders listed;
  listed.listing = read_folder(folder, &listed.subfolders);
  return listed;
}

folder_listing win32_file_system::list_other_files(const std::string& folder) {
  return read_folder(folder, nullptr, true);
}

// One enumeration of folder: the entries the run takes and, when asked
// for, the names of its subfolders (all entries are enumerated then, and
// when the run takes more than *.CHK); or, for other_files, the names of
// its files that are no entries (no folders, no reparse points). Junctions
// and symbolic links to folders are reparse points and not taken as folders.
folder_listing win32_file_system::read_folder(const std::string& folder, std::vector<std::string>* subfolders,
                                              bool other_files) {
  folder_listing listing;
  const std::wstring folder_path = to_wide(folder);
  std::wstring pattern = folder_path;
  if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/')) pattern += L'\\';
  pattern += subfolders != nullptr || other_files || entry_names_taken().fsck_rec ? L"*" : L"*.CHK";

  WIN32_FIND_DATAW entry;
  const find_handle search(::FindFirstFileW(system_path(pattern).c_str(), &entry));
  if (!search.valid()) {
    // What the folder itself is tells a failure from an empty folder: a
    // folder without a matching entry is empty, anything else cannot be
    // listed.
    const DWORD code = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(system_path(folder_path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) listing.error = last_error();
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) listing.error = ENOTDIR;
    else if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
      listing.error = code == ERROR_SUCCESS ? EIO : engine_error(code);
    return listing;
  }
  do {
    const std::wstring_view name(entry.cFileName);
    if (name == L"." || name == L"..") continue;
    if (subfolders != nullptr && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      subfolders->push_back(to_utf8(name));
    std::string utf8 = to_utf8(name);
    if (other_files) {
      constexpr DWORD not_a_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
      if (!takes_entry(utf8) && (entry.dwFileAttributes & not_a_file) == 0) listing.names.push_back(std::move(utf8));
      continue;
    }
    if (!takes_entry(utf8)) continue;  // matched through its short alias only, or not taken
    listing.names.push_back(std::move(utf8));
  } while (::FindNextFileW(search.get(), &entry));
  if (const DWORD code = ::GetLastError(); code != ERROR_NO_MORE_FILES) listing.error = engine_error(code);
  std::sort(listing.names.begin(), listing.names.end());
  if (subfolders != nullptr) std::sort(subfolders->begin(), subfolders->end());
  return listing;
}

open_outcome win32_file_system::open_for_reading(const std::string& path) {
  const std::wstring wide = system_path(to_wide(path));
  file_handle handle(
      ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    const DWORD code = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {nullptr, EISDIR};
    return {nullptr, code == ERROR_SUCCESS ? EIO : engine_error(code)};
  }
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) return {nullptr, error_not_regular};
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle.get(), &size)) return {nullptr, last_error()};
  return {std::make_unique<win32_open_file>(std::move(handle), *this, size.QuadPart), 0};
}

void win32_file_system::begin_run() {
  held_.clear();
  file_system::begin_run();
  written_.clear();
}

void win32_file_system::record_written(folder_ref to, const std::string& target, const file_identity& identity) {
  std::vector<std::string> names = places().names_below_top(to);
  names.push_back(target);
  written_.add(folder_path(places().top(to)), names, identity);
}

// Whether the existing target is a file that this run wrote: the same file,
// or a path this run wrote that the output folder takes for the target's
// (a name of it that differs only in case, which the folder spells as the
// run wrote it).
bool win32_file_system::written_this_run(folder_ref to, const std::string& target, const file_identity& existing) {
  if (written_.has(existing)) return true;
  std::vector<std::string> names = places().names_below_top(to);
  names.push_back(target);
  const std::optional<std::vector<std::string>> written = written_.written_as(folder_path(places().top(to)), names);
  if (!written) return false;
  std::string path = folder_path(places().top(to));
  for (std::size_t at = 0; at < names.size(); ++at) {
    path = join_path(path, names[at]);
    if (names[at] == (*written)[at]) continue;
    if (spelling_on_disk(system_path(to_wide(path))) != names[at]) return true;
  }
  return *written == names;
}

int win32_file_system::copy_from(HANDLE in, std::int64_t offset, std::int64_t size, folder_ref to_folder,
                                 const std::string& target, bool exclusive) {
  const handle_stretch whole[] = {{in, offset, size}};
  return copy_stretches(whole, to_folder, target, exclusive);
}

// Copies the stretches of open files one after another into a new hidden
// temporary file next to the target and gives it the target name:
// replacing a target from before the run, or (exclusive) never replacing
// anything; its times and attributes are those of the first. On failure or
// when the run is abandoned the temporary file is gone and the target is as
// it was.
int win32_file_system::copy_stretches(std::span<const handle_stretch> stretches, folder_ref to_folder,
                                      const std::string& target, bool exclusive) {
  const HANDLE in = stretches.front().in;
  const std::wstring to = system_path(to_wide(join_path(folder_path(to_folder), target)));
  const std::wstring folder = folder_of(to);
  std::wstring temporary;
  file_handle out;
  for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
    temporary = system_path(temporary_name(folder));
    out = file_handle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr));
    if (!out.valid() && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return output_error(last_error());
  }
  if (!out.valid()) return EEXIST;
  auto fail = [&](int error) {
    out.reset();
    remove_file(temporary);
    return error;
  };

  buffer_.resize(256 * 1024);
  for (const handle_stretch& stretch : stretches) {
    LARGE_INTEGER start;
    start.QuadPart = stretch.offset;
    if (!::SetFilePointerEx(stretch.in, start, nullptr, FILE_BEGIN)) return fail(last_error());
    std::int64_t copied = 0;
    while (copied < stretch.size) {
      if (abandon_requested()) return fail(error_abandoned);
      const auto want = static_cast<DWORD>(std::min<std::int64_t>(stretch.size - copied, buffer_.size()));
      DWORD got = 0;
      if (!::ReadFile(stretch.in, buffer_.data(), want, &got, nullptr)) return fail(last_error());
      if (got == 0) break;  // shorter now than when it was examined
      DWORD put = 0;
      if (!::WriteFile(out.get(), buffer_.data(), got, &put, nullptr) || put != got)
        return fail(output_error(put != got && ::GetLastError() == ERROR_SUCCESS ? ENOSPC : last_error()));
      copied += got;
    }
    // A joined file is all of its stretches or nothing.
    if (stretches.size() > 1 && copied < stretch.size)
      return fail(exclusive ? error_source_changed : error_copy_source_changed);
  }
  FILETIME created, accessed, written;
  if (::GetFileTime(in, &created, &accessed, &written)) ::SetFileTime(out.get(), nullptr, &accessed, &written);
  // A stick may be pulled once the log says the run is done.
  if (exclusive || on_removable_drive(to))
    if (!::FlushFileBuffers(out.get())) return fail(output_error(last_error()));
  const std::optional<file_identity> made = identity_of(out.get());
  out.reset();
  // The copy keeps the source's read-only attribute, as the Linux build
  // keeps its mode.
  BY_HANDLE_FILE_INFORMATION source;
  const bool read_only =
      ::GetFileInformationByHandle(in, &source) && (source.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  ::SetFileAttributesW(temporary.c_str(), read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);

  if (!exclusive) {
    // The folder may not tell case: the target's name may lead to a file
    // that this run wrote under another spelling.
    if (const std::optional<file_identity> existing = identity_at(to);
        existing && written_this_run(to_folder, target, *existing))
      return fail(error_written_this_run);
  }
  if (const int error = exclusive ? (::MoveFileExW(temporary.c_str(), to.c_str(), 0) ? 0 : last_error())
                                  : replace_with(temporary, to);
      error != 0)
    return fail(output_error(error));
  if (made) record_written(to_folder, target, *made);
  return 0;
}

int win32_file_system::copy_file(const std::string& source, const std::string& target) {
  const split_path from = split(source), to = split(target);
  return copy_entry(nullptr, folder_at(from.folder), from.name, folder_at(to.folder), to.name).error;
}

int win32_file_system::copy_examined(std::unique_ptr<open_file> examined, const std::string& source,
                                     const std::string& target) {
  const split_path from = split(source), to = split(target);
  return copy_entry(std::move(examined), folder_at(from.folder), from.name, folder_at(to.folder), to.name).error;
}

std::string win32_file_system::error_text(int error) const { return win32::error_text(error); }

int win32_file_system::move_file(const std::string& source, const std::string& target) {
  const split_path from = split(source), to = split(target);
  return move_entry(nullptr, folder_at(from.folder), from.name, folder_at(to.folder), to.name).error;
}

int win32_file_system::move_by_name(folder_ref from_folder, const std::string& name, folder_ref to_folder,
                                    const std::string& target) {
  const std::wstring from = system_path(to_wide(join_path(folder_path(from_folder), name)));
  const std::wstring to = system_path(to_wide(join_path(folder_path(to_folder), target)));
  // A rename on one volume: never replaces.
  if (::MoveFileExW(from.c_str(), to.c_str(), 0)) {
    if (const std::optional<file_identity> moved = identity_at(to)) record_written(to_folder, target, *moved);
    return 0;
  }
  if (::GetLastError() != ERROR_NOT_SAME_DEVICE) return output_error(last_error());

  // To another volume: the source is held open, shared with nobody, so that
  // nothing can change or replace it while it is copied; the flushed copy
  // gets the target name (never replacing), and only then the source is
  // deleted, through that very handle.
  const file_handle in(
      ::CreateFileW(from.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.valid()) return last_error();
  if (identity_at(to)) return EEXIST;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(in.get(), &size)) return last_error();
  if (const int error = copy_from(in.get(), 0, size.QuadPart, to_folder, target, true); error != 0) return error;
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!::SetFileInformationByHandle(in.get(), FileDispositionInfo, &remove, sizeof remove)) {
    const int error = last_error();
    remove_file(to);  // the source stays, and no second copy
    return error;
  }
  return 0;
}

// --- whole files ------------------------------------------------------------

transfer_outcome win32_file_system::copy_entry_range(open_file& examined, folder_ref from, const std::string& name,
                                                     std::int64_t offset, std::int64_t length, folder_ref to,
                                                     const std::string& target, bool replace) {
  auto* file = dynamic_cast<win32_open_file*>(&examined);
  if (file == nullptr) return file_system::copy_entry_range(examined, from, name, offset, length, to, target, replace);
  if (offset < 0 || length < 0 || offset > file->size_at_open() || length > file->size_at_open() - offset)
    return {EINVAL};
  if (const int error = held_.enter_anew(to); error != 0) return {output_error(error)};
  return {copy_from(file->handle(), offset, length, to, target, !replace)};
}

int win32_file_system::remove_output(folder_ref to, const std::string& target) {
  if (const int error = held_.enter(to); error != 0) return error;
  const std::wstring path = system_path(to_wide(join_path(folder_path(to), target)));
  // Opened shared with nobody, and deleted through that handle only when it
  // is the file this run wrote.
  const file_handle out(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!out.valid()) return last_error();
  const std::optional<file_identity> identity = identity_of(out.get());
  if (!identity || !written_.has(*identity)) return EEXIST;
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a copy of a read-only source is read-only
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!::SetFileInformationByHandle(out.get(), FileDispositionInfo, &remove, sizeof remove)) return last_error();
  return 0;
}

transfer_outcome win32_file_system::copy_joined(std::span<const joined_stretch> stretches, folder_ref to,
                                                const std::string& target, bool replace) {
  std::vector<handle_stretch> handles;
  for (const joined_stretch& stretch : stretches) {
    auto* file = dynamic_cast<win32_open_file*>(stretch.file);
    if (file == nullptr) return file_system::copy_joined(stretches, to, target, replace);
    if (stretch.offset < 0 || stretch.length < 0 || stretch.offset > file->size_at_open() ||
        stretch.length > file->size_at_open() - stretch.offset)
      return {EINVAL};
    handles.push_back({file->handle(), stretch.offset, stretch.length});
  }
  if (handles.empty()) return {EINVAL};
  if (const int error = held_.enter_anew(to); error != 0) return {output_error(error)};
  return {copy_stretches(handles, to, target, !replace)};
}

transfer_outcome win32_file_system::move_entry_cut(std::unique_ptr<open_file>& examined, folder_ref from_folder,
                                                   const std::string& name, folder_ref to_folder,
                                                   const std::string& target, std::int64_t length) {
  auto* file = dynamic_cast<win32_open_file*>(examined.get());
  if (file == nullptr || length < 0) return {error_not_in_place};
  if (const int error = held_.enter(from_folder); error != 0) return {error};
  if (const int error = held_.enter_anew(to_folder); error != 0) return {output_error(error)};
  const std::wstring from = system_path(to_wide(join_path(folder_path(from_folder), name)));
  const std::wstring to = system_path(to_wide(join_path(folder_path(to_folder), target)));
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(file->handle(), &information)) return {last_error()};
  const std::optional<file_identity> place = identity_at(folder_of(to));
  const DWORD attributes = ::GetFileAttributesW(from.c_str());
  if (information.nNumberOfLinks != 1 || !place || place->device != information.dwVolumeSerialNumber ||
      attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return {error_not_in_place};
  const std::optional<file_identity> moved = identity_of(file->handle());
  FILETIME created, accessed, written;
  if (!moved || !::GetFileTime(file->handle(), &created, &accessed, &written)) return {last_error()};

  // The file is held by nobody else; it is let go for the rename, and the
  // file under its new name is cut only when it is still the one moved.
  examined.reset();
  if (!::MoveFileExW(from.c_str(), to.c_str(), 0)) return {output_error(last_error())};
  record_written(to_folder, target, *moved);
  const auto back = [&](int error) {
    ::MoveFileExW(to.c_str(), from.c_str(), 0);
    return transfer_outcome{error};
  };
  file_handle out(::CreateFileW(to.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!out.valid()) return back(output_error(last_error()));
  if (identity_of(out.get()) != moved) return {error_source_changed};  // not ours: untouched
  LARGE_INTEGER end;
  end.QuadPart = length;
  if (!::SetFilePointerEx(out.get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(out.get())) {
    const int error = output_error(last_error());
    out.reset();
    return back(error);
  }
  ::SetFileTime(out.get(), nullptr, &accessed, &written);
  return {};
}

transfer_outcome win32_file_system::remove_entry(std::unique_ptr<open_file> examined, folder_ref from,
                                                 const std::string& name) {
  auto* file = dynamic_cast<win32_open_file*>(examined.get());
  if (file == nullptr) return file_system::remove_entry(std::move(examined), from, name);
  if (const int error = held_.enter(from); error != 0) return {error};
  BY_HANDLE_FILE_INFORMATION before;
  if (!::GetFileInformationByHandle(file->handle(), &before)) return {last_error()};
  // The examined handle may not delete: the file is let go and opened
  // again, shared with nobody, and deleted through that handle only when it
  // is the same file, of the same size and time.
  examined.reset();
  const file_handle in(::CreateFileW(system_path(to_wide(join_path(folder_path(from), name))).c_str(),
                                     GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
  if (!in.valid()) return {::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : last_error()};
  BY_HANDLE_FILE_INFORMATION now;
  if (!::GetFileInformationByHandle(in.get(), &now)) return {last_error()};
  if (now.dwVolumeSerialNumber != before.dwVolumeSerialNumber || now.nFileIndexHigh != before.nFileIndexHigh ||
      now.nFileIndexLow != before.nFileIndexLow || now.nFileSizeHigh != before.nFileSizeHigh ||
      now.nFileSizeLow != before.nFileSizeLow || ::CompareFileTime(&now.ftLastWriteTime, &before.ftLastWriteTime) != 0)
    return {error_source_changed};
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!::SetFileInformationByHandle(in.get(), FileDispositionInfo, &remove, sizeof remove)) return {last_error()};
  return {};
}

std::optional<folder_id> win32_file_system::identify_folder(const std::string& path) {
  const std::wstring wide = system_path(to_wide(path));
  const file_handle folder(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(folder.get(), &information)) return std::nullopt;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
  return folder_id{information.dwVolumeSerialNumber,
                   std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
}

file_facts win32_file_system::entry_facts(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(system_path(to_wide(path)).c_str(), GetFileExInfoStandard, &data)) return {};
  file_facts facts;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    facts.size = static_cast<std::int64_t>(std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow);
  facts.modified = unix_seconds(data.ftLastWriteTime);
  return facts;
}

int win32_file_system::make_folder(const std::string& path) {
  const std::wstring wide = system_path(to_wide(path), plain_new_folder_limit);
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return 0;
  const DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  }
  return code == ERROR_SUCCESS ? error_write_failed : output_error(engine_error(code));
}

int win32_file_system::write_whole_file(const std::string& path, std::string_view content) {
  const std::wstring target = system_path(to_wide(path));
  const std::wstring folder = folder_of(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring temporary = system_path(temporary_name(folder));
    file_handle out(
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return code == ERROR_SUCCESS ? error_write_failed : output_error(engine_error(code));
    }
    int error = 0;
    for (std::size_t done = 0; error == 0 && done < content.size();) {
      const std::size_t want = std::min<std::size_t>(content.size() - done, std::size_t{1} << 30);
      DWORD put = 0;
      if (!::WriteFile(out.get(), content.data() + done, static_cast<DWORD>(want), &put, nullptr)) error = last_error();
      else if (put == 0) error = ENOSPC;
      done += put;
    }
    if (error == 0 && !::FlushFileBuffers(out.get())) error = last_error();
    out.reset();
    if (error == 0) error = replace_with(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (error != 0) remove_file(temporary);
    return output_error(error);  // every step writes the report
  }
  return EEXIST;
}

std::string win32_file_system::full_path(const std::string& path) {
  const std::wstring wide = to_wide(path);
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return to_utf8(full);
}

}  // namespace rekuper::win32
