#include "messages.hpp"

#include <cerrno>

#include "file_system.hpp"
#include "system_error_text.hpp"

namespace rekuper {

std::string german_reason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "Zugriff verweigert";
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
    default:
      break;
  }
  return system_error_text(error);
}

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
      out.append(bytes.substr(i, length));
    } else {
      out += replacement;  // one replacement per maximal invalid prefix
    }
    i += good;
  }
  return out;
}

}  // namespace rekuper
