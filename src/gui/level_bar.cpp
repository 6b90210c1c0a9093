#include "level_bar.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "bar_levels.hpp"

namespace rekuper {

namespace {

constexpr qreal corner_radius = 3.0;  // arcs of a 6 x 6 ellipse
const QColor border_colour{0x80, 0x80, 0x80};

}  // namespace

level_colours colours_for_percent(int percent) {
  const level_gradient gradient = gradient_for_percent(percent);
  const auto colour = [](rgb c) { return QColor(c.red, c.green, c.blue); };
  return {colour(gradient.from), colour(gradient.to)};
}

level_bar::level_bar(QWidget* parent) : QWidget(parent) {
  QFont verdana(QStringLiteral("Verdana"));
  verdana.setPixelSize(13);  // 10 pt at 96 dpi
  setFont(verdana);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void level_bar::set_min(std::int64_t value) {
  range_.set_min(value);
  changed();
}

void level_bar::set_max(std::int64_t value) {
  range_.set_max(value);
  changed();
}

void level_bar::set_position(std::int64_t value) {
  range_.set_position(value);
  changed();
}

void level_bar::changed() { update(); }

QString level_bar::text() const { return QString::number(percent()) + QLatin1Char('%'); }

QSize level_bar::sizeHint() const { return {150, 18}; }

void level_bar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);

  // The pixel grid: a 1-pixel pen is centred half a pixel inside the widget.
  const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(outline, corner_radius, corner_radius);
  painter.fillPath(shape, Qt::white);

  const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (range_.max > range_.min && range_.position > range_.min && inner.width() > 0) {
    const long double part =
        static_cast<long double>(range_.position - range_.min) / static_cast<long double>(range_.max - range_.min);
    const QRectF filled(inner.left(), inner.top(), static_cast<qreal>(inner.width() * part), inner.height());
    const level_colours colours = colours_for_percent(percent());
    QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
    gradient.setColorAt(0.0, colours.from);
    gradient.setColorAt(1.0, colours.to);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(filled, gradient);
    painter.restore();
  }

  painter.setPen(QPen(border_colour, 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);

  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace rekuper
