#pragma once
// The info window: product name and version, copyright, the maker's e-mail
// address and homepage as links, the request for a donation with its
// clickable button picture, and "Ok", built from the window's design
// (src/ui). Created hidden once; "Info" shows it modally and it keeps
// existing between showings.

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;

namespace rekuper {
class click_label;
class top_line_bevel;
namespace ui {
struct control_design;
}
}  // namespace rekuper

class TfrmInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmInfo(QWidget* parent = nullptr);

  // Handlers.
  void Label10Click();
  void Label12Click();
  void AdvPicture2Click();
  void Button1Click();

  // Controls, named as the window's designer named them.
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label8;
  QLabel* Label9;
  rekuper::click_label* Label10;
  QLabel* Label11;
  rekuper::click_label* Label12;
  rekuper::top_line_bevel* Bevel1;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  rekuper::click_label* AdvPicture2;
  rekuper::top_line_bevel* Bevel2;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* make_control(const rekuper::ui::control_design& design);
  void bind_controls();
  // Hands the target of a control of the design to the desktop.
  void open_target_of(const char* name);

  QHash<QString, QWidget*> controls_;  // by their design names
  bool placed_ = false;
};
