/*
 * Draws two pixel rows in the widget's palette colours, so the line follows the theme.
 */
#include "top_line_bevel.hpp"

#include <QPainter>

namespace rekuper {

top_line_bevel::top_line_bevel(QWidget* parent) : QWidget(parent) {}

void top_line_bevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // drawLine includes its end point: a width of 100 ends at 99.
  const int right = width() - 1;
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, 0, right, 0);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, 1, right, 1);
}

}  // namespace rekuper
