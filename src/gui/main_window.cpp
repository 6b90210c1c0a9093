#include "main_window.hpp"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "edit_with_button.hpp"
#include "level_bar.hpp"
#include "product.hpp"
#include "window_font.hpp"

namespace {

QLabel* make_label(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The folder edits carry bytes as the file system gave them.
std::string folder_bytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

QString from_utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Re-enables a button on every way out of a run.
class disabled_while {
 public:
  explicit disabled_while(QWidget* widget) : widget_(widget), had_focus_(widget->hasFocus()) {
    widget_->setEnabled(false);
  }
  ~disabled_while() {
    widget_->setEnabled(true);
    if (had_focus_ && widget_->isVisible()) widget_->setFocus(Qt::OtherFocusReason);
  }
  disabled_while(const disabled_while&) = delete;
  disabled_while& operator=(const disabled_while&) = delete;

 private:
  QWidget* widget_;
  bool had_focus_;
};

}  // namespace

TfrmMain::TfrmMain(rekuper::file_system& files, QWidget* parent) : QMainWindow(parent), engine_(*this, files) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(rekuper::main_caption());
  setFont(rekuper::window_font());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);

  build_panel1();
  build_panel2();
  column->addWidget(Panel1);
  column->addWidget(Panel2, 1);
  build_status_bar();
  build_menu();

  // "Los" comes before the radio group.
  setTabOrder(edtInputVZ, edtOutputVZ);
  setTabOrder(edtOutputVZ, Button2);
  setTabOrder(Button2, RadioGroup1Items->button(0));
  setTabOrder(RadioGroup1Items->button(0), RadioGroup1Items->button(1));
  setTabOrder(RadioGroup1Items->button(1), Memo1);
  edtInputVZ->setFocus(Qt::OtherFocusReason);

  size_client_area();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::build_panel1() {
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setFixedHeight(141);

  Label1 = make_label(Panel1, "Label1", QStringLiteral("Ordner der CHK Dateien"));
  Label1->move(8, 23);
  Label1->adjustSize();

  edtInputVZ = new rekuper::edit_with_button(Panel1);
  edtInputVZ->setObjectName(QStringLiteral("edtInputVZ"));
  edtInputVZ->setGeometry(130, 20, 334, 21);
  connect(edtInputVZ, &rekuper::edit_with_button::button_clicked, this, &TfrmMain::edtInputVZClickBtn);

  Label2 = make_label(Panel1, "Label2", QStringLiteral("Ausgabe der Dateien"));
  Label2->move(8, 50);
  Label2->adjustSize();

  edtOutputVZ = new rekuper::edit_with_button(Panel1);
  edtOutputVZ->setObjectName(QStringLiteral("edtOutputVZ"));
  edtOutputVZ->setGeometry(130, 47, 334, 21);
  connect(edtOutputVZ, &rekuper::edit_with_button::button_clicked, this, &TfrmMain::edtOutputVZClickBtn);

  RadioGroup1 = new QGroupBox(Panel1);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setGeometry(130, 70, 334, 31);
  RadioGroup1Items = new QButtonGroup(RadioGroup1);
  auto* columns = new QHBoxLayout(RadioGroup1);
  columns->setContentsMargins(8, 0, 8, 0);
  columns->setSpacing(0);
  const QString items[] = {QStringLiteral("Kopieren"), QStringLiteral("Verschieben")};
  for (int index = 0; index < 2; ++index) {
    auto* item = new QRadioButton(items[index], RadioGroup1);
    item->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(index));
    RadioGroup1Items->addButton(item, index);
    columns->addWidget(item, 1);
  }
  // Like one control: Tab reaches only the checked item, arrows move between them.
  connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    RadioGroup1Items->button(id)->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
  });
  RadioGroup1Items->button(1)->setFocusPolicy(Qt::ClickFocus);
  RadioGroup1Items->button(0)->setChecked(true);

  Button2 = new QPushButton(QStringLiteral("Los"), Panel1);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(376, 107, 88, 25);
  Button2->setAutoDefault(false);
  Button2->setDefault(false);
  connect(Button2, &QPushButton::clicked, this, &TfrmMain::Button2Click);
}

void TfrmMain::build_panel2() {
  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2->setLineWidth(1);
  auto* rows = new QVBoxLayout(Panel2);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);

  Label3 = make_label(Panel2, "Label3", QString());
  Label3->setAlignment(Qt::AlignCenter);
  Label3->setFixedHeight(13);
  Label3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  rows->addWidget(Label3);

  AdvProgressBar1 = new rekuper::level_bar(Panel2);
  AdvProgressBar1->setObjectName(QStringLiteral("AdvProgressBar1"));
  AdvProgressBar1->setFixedHeight(18);
  rows->addWidget(AdvProgressBar1);

  AdvProgressBar2 = new rekuper::level_bar(Panel2);
  AdvProgressBar2->setObjectName(QStringLiteral("AdvProgressBar2"));
  AdvProgressBar2->setFixedHeight(18);
  AdvProgressBar2->hide();
  rows->addWidget(AdvProgressBar2);

  Memo1 = new QPlainTextEdit(Panel2);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setTabChangesFocus(true);
  rows->addWidget(Memo1, 1);
}

void TfrmMain::build_status_bar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);
  StatusBar1->setFixedHeight(19);
  StatusBar1Text = make_label(StatusBar1, "StatusBar1Text", QString());
  StatusBar1Text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar1->addWidget(StatusBar1Text, 1);
  setStatusBar(StatusBar1);
}

void TfrmMain::build_menu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QFont bold = font();
  bold.setBold(true);

  const auto add_menu = [&](const char* name, const QString& title, const char* item_name, const QString& item_text,
                            void (TfrmMain::*handler)()) {
    auto* menu = bar->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    menu->setFont(font());
    menu->menuAction()->setObjectName(QLatin1String(name));
    auto* item = new QAction(item_text, menu);
    item->setObjectName(QLatin1String(item_name));
    item->setFont(bold);
    item->setMenuRole(QAction::NoRole);
    menu->addAction(item);
    menu->setDefaultAction(item);
    connect(item, &QAction::triggered, this, handler);
    return std::pair{menu, item};
  };
  std::tie(Datei2, Beenden2) =
      add_menu("Datei2", QStringLiteral("Datei"), "Beenden2", QStringLiteral("Beenden"), &TfrmMain::Beenden2Click);
  std::tie(N2, Info2) = add_menu("N2", QStringLiteral("?"), "Info2", QStringLiteral("Info"), &TfrmMain::Info2Click);
}

void TfrmMain::size_client_area() {
  // The designed client area lies below the menu bar.
  const int menu_height = menuBar()->sizeHint().height();
  resize(client_width, client_height + menu_height);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (first_show_) {
    first_show_ = false;
    edtInputVZ->setFocus(Qt::ActiveWindowFocusReason);
  }
}

// --- the view of the run ---

std::string TfrmMain::input_folder() { return folder_bytes(edtInputVZ->text()); }

std::string TfrmMain::output_folder() { return folder_bytes(edtOutputVZ->text()); }

rekuper::transfer TfrmMain::transfer_choice() { return rekuper::transfer_from_index(RadioGroup1Items->checkedId()); }

// During a run, the caption, the status text and the showing of the scan
// bar are gathered and shown each time the window gets to handle its
// events, new log lines about ten times a second: the window looks the same
// at every repaint, and a long run neither lays out the log once per line
// nor repaints it at every round.
void TfrmMain::clear_log() {
  pending_log_.clear();
  Memo1->clear();
}

void TfrmMain::append_log(std::string_view line) {
  pending_log_.append(from_utf8(line));
  if (!engine_.running()) show_pending();
}

rekuper::progress_bar& TfrmMain::run_bar() { return *AdvProgressBar1; }

rekuper::progress_bar& TfrmMain::scan_bar() { return scan_bar_; }

void TfrmMain::scan_bar_view::set_min(std::int64_t value) { window_.AdvProgressBar2->set_min(value); }

void TfrmMain::scan_bar_view::set_max(std::int64_t value) { window_.AdvProgressBar2->set_max(value); }

void TfrmMain::scan_bar_view::set_position(std::int64_t value) { window_.AdvProgressBar2->set_position(value); }

std::int64_t TfrmMain::scan_bar_view::position() const { return window_.AdvProgressBar2->position(); }

// A scan of a small file shows and hides the bar long before the next
// repaint; gathered, neither the layout nor the log beneath it changes for it.
void TfrmMain::scan_bar_view::set_visible(bool visible) {
  window_.pending_scan_bar_visible_ = visible;
  if (!window_.engine_.running()) window_.show_pending();
}

void TfrmMain::set_caption(std::string_view text) {
  pending_caption_ = from_utf8(text);
  if (!engine_.running()) show_pending();
}

void TfrmMain::show_pending(bool with_log) {
  if (with_log && !pending_log_.isEmpty()) {
    Memo1->appendPlainText(pending_log_.join(QLatin1Char('\n')));
    pending_log_.clear();
    since_log_.start();
  }
  if (pending_caption_) {
    Label3->setText(*pending_caption_);
    pending_caption_.reset();
  }
  if (pending_status_) {
    StatusBar1Text->setText(*pending_status_);
    pending_status_.reset();
  }
  if (pending_scan_bar_visible_) {
    const bool shown = *pending_scan_bar_visible_;
    if (AdvProgressBar2->isHidden() == shown) AdvProgressBar2->set_visible(shown);
    pending_scan_bar_visible_.reset();
  }
}

void TfrmMain::set_status_text(std::string_view text) {
  pending_status_ = from_utf8(text);
  if (!engine_.running()) show_pending();
}

void TfrmMain::process_messages() {
  if (since_messages_.isValid() && since_messages_.elapsed() < messages_interval_ms_) return;
  show_pending(!since_log_.isValid() || since_log_.elapsed() >= log_interval_ms_);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  since_messages_.start();
}

// --- handlers ---

void TfrmMain::edtInputVZClickBtn() {
  if (FolderDialog1.Execute(this)) edtInputVZ->setText(FolderDialog1.Directory());
}

void TfrmMain::edtOutputVZClickBtn() {
  if (FolderDialog2.Execute(this)) edtOutputVZ->setText(FolderDialog2.Directory());
}

void TfrmMain::Beenden2Click() { close(); }

void TfrmMain::Info2Click() {
  if (info_window_) info_window_->exec();
}

void TfrmMain::Button2Click() {
  if (engine_.running()) return;
  {
    const disabled_while busy(Button2);
    engine_.run();
  }
  show_pending();
  if (close_pending_) {
    close_pending_ = false;
    close();
  }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (engine_.running()) {
    // The run finishes its entries and its log first; the window closes
    // as soon as it has returned.
    close_pending_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}
