/*
 * Looks the font family up by name and registers font files with the application only if it is
 * missing.
 */
#include "window_font.hpp"

#include <QDir>
#include <QFontDatabase>

namespace rekuper {

namespace {
const QString tahoma = QStringLiteral("Tahoma");
}

bool provide_tahoma(const QString& font_folder) {
  if (QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive)) return true;
  const QDir folder(font_folder);
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
    const QString path = folder.filePath(QLatin1String(file));
    // A missing or unloadable file is passed over; the second lookup decides the result.
    if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
  }
  return QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive);
}

QFont window_font() {
  QFont font(tahoma);
  // Steers Qt's choice of a substitute when no Tahoma is found.
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

}  // namespace rekuper
