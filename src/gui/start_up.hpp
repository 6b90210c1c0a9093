#pragma once
// What the program sets up before its windows exist: names, version, icon,
// the German texts of Qt's standard dialogs and the windows' font.

class QApplication;

namespace rekuper {

void prepare_application(QApplication& application);

}  // namespace rekuper
