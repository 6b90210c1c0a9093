#pragma once
// A read-only line edit with a small "..." push button inside its right end.
// The button and the key F4 (without Ctrl or Alt) raise one signal; typing
// changes nothing.

#include <QLineEdit>

class QToolButton;

namespace rekuper {

class edit_with_button : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr int button_width = 16;

  explicit edit_with_button(QWidget* parent = nullptr);

  QToolButton* button() const { return button_; }

 Q_SIGNALS:
  void button_clicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place_button();

  QToolButton* button_;
};

}  // namespace rekuper
