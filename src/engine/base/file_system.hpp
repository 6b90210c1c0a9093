#pragma once
// What a run needs of the disk. The Linux implementation is in src/linux_fs,
// the Windows one in src/win32; tests hand in fakes for faults and huge files.

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry_names.hpp"
#include "folder_places.hpp"

namespace rekuper {

// The native separator of folder and name: '\\' on Windows, else '/'.
#if defined(_WIN32)
inline constexpr char path_separator = '\\';
#else
inline constexpr char path_separator = '/';
#endif

// Joins a folder text and an entry name with exactly one separator (on
// Windows a folder text that ends in '/' has one too).
std::string join_path(std::string_view folder, std::string_view name);

// Error codes are errno values, 0 for success, plus the codes below.
inline constexpr int error_not_regular = 0x10001;          // neither folder nor regular file
inline constexpr int error_write_failed = 0x10002;         // an I/O error of the output (EIO stands for the input's)
inline constexpr int error_source_changed = 0x10003;       // a moved file changed while it was copied
inline constexpr int error_written_this_run = 0x10004;     // a copy would replace what this run wrote
inline constexpr int error_abandoned = 0x10005;            // the run was asked to stop
inline constexpr int error_copy_source_changed = 0x10006;  // a copied file changed while it was copied
inline constexpr int error_output_missing = 0x10007;       // the output folder does not exist
inline constexpr int error_not_in_place = 0x10008;         // a cut in place cannot be made here: copy instead

struct io_result {
  std::int64_t value = 0;  // bytes read, new position or size
  int error = 0;
  bool ok() const { return error == 0; }
};

// What a report tells of an entry beside its content.
struct file_facts {
  std::optional<std::int64_t> size;      // bytes, for a regular file
  std::optional<std::int64_t> modified;  // seconds since 1970-01-01 UTC
};

// What tells a file from any other, and from itself once written to: its
// identity (device and file number, or volume and file index), its size
// and its change time, as they were when it was opened.
struct file_stamp {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  std::int64_t size = 0;
  std::int64_t changed_seconds = 0;
  std::int64_t changed_fraction = 0;  // below the second, in the file system's own unit
  friend bool operator==(const file_stamp&, const file_stamp&) = default;
};

// Takes the bytes of a file in their order, as a copy of it reads them.
class byte_sink {
 public:
  virtual ~byte_sink() = default;
  virtual void take(std::span<const std::uint8_t> bytes) = 0;
};

// A file opened for examination. Closing is destruction.
class open_file {
 public:
  virtual ~open_file() = default;
  virtual io_result size() = 0;
  virtual io_result seek(std::int64_t offset) = 0;  // from the start
  // Reads up to buffer.size() bytes at the current position; fewer only at
  // the end of the file (implementations retry short reads and EINTR).
  virtual io_result read(std::span<std::uint8_t> buffer) = 0;
  // Size and modification time as they were when the file was opened (by
  // default unknown).
  virtual file_facts facts() { return {}; }
  // Its stamp as it was when it was opened; none where the file system
  // cannot tell (by default).
  virtual std::optional<file_stamp> stamp() { return std::nullopt; }
  // Holes of a sparse file, which read as zero bytes without being stored:
  // where the data at or after offset begins (the file's end when only a
  // hole follows), and where the hole at or after offset begins (the
  // file's end when none does). Either may move the position. By default a
  // file has no holes: next_data is offset itself, next_hole the size.
  virtual io_result next_data(std::int64_t offset) { return {offset, 0}; }
  virtual io_result next_hole(std::int64_t) { return size(); }

  // Whether a copy or move of this file by its file system hands every byte
  // it transfers to a sink set here (by default not): a move that only
  // renames it hands the file's bytes as they are. The sink has all of them
  // when the transfer succeeds.
  virtual bool shows_transferred_bytes() const { return false; }
  void show_transferred_bytes_to(byte_sink* sink) { sink_ = sink; }
  byte_sink* transferred_bytes_sink() const { return sink_; }

 private:
  byte_sink* sink_ = nullptr;
};

// The *.CHK entries of one folder as one reading of it found them, and the
// error that stopped that reading (0 when the whole folder was read). The
// names read before an error are kept.
struct folder_listing {
  std::vector<std::string> names;
  int error = 0;
  // Sources that a run killed while it removed them left under a hidden
  // name of its own (file_system::restore_leftover), whatever their names.
  std::vector<std::string> leftovers;
};

// A folder's *.CHK entries as list_chk_entries gives them, and the names of
// its subfolders: folders of any name (those named like *.CHK too), not
// symbolic links to folders; sorted bytewise.
struct folder_listing_with_subfolders {
  folder_listing listing;
  std::vector<std::string> subfolders;
};

// What tells one folder from another, however it is named: device and
// file number, or on Windows volume and file index.
struct folder_id {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  friend bool operator==(const folder_id&, const folder_id&) = default;
};

// What the volume of a folder tells of the lost-cluster files that a disk
// check saved on it: on FAT and exFAT their sizes are whole clusters, on
// NTFS they are exact.
enum class volume_format { unknown, fat, ntfs };
struct folder_volume {
  volume_format format = volume_format::unknown;
  std::uint64_t cluster_size = 0;  // fat: the volume's bytes per cluster
};

// One stretch of a joined file: bytes [offset, offset + length) of the
// file that `file` has open, the entry name of `from`.
struct joined_stretch {
  open_file* file = nullptr;
  folder_ref from = 0;
  std::string name;
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

struct open_outcome {
  std::unique_ptr<open_file> file;  // set on success
  int error = 0;                    // EISDIR for a folder
};

// How a copy or a move ended: 0 or an error code, where a source that
// could not be given back its name stays (a hidden name in its folder), and
// what a killed run had left beside the target and was removed first.
struct transfer_outcome {
  transfer_outcome(int error_code = 0, std::string kept_as = {}, std::vector<std::string> cleared = {})
      : error(error_code), source_kept_as(std::move(kept_as)), leftovers_removed(std::move(cleared)) {}
  int error;
  std::string source_kept_as;
  std::vector<std::string> leftovers_removed;
};

class file_system {
 public:
  virtual ~file_system() = default;

  // Names of the entries of folder that the run takes (is_entry_name with
  // the run's entry_names: those ending in ".chk" in any letter case, by
  // default), whatever kind of entry they are, sorted bytewise; "." and ".."
  // never. A folder that cannot be listed (missing, not a folder, not to be
  // read) gives no names and its error; a listing that fails part-way keeps
  // what it read and gives the error too. An existing empty folder is no
  // failure.
  virtual folder_listing list_chk_entries(const std::string& folder) = 0;

  // Opens path read-only for examination without ever blocking; only a
  // regular file (after following symlinks) opens.
  virtual open_outcome open_for_reading(const std::string& path) = 0;

  // Copies source to target, replacing target atomically; on failure no
  // partial file is left and an existing target is untouched. Returns 0 or
  // an error code.
  virtual int copy_file(const std::string& source, const std::string& target) = 0;

  // Copies as copy_file does the file that `examined` has open (opened from
  // source), and closes it. A file system that can copies from the open
  // file itself, so that the copy is of the very file examined; by default
  // it is closed first and source is copied by its name.
  virtual int copy_examined(std::unique_ptr<open_file> examined, const std::string& source, const std::string& target);

  // Moves source to target, never replacing an existing target; on failure
  // the source stays and no partial target is left. Returns 0 or an error code.
  virtual int move_file(const std::string& source, const std::string& target) = 0;

  // Moves as move_file does the file that `examined` has open (opened from
  // source). A file system that can copies a move across file systems from
  // the open file, and removes the source only while its path still names
  // that file, unchanged since it was opened; by default the file is closed
  // first and source is moved by its name.
  virtual int move_examined(std::unique_ptr<open_file> examined, const std::string& source, const std::string& target);

  // Gives a source that an earlier run left under the hidden name `hidden`
  // in folder (folder_listing::leftovers) its name back, never replacing.
  // 0, or an error code: EBUSY while the run that left it is still going.
  virtual int restore_leftover(folder_ref folder, const std::string& hidden, std::string& name);

  // A run begins: what earlier runs wrote is no longer this run's, and the
  // folder numbers of the last run are forgotten. An override calls this.
  virtual void begin_run() { places_.clear(); }
  // A run has ended: the folders it held open are let go (the numbers stay
  // valid until the next run begins).
  virtual void end_run() {}

  // --- the folders of a run, by number (folder_places.hpp) ---------------
  // A run names its folders through these: a folder text as it stands, a
  // folder below one by its name. A file system that can holds the folders
  // it enters open and enters the ones below from them, so that no
  // symbolic link swapped in for a folder of the run leads anywhere else;
  // by default every call goes by the folder's path.
  folder_ref folder_at(const std::string& text) { return places_.at_text(text); }
  folder_ref folder_below(folder_ref parent, std::string_view name) { return places_.below(parent, name); }
  const std::string& folder_path(folder_ref folder) const { return places_.path(folder); }

  virtual folder_listing list_folder(folder_ref folder) { return list_chk_entries(folder_path(folder)); }
  virtual folder_listing list_folder_other_files(folder_ref folder) { return list_other_files(folder_path(folder)); }
  virtual folder_listing_with_subfolders list_folder_with_subfolders(folder_ref folder) {
    return list_with_subfolders(folder_path(folder));
  }
  virtual std::optional<folder_id> identify(folder_ref folder) { return identify_folder(folder_path(folder)); }
  virtual open_outcome open_entry(folder_ref folder, const std::string& name) {
    return open_for_reading(join_path(folder_path(folder), name));
  }
  virtual file_facts facts_of_entry(folder_ref folder, const std::string& name) {
    return entry_facts(join_path(folder_path(folder), name));
  }
  // A look at the folder as it stands now: 0 when it is a folder, else why
  // not (ENOENT: there is none). By default through identify.
  virtual int look_at_folder(folder_ref folder) { return identify(folder) ? 0 : ENOENT; }
  // The volume the folder lies on: FAT or exFAT with its cluster size,
  // NTFS, or unknown (any other, one seen through FUSE, one that cannot be
  // asked); unknown by default.
  virtual folder_volume volume_of(folder_ref folder);
  // The size of the regular file that the entry name of folder leads to
  // (symbolic links followed); none for anything else, or where it cannot
  // be found out (by default).
  virtual std::optional<std::int64_t> entry_size(folder_ref folder, const std::string& name);
  // Makes the folder name in parent, as make_folder does.
  virtual int make_subfolder(folder_ref parent, const std::string& name) {
    return make_folder(join_path(folder_path(parent), name));
  }
  // copy_examined and move_examined of the entry name of `from` to the name
  // target of `to`.
  virtual transfer_outcome copy_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name,
                                      folder_ref to, const std::string& target) {
    return {copy_examined(std::move(examined), join_path(folder_path(from), name), join_path(folder_path(to), target)),
            {}};
  }
  virtual transfer_outcome move_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name,
                                      folder_ref to, const std::string& target) {
    return {move_examined(std::move(examined), join_path(folder_path(from), name), join_path(folder_path(to), target)),
            {}};
  }

  // --- whole files: outputs that are stretches of the examined file -------
  // Copies bytes [offset, offset + length) of the file that `examined` has
  // open (the entry name of `from`) to the name target of `to`, all or
  // nothing, and leaves it open: with `replace` as copy_entry copies (a
  // target from before the run is replaced, never one this run wrote),
  // else as a move's copy, flushed and never replacing. Not offered by
  // default (ENOTSUP).
  virtual transfer_outcome copy_entry_range(open_file& examined, folder_ref from, const std::string& name,
                                            std::int64_t offset, std::int64_t length, folder_ref to,
                                            const std::string& target, bool replace);
  // Moves the examined entry as move_entry does and then cuts it to
  // `length` bytes, its times kept, where that can be done in place: source
  // and target on one file system, the file with one link and not reached
  // through a symbolic link. Otherwise nothing is done, `examined` stays
  // open and the answer is error_not_in_place. A kill between the move and
  // the cut leaves the whole file under the target name; a cut that fails
  // gives the file its old name back where it can. Not offered by default.
  virtual transfer_outcome move_entry_cut(std::unique_ptr<open_file>& examined, folder_ref from,
                                          const std::string& name, folder_ref to, const std::string& target,
                                          std::int64_t length);
  // Writes the stretches one after another as the new file target of `to`,
  // all or nothing, and leaves their files open: with `replace` as
  // copy_entry_range copies, else as a move's copy. A source written to
  // while it is copied fails the copy, as in copy_entry_range. Not offered
  // by default (ENOTSUP).
  virtual transfer_outcome copy_joined(std::span<const joined_stretch> stretches, folder_ref to,
                                       const std::string& target, bool replace);
  // Removes the entry name of `from`, the source whose outputs were all
  // copied, by the one removal procedure of every "copy, then remove the
  // source": only while its name still leads to the file examined,
  // unchanged since then; else it stays (under a hidden name, where it
  // could not be given its own back). Not offered by default (ENOTSUP).
  virtual transfer_outcome remove_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name);
  // Removes the output target of `to` that this run wrote (the outputs of
  // one chain go together: those written before one that failed go), only
  // while the name still leads to the file written. 0 or an error code;
  // not offered by default (ENOTSUP).
  virtual int remove_output(folder_ref to, const std::string& target);

  // The names that the listings of the run take as entries, from the start
  // of a run on.
  void set_entry_names(const entry_names& names) { entry_names_ = names; }
  bool takes_entry(std::string_view name) const { return is_entry_name(name, entry_names_); }
  const entry_names& entry_names_taken() const { return entry_names_; }

  // Writes out to its disk what this run copied or moved, before the run
  // tells the user it is done. Returns 0 or an error code.
  virtual int flush_output() { return 0; }

  // The system's own text for an error code that has no short German reason
  // (german_reason); by default the C library's.
  virtual std::string error_text(int error) const;

  // A request to abandon the run: set from a signal or console handler, so
  // only ever stored to. Reads and copies poll it per block and then fail
  // with error_abandoned; the run polls it between entries.
  void set_abandon_flag(const std::atomic<bool>* flag) { abandon_ = flag; }
  bool abandon_requested() const { return abandon_ != nullptr && abandon_->load(std::memory_order_relaxed); }
  // The listing of folder with its subfolders, in one reading of it; by
  // default list_chk_entries and no subfolders.
  virtual folder_listing_with_subfolders list_with_subfolders(const std::string& folder);

  // The regular files of folder that the run does not take as entries
  // (takes_entry), sorted bytewise: the files of a lost folder, which keep
  // their names. Symbolic links are not followed and not named. A folder
  // that cannot be read gives its error, as list_chk_entries does; by
  // default nothing is named (ENOSYS).
  virtual folder_listing list_other_files(const std::string& folder);

  // The identity of the folder at path (symbolic links followed); none when
  // it cannot be found out.
  virtual std::optional<folder_id> identify_folder(const std::string& path);

  // Size and modification time of the entry at path itself (a symbolic link
  // not followed); unknown by default.
  virtual file_facts entry_facts(const std::string& path);

  // Makes the folder path, whose parent must exist. 0 when it was made or a
  // folder of that name is there already, else an error code.
  virtual int make_folder(const std::string& path);

  // Writes content to a new file next to path and gives it the name path
  // once complete, replacing a file of that name: a failure leaves no
  // partial file and an old file as it was.
  virtual int write_whole_file(const std::string& path, std::string_view content);
  // The same for content made piece by piece: make hands every piece, in
  // order, to the function it is given (which returns 0 or an error) and
  // returns 0 or the first error. By default the pieces are gathered and
  // written at once.
  using piece_maker = std::function<int(const std::function<int(std::string_view)>&)>;
  virtual int write_whole_file_in_pieces(const std::string& path, const piece_maker& make);

  // The folder text as a full path, for its name (a "." or ".." given as
  // the folder); by default as given.
  virtual std::string full_path(const std::string& path) { return path; }

 protected:
  const folder_places& places() const { return places_; }

 private:
  const std::atomic<bool>* abandon_ = nullptr;
  folder_places places_;
  entry_names entry_names_;
};

// The C library's text for an error code (what file_system::error_text gives
// unless a file system has its own).
std::string c_library_error_text(int error);

}  // namespace rekuper
