#pragma once
// The info window. Placeholder until the real window lands.

#include <QDialog>

class TfrmInfo : public QDialog {
 public:
  explicit TfrmInfo(QWidget* parent = nullptr);
};
