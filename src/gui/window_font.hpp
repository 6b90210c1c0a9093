#pragma once
// The windows' font: Tahoma, 11 pixels high (8 pt at 96 dpi).

#include <QFont>
#include <QString>

namespace rekuper {

// Makes Tahoma available when the system has none: the freely licensed
// look-alike that fonts-wine ships (outside fontconfig's folders) is
// registered with the application. Returns true when a Tahoma is there
// afterwards; without one the windows fall back to the default sans font.
bool provide_tahoma(const QString& font_folder = QStringLiteral("/usr/share/wine/fonts"));

QFont window_font();

}  // namespace rekuper
