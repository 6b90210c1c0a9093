#pragma once
// A separator: a sunken horizontal line along the top edge of its rectangle,
// a shadow line with a highlight line under it.

#include <QWidget>

namespace rekuper {

class top_line_bevel : public QWidget {
 public:
  explicit top_line_bevel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace rekuper
