#pragma once
// Texts that name the product in the windows and the desktop files.

#include <QString>

#include "version.hpp"

namespace rekuper {

inline const QString product_version = QString::fromLatin1(version_text);
inline const QString product_name = QStringLiteral("Rekuper - Wiederherstellen von CHK-Dateien");
inline const QString copyright_notice = QStringLiteral("© 2026 die Rekuper-Entwickler");

// The main window's caption.
inline QString main_caption() {
  return QStringLiteral("Rekuper Version ") + product_version + QStringLiteral(" - ") + copyright_notice;
}

}  // namespace rekuper
