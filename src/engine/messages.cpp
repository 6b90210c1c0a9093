#include "messages.hpp"

#include <cerrno>

#include "file_system.hpp"

namespace rekuper {

namespace {

const char* short_reason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "Zugriff verweigert";
    case EROFS:
      return "Datenträger schreibgeschützt";
    case ENOSYS:
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
      return "vom Dateisystem nicht unterstützt";
    case ENOENT:
      return "Datei nicht gefunden";
    case EEXIST:
      return "Zieldatei existiert bereits";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "Datenträger voll";
    case ENAMETOOLONG:
      return "Name zu lang";
    case error_not_regular:
      return "keine reguläre Datei";
    case EISDIR:
      return "ist ein Ordner";
    case ENOTDIR:
      return "kein Ordner";
    case ELOOP:
      return "zu viele symbolische Verknüpfungen";
    case EFBIG:
      return "Datei zu groß";
    case EBUSY:
    case ETXTBSY:
      return "Datei wird verwendet";
    case EMFILE:
    case ENFILE:
      return "zu viele offene Dateien";
    case ENOMEM:
      return "zu wenig Speicher";
    case EIO:
      return "Lesefehler";
    case error_write_failed:
      return "Schreibfehler";
    case error_source_changed:
      return "Quelldatei wurde während des Verschiebens verändert";
    case error_written_this_run:
      return "Zieldatei wurde in diesem Lauf schon geschrieben";
    case error_abandoned:
      return "abgebrochen";
    default:
      return nullptr;
  }
}

// The engine's own file system texts for german_reason(int).
class c_library_texts final : public file_system {
 public:
  folder_listing list_chk_entries(const std::string&) override { return {{}, ENOENT}; }
  open_outcome open_for_reading(const std::string&) override { return {nullptr, ENOENT}; }
  int copy_file(const std::string&, const std::string&) override { return ENOSYS; }
  int move_file(const std::string&, const std::string&) override { return ENOSYS; }
};

}  // namespace

std::string german_reason(int error, const file_system& files) {
  if (const char* reason = short_reason(error)) return reason;
  return files.error_text(error);
}

std::string german_reason(int error) {
  static const c_library_texts texts;
  return german_reason(error, texts);
}

namespace {

// A control character (C0, DEL, C1) or a line or paragraph separator, given
// as one valid UTF-8 sequence.
bool is_control(std::string_view sequence) {
  const auto b0 = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return b0 < 0x20 || b0 == 0x7F;
  const auto b1 = static_cast<unsigned char>(sequence[1]);
  if (sequence.size() == 2) return b0 == 0xC2 && b1 < 0xA0;  // U+0080..U+009F
  if (sequence.size() == 3)
    return b0 == 0xE2 && b1 == 0x80 &&
           (static_cast<unsigned char>(sequence[2]) == 0xA8 || static_cast<unsigned char>(sequence[2]) == 0xA9);
  return false;
}

}  // namespace

std::string display_name(std::string_view bytes) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    unsigned lower = 0x80, upper = 0xBF;  // allowed range of the second byte
    if (b0 < 0x80) {
      length = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      if (b0 == 0xE0) lower = 0xA0;
      if (b0 == 0xED) upper = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      if (b0 == 0xF0) lower = 0x90;
      if (b0 == 0xF4) upper = 0x8F;
    }
    if (length == 0) {
      out += replacement;
      ++i;
      continue;
    }
    std::size_t good = 1;
    while (good < length && i + good < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i + good]);
      const unsigned lo = good == 1 ? lower : 0x80;
      const unsigned hi = good == 1 ? upper : 0xBF;
      if (b < lo || b > hi) break;
      ++good;
    }
    if (good == length) {
      if (is_control(bytes.substr(i, length))) {
        out += replacement;  // a log line stays one line
      } else {
        out.append(bytes.substr(i, length));
      }
    } else {
      out += replacement;  // one replacement per maximal invalid prefix
    }
    i += good;
  }
  return out;
}

}  // namespace rekuper
