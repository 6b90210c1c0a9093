#pragma once
// A label that reports a click of the left mouse button: pressed and
// released again over the label.

#include <QLabel>

namespace rekuper {

class click_label : public QLabel {
  Q_OBJECT

 public:
  explicit click_label(QWidget* parent = nullptr);

 Q_SIGNALS:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace rekuper
