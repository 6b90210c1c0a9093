#include "click_label.hpp"

#include <QMouseEvent>

namespace rekuper {

click_label::click_label(QWidget* parent) : QLabel(parent) {}

void click_label::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  pressed_ = true;
  event->accept();
}

void click_label::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  event->accept();
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

}  // namespace rekuper
