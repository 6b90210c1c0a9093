#include "edit_with_button.hpp"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace rekuper {

edit_with_button::edit_with_button(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
  setReadOnly(true);
  button_->setText(QStringLiteral("..."));
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setCursor(Qt::ArrowCursor);
  button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button_->setAutoRaise(false);
  connect(button_, &QToolButton::clicked, this, &edit_with_button::button_clicked);
  setTextMargins(0, 0, button_width, 0);
  place_button();
}

void edit_with_button::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    event->accept();
    Q_EMIT button_clicked();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void edit_with_button::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  place_button();
}

void edit_with_button::place_button() {
  // Inside the edit's frame, flush with its right end, as tall as the frame allows.
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  button_->setGeometry(width() - frame - button_width, frame, button_width, height() - 2 * frame);
}

}  // namespace rekuper
