#pragma once
// The windows' fonts as the design gives them: Tahoma, 11 pixels high
// (8 pt at 96 dpi), for every text; the other roles of the design (the
// product name, links, the bars' percentage) beside it.

#include <QFont>
#include <QString>

#include "window_design.hpp"

namespace rekuper {

// Makes Tahoma available when the system has none: the freely licensed
// look-alike that fonts-wine ships (outside fontconfig's folders) is
// registered with the application. Returns true when a Tahoma is there
// afterwards; without one the windows fall back to the default sans font.
bool provide_tahoma(const QString& font_folder = QStringLiteral("/usr/share/wine/fonts"));

QFont design_font(ui::font_role role);

// The font of every text of the windows.
inline QFont window_font() { return design_font(ui::font_role::normal); }

}  // namespace rekuper
