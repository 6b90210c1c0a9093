#include "info.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "click_label.hpp"
#include "product.hpp"
#include "top_line_bevel.hpp"
#include "window_font.hpp"

namespace {

const QString mail_address = QStringLiteral("kontakt@rekuper.example");
const QString homepage = QStringLiteral("http://www.rekuper.example/");
// The query's values stand as they are written in the address, already
// percent-encoded.
constexpr char donation_address[] =
    "https://spenden.rekuper.example/cgi-bin/webscr"
    "?cmd=_xclick"
    "&business=spenden%40rekuper.example"
    "&no_shipping=0"
    "&no_note=1"
    "&tax=0"
    "&currency_code=EUR"
    "&lc=DE"
    "&bn=PP%2dDonationsBF"
    "&charset=UTF%2d8";
const QString donation_picture = QStringLiteral(":/images/donation.gif");

template <typename Label = QLabel>
Label* make_label(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* label = new Label(parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->adjustSize();
  label->move(left, top);
  return label;
}

// A link label: blue, underlined, with the hand cursor.
void make_link(QLabel* label) {
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
  label->setPalette(palette);
  label->setCursor(Qt::PointingHandCursor);
  label->adjustSize();
}

rekuper::top_line_bevel* make_bevel(QWidget* parent, const char* name, int top) {
  auto* bevel = new rekuper::top_line_bevel(parent);
  bevel->setObjectName(QLatin1String(name));
  bevel->setGeometry(16, top, 269, 13);
  return bevel;
}

// Hands a link to the desktop; whether it could be opened is not reported.
void open_link(const QUrl& target) { QDesktopServices::openUrl(target); }

}  // namespace

TfrmInfo::TfrmInfo(QWidget* parent) : QDialog(parent) {
  // The resources live in a static library: registering them here makes
  // sure that every program with this window links them.
  Q_INIT_RESOURCE(rekuper);

  setObjectName(QStringLiteral("frmInfo"));
  setWindowTitle(QStringLiteral("Info"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(rekuper::window_font());
  setFixedSize(client_width, client_height);

  Label1 = make_label(this, "Label1", QStringLiteral("Rekuper"), 16, 20);
  QFont name_font = font();
  name_font.setPixelSize(27);
  name_font.setBold(true);
  Label1->setFont(name_font);
  Label1->adjustSize();

  // The version ends where the product name above it ends.
  Label2 = make_label(this, "Label2", QStringLiteral("Version ") + rekuper::product_version, 0, 52);
  Label2->move(Label1->geometry().right() + 1 - Label2->width(), 52);

  Label8 = make_label(this, "Label8", rekuper::copyright_notice, 16, 75);
  Label9 = make_label(this, "Label9", QStringLiteral("E-Mail:"), 16, 94);
  Label10 = make_label<rekuper::click_label>(this, "Label10", mail_address, 54, 94);
  make_link(Label10);
  Label11 = make_label(this, "Label11", QStringLiteral("Homepage:"), 16, 113);
  Label12 = make_label<rekuper::click_label>(this, "Label12", homepage, 78, 113);
  make_link(Label12);

  Bevel1 = make_bevel(this, "Bevel1", 144);

  Label3 = make_label(this, "Label3", QStringLiteral("Wenn dir dieses Tool helfen konnte, würde ich mich"), 16, 160);
  Label4 = make_label(this, "Label4", QStringLiteral("über eine kleine Spende sehr freuen."), 16, 175);
  Label5 = make_label(this, "Label5", QStringLiteral("Privatleuten ist es freigestellt zu Spenden."), 16, 194);
  Label6 = make_label(this, "Label6", QStringLiteral("Bei Firmen finde ich eine Spende von 10 Eurocent"), 16, 213);
  Label7 = make_label(this, "Label7", QStringLiteral("für jede wiederhergestellte Datei sinnvoll."), 16, 228);

  AdvPicture2 = new rekuper::click_label(this);
  AdvPicture2->setObjectName(QStringLiteral("AdvPicture2"));
  AdvPicture2->setGeometry(102, 255, 85, 37);
  AdvPicture2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  AdvPicture2->setScaledContents(false);
  AdvPicture2->setPixmap(QPixmap(donation_picture));
  AdvPicture2->setCursor(Qt::PointingHandCursor);
  AdvPicture2->setToolTip(QStringLiteral("Internet-Link"));

  Bevel2 = make_bevel(this, "Bevel2", 298);

  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(210, 317, 75, 25);
  Button1->setAutoDefault(false);
  Button1->setDefault(false);
  Button1->setFocus(Qt::OtherFocusReason);

  connect(Label10, &rekuper::click_label::clicked, this, &TfrmInfo::Label10Click);
  connect(Label12, &rekuper::click_label::clicked, this, &TfrmInfo::Label12Click);
  connect(AdvPicture2, &rekuper::click_label::clicked, this, &TfrmInfo::AdvPicture2Click);
  connect(Button1, &QPushButton::clicked, this, &TfrmInfo::Button1Click);
}

void TfrmInfo::Label10Click() { open_link(QUrl(QStringLiteral("mailto:") + Label10->text())); }

void TfrmInfo::Label12Click() { open_link(QUrl(Label12->text(), QUrl::StrictMode)); }

void TfrmInfo::AdvPicture2Click() { open_link(QUrl::fromEncoded(QByteArray(donation_address), QUrl::StrictMode)); }

// Hides the window; the modal showing returns as cancelled.
void TfrmInfo::Button1Click() { close(); }

void TfrmInfo::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    if (!placed_) {
      // The first showing centres the window on the desktop; later ones
      // keep the place where it was last. Having been placed, the dialog
      // no longer centres itself over its parent.
      QRect frame(QPoint(0, 0), frameGeometry().size());
      frame.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
      move(frame.topLeft());
      placed_ = true;
    }
    Button1->setFocus(Qt::OtherFocusReason);
  }
  QDialog::showEvent(event);
}

void TfrmInfo::keyPressEvent(QKeyEvent* event) {
  // Escape does not close this window.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  // Enter presses the focused button (the window's only control that takes
  // the focus is "Ok").
  const bool enter = (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier) ||
                     (event->key() == Qt::Key_Enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
  if (enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      event->accept();
      button->click();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}
