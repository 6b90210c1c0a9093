/*
 * Paints a bar from nothing but its range and position. The setters store their value in range_
 * and ask for a repaint, and paintEvent works out fill, colours and text afresh each time.
 */
#include "level_bar.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "bar_levels.hpp"
#include "window_fonts.hpp"

namespace rekuper {

namespace {

// The design gives the corner's full ellipse, while addRoundedRect takes radii.
constexpr qreal corner_radius = ui::bar_corner_ellipse / 2.0;

QColor colour(ui::rgb c) { return QColor(c.red, c.green, c.blue); }

}  // namespace

level_colours colours_for_percent(int percent) {
  const ui::bar_level& level = ui::level_for_percent(percent);
  return {colour(level.from), colour(level.to)};
}

level_bar::level_bar(QWidget* parent) : QWidget(parent) {
  setFont(design_font(ui::font_role::bar));
  // The corners outside the rounded shape are not painted here, so Qt has to draw the background
  // beneath them first.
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

// update() only schedules a paint and merges requests, so setting minimum, maximum and position in
// a row does not paint three times.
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
  painter.fillPath(shape, colour(ui::bar_background));

  const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
  // An empty range would divide by zero below, and a widget no wider than its border has no room
  // for a fill.
  if (range_.max > range_.min && range_.position > range_.min && inner.width() > 0) {
    const long double part =
        static_cast<long double>(range_.position - range_.min) / static_cast<long double>(range_.max - range_.min);
    // The width follows the exact fraction, not the whole percentage: at 25 of 0 to 100, a widget
    // 102 wide has 100 inside and fills 25.
    const QRectF filled(inner.left(), inner.top(), static_cast<qreal>(inner.width() * part), inner.height());
    const level_colours colours = colours_for_percent(percent());
    QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
    gradient.setColorAt(0.0, colours.from);
    gradient.setColorAt(1.0, colours.to);
    painter.save();
    // The fill is a plain rectangle, so the clip keeps its corners inside the rounded ones.
    // restore() lifts it again before the border, whose outer half lies outside this shape.
    painter.setClipPath(shape);
    painter.fillRect(filled, gradient);
    painter.restore();
  }

  // Drawn after the fill, which would otherwise cover the border's inner edge.
  painter.setPen(QPen(colour(ui::bar_border), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);

  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(colour(ui::bar_text));
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace rekuper
