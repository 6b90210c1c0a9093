#include "recovery.hpp"

#include <array>
#include <cerrno>

#include "hex.hpp"
#include "identify.hpp"
#include "messages.hpp"
#include "quote.hpp"

namespace rekuper {

namespace {

constexpr std::string_view separator = "--------------------------";

bool blank_after_trim(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

class running_flag {
 public:
  explicit running_flag(bool& flag) : flag_(flag) { flag_ = true; }
  ~running_flag() { flag_ = false; }
  running_flag(const running_flag&) = delete;
  running_flag& operator=(const running_flag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void recovery::run() {
  if (running_) return;
  const running_flag in_progress(running_);
  options_ = view_.options();

  progress_bar& bar = view_.run_bar();
  bar.set_min(0);
  bar.set_max(0);
  bar.set_position(0);
  totals_ = {};

  if (blank_after_trim(view_.input_folder())) {
    view_.append_log("Bitte gib das Verzeichnis der CHK-Dateien an !!!");
    return;
  }
  if (blank_after_trim(view_.output_folder())) {
    view_.append_log("Bitte gib das Ausgabeverzeichnis an !!!");
    return;
  }

  files_.begin_run();
  view_.clear_log();
  view_.append_log("Geht los...");
  view_.append_log(separator);
  view_.process_messages();

  // One listing serves the count and the work, and every source path is
  // built from the folder it read: a folder picked meanwhile is the next
  // run's.
  listed_folder_ = view_.input_folder();
  const folder_listing listing = files_.list_chk_entries(listed_folder_);
  if (listing.error != 0) {
    totals_.listing_error = listing.error;
    view_.append_log(" !!! Das Verzeichnis konnte nicht gelesen werden: " + german_reason(listing.error, files_));
  }
  const std::int64_t n = static_cast<std::int64_t>(listing.names.size());
  totals_.entries = n;
  bar.set_max(n);
  view_.process_messages();
  view_.append_log(std::to_string(n) + " .CHK Dateien im VZ gefunden!");

  std::int64_t examined = 0;
  bool abandoned = false;
  for (const std::string& name : listing.names) {
    if (files_.abandon_requested()) {
      abandoned = true;
      break;
    }
    const int found = ProcessChkFile(name);
    if (entry_end_ == entry_end::examination_abandoned) {
      abandoned = true;  // not examined: not counted
      break;
    }
    ++examined;
    totals_.identified += found;
    bar.set_position(bar.position() + 1);
    view_.set_caption("Bearbeite Datei " + std::to_string(bar.position()) + " von " + std::to_string(n));
    view_.process_messages();
    if (entry_end_ == entry_end::transfer_abandoned) {
      abandoned = true;
      break;
    }
  }

  if (abandoned) {
    totals_.abandoned = true;
    totals_.entries = examined;
    view_.append_log(" !!! Abgebrochen");
    view_.append_log(separator);
    if (examined > 0) write_statistics(examined);
    return;
  }

  // What was copied or moved is on the disk before the run says it is done.
  if (totals_.transferred > 0) {
    totals_.flush_error = files_.flush_output();
    if (totals_.flush_error != 0)
      view_.append_log(" !!! Die Ausgabe konnte nicht vollständig gespeichert werden: " +
                       german_reason(totals_.flush_error, files_));
  }
  view_.append_log(separator);
  if (n > 0) write_statistics(n);
  view_.append_log("Ende :)");
  view_.append_log("P.S. Hoffentlich konnte ich dir helfen!");
}

void recovery::write_statistics(std::int64_t entries) {
  view_.append_log("Statistik");
  view_.append_log("CHK-Dateien: " + std::to_string(entries));
  view_.append_log("davon identifiziert: " + std::to_string(totals_.identified));
  if (totals_.unreadable > 0) view_.append_log("davon nicht lesbar: " + std::to_string(totals_.unreadable));
  if (totals_.not_moved > 0) view_.append_log("davon nicht übertragen: " + std::to_string(totals_.not_moved));
  view_.append_log("Quote: " + quote_text(totals_.identified, entries, locale_decimal_point()) + " %");
  view_.append_log(separator);
}

void recovery::report_unreadable(const std::string& name, int error) {
  ++totals_.unreadable;
  view_.append_log(" !!! " + display_name(name) + " konnte nicht gelesen werden: " + german_reason(error, files_));
}

int recovery::ProcessChkFile(const std::string& name) {
  entry_end_ = entry_end::done;
  const std::string source = join_path(listed_folder_, name);

  open_outcome opened = files_.open_for_reading(source);
  CurrentChkFile = std::move(opened.file);
  if (!CurrentChkFile) {
    if (opened.error != EISDIR) report_unreadable(name, opened.error);  // a folder is silently skipped
    return 0;
  }

  const auto mode = options_.extended ? identification_mode::extended : identification_mode::standard;
  const file_head head = read_head(*CurrentChkFile, mode);
  int read_error = head.error;
  identification found;
  if (read_error == 0) {
    found = IdentifyExtension(BufferToHex(head.bytes, head_size - 1), *CurrentChkFile, view_, chunk_size_, mode,
                              head.first_part);
    read_error = found.read_error;
  }
  if (read_error != 0 || blank_after_trim(found.extension)) CurrentChkFile.reset();

  if (read_error == error_abandoned) {
    entry_end_ = entry_end::examination_abandoned;
    return 0;
  }
  if (read_error != 0) {
    report_unreadable(name, read_error);
    return 0;
  }
  if (blank_after_trim(found.extension)) {
    if (options_.extended) view_.append_log(" ??? " + display_name(name) + " nicht erkannt");
    return 0;
  }

  view_.append_log(" --> " + display_name(name) + " als " + found.extension + " identifiziert");

  // The copy or move is made of the file just examined, from its open
  // handle where the file system can.
  const transfer choice = view_.transfer_choice();
  if (choice == transfer::none) {
    CurrentChkFile.reset();
    return 1;
  }
  const std::string to = join_path(view_.output_folder(), name + found.extension);
  const int error = choice == transfer::copy ? files_.copy_examined(std::move(CurrentChkFile), source, to)
                                             : files_.move_examined(std::move(CurrentChkFile), source, to);
  if (error == 0) {
    ++totals_.transferred;
  } else {
    ++totals_.not_moved;
    if (error == error_abandoned) entry_end_ = entry_end::transfer_abandoned;  // no trace of it is left
    else
      view_.append_log(std::string(choice == transfer::copy ? " !!! Kopieren fehlgeschlagen: "
                                                            : " !!! Verschieben fehlgeschlagen: ") +
                       german_reason(error, files_));
  }
  return 1;
}

}  // namespace rekuper
