#include "info.hpp"

TfrmInfo::TfrmInfo(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Info")); }
