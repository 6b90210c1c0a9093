#pragma once
// A horizontal progress bar that paints itself: white inside a grey border
// with rounded corners, filled from the left with a gradient whose colours
// tell the level reached, and the whole-number percentage in its middle.
// Range and position are 64-bit; a position outside the range is held at
// the nearer bound.

#include <QColor>
#include <QWidget>

#include "bar_range.hpp"
#include "run_view.hpp"

namespace rekuper {

struct level_colours {
  QColor from;
  QColor to;
};

// The two gradient colours for a percentage: below 70, 70 to 89, 90 to 99, 100.
level_colours colours_for_percent(int percent);

class level_bar : public QWidget, public progress_bar {
  Q_OBJECT

 public:
  explicit level_bar(QWidget* parent = nullptr);

  void set_min(std::int64_t value) override;
  void set_max(std::int64_t value) override;
  void set_position(std::int64_t value) override;
  std::int64_t position() const override { return range_.position; }
  void set_visible(bool visible) override { setVisible(visible); }

  std::int64_t minimum() const { return range_.min; }
  std::int64_t maximum() const { return range_.max; }
  int percent() const { return range_.percent(); }
  QString text() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void changed();

  bar_range range_{0, 100, 0};
};

}  // namespace rekuper
