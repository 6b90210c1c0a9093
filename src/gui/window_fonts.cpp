#include "window_fonts.hpp"

#include <QDir>
#include <QFontDatabase>

#include "utf8_text.hpp"

namespace rekuper {

namespace {
const QString tahoma = QStringLiteral("Tahoma");
}

bool provide_tahoma(const QString& font_folder) {
  if (QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive)) return true;
  // Only the regular face: the bold face of the look-alike has the strokes
  // of the regular one, so bold text would not look bold. Without it the
  // font engine makes the bold itself.
  const QString path = QDir(font_folder).filePath(QStringLiteral("tahoma.ttf"));
  if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
  return QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive);
}

QFont design_font(ui::font_role role) {
  const ui::font_design& design = ui::font(role);
  QFont font(from_utf8(design.face));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(design.pixel_height);
  if (design.bold) font.setBold(true);
  if (design.underline) font.setUnderline(true);
  return font;
}

}  // namespace rekuper
