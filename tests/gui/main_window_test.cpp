// The main window against its design: places, texts, initial states, menu,
// tab order, the folder edits and closing when idle.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "edit_with_button.hpp"
#include "gui_fixture.hpp"
#include "level_bar.hpp"

using rekuper::testing::client_rect;
using rekuper::testing::shown_window;

namespace {

// A rect of the design; position_only for labels, which size themselves.
struct placed {
  const char* name;
  bool in_client;  // relative to the client area, else to the parent
  QRect rect;
  bool position_only = false;
};

QRect place_of(const TfrmMain& window, const QWidget* control, bool in_client) {
  return in_client ? client_rect(window, control) : control->geometry();
}

void check_places(const TfrmMain& window, const std::vector<placed>& table) {
  for (const placed& expected : table) {
    auto* control = window.findChild<QWidget*>(QLatin1String(expected.name));
    QVERIFY2(control, expected.name);
    const QRect actual = place_of(window, control, expected.in_client);
    if (expected.position_only) QVERIFY2(actual.topLeft() == expected.rect.topLeft(), expected.name);
    else
      QVERIFY2(actual == expected.rect, qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                                                       .arg(QLatin1String(expected.name))
                                                       .arg(actual.x())
                                                       .arg(actual.y())
                                                       .arg(actual.width())
                                                       .arg(actual.height())));
  }
}

// The designed client area: 474 x 405, Panel2 holds what Panel1 and the
// status bar leave, the controls of Panel2 start inside its 1-pixel bevel.
std::vector<placed> design(int dw = 0, int dh = 0, bool scan_bar_shown = false) {
  const int w = 474 + dw;
  const int panel2 = 405 + dh - 141 - 19;
  const int memo_top = scan_bar_shown ? 50 : 32;
  std::vector<placed> table = {
      {"Panel1", true, {0, 0, w, 141}},
      {"Label1", false, {8, 23, 0, 0}, true},
      {"edtInputVZ", false, {130, 20, 334, 21}},
      {"Label2", false, {8, 50, 0, 0}, true},
      {"edtOutputVZ", false, {130, 47, 334, 21}},
      {"RadioGroup1", false, {130, 70, 334, 31}},
      {"Button2", false, {376, 107, 88, 25}},
      {"Panel2", true, {0, 141, w, panel2}},
      {"Label3", false, {1, 1, w - 2, 13}},
      {"AdvProgressBar1", false, {1, 14, w - 2, 18}},
      {"Memo1", false, {1, memo_top, w - 2, panel2 - 1 - memo_top}},
      {"StatusBar1", true, {0, 405 + dh - 19, w, 19}},
  };
  if (scan_bar_shown) table.push_back({"AdvProgressBar2", false, {1, 32, w - 2, 18}});
  return table;
}

}  // namespace

class main_window_test : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void places_follow_the_design() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    QCOMPARE(w.centralWidget()->height() + w.statusBar()->height(), 405);
    QCOMPARE(w.width(), 474);
    check_places(w, design());
    QVERIFY(!w.AdvProgressBar2->isVisible());

    // Showing the scan bar inserts it under the run bar and shortens the log.
    w.AdvProgressBar2->set_visible(true);
    QTRY_VERIFY(w.Memo1->y() == 50);
    check_places(w, design(0, 0, true));
    w.AdvProgressBar2->set_visible(false);
    QTRY_VERIFY(w.Memo1->y() == 32);
    check_places(w, design());

    // Resizing: Panel1's controls stay put, the rest follows width, the log also height.
    w.resize(w.width() + 120, w.height() + 60);
    QTRY_VERIFY(w.Panel1->width() == 594);
    check_places(w, design(120, 60));
  }

  void edits_carry_their_button_inside_the_right_end() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    for (rekuper::edit_with_button* edit : {fixture.window->edtInputVZ, fixture.window->edtOutputVZ}) {
      QToolButton* button = edit->button();
      QCOMPARE(button->text(), QStringLiteral("..."));
      QCOMPARE(button->width(), 16);
      QVERIFY(button->isVisible());
      QVERIFY(edit->rect().contains(button->geometry()));
      QVERIFY(edit->width() - button->geometry().right() - 1 <= 3);  // flush with the frame
      QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
  }

  void texts_and_initial_states() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;

    QVERIFY(w.windowTitle().startsWith(QStringLiteral("Rekuper Version " REKUPER_VERSION " - ")));
    QVERIFY(w.windowTitle().size() > 24);
    QCOMPARE(w.font().pixelSize(), 11);
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
      QCOMPARE(QFontInfo(w.Label1->font()).family(), QStringLiteral("Tahoma"));

    QCOMPARE(w.Label1->text(), QStringLiteral("Ordner der CHK Dateien"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Ausgabe der Dateien"));
    for (QLineEdit* edit : {static_cast<QLineEdit*>(w.edtInputVZ), static_cast<QLineEdit*>(w.edtOutputVZ)}) {
      QVERIFY(edit->text().isEmpty());
      QVERIFY(edit->isReadOnly());
    }

    QVERIFY(w.RadioGroup1->title().isEmpty());
    const QList<QAbstractButton*> items = w.RadioGroup1Items->buttons();
    QCOMPARE(items.size(), 2);
    QCOMPARE(w.RadioGroup1Items->button(0)->text(), QStringLiteral("Kopieren"));
    QCOMPARE(w.RadioGroup1Items->button(1)->text(), QStringLiteral("Verschieben"));
    QVERIFY(w.RadioGroup1Items->button(0)->isChecked());
    // two columns side by side
    QCOMPARE(w.RadioGroup1Items->button(0)->y(), w.RadioGroup1Items->button(1)->y());
    QVERIFY(w.RadioGroup1Items->button(0)->geometry().right() < w.RadioGroup1Items->button(1)->x());
    QCOMPARE(w.transfer_choice(), rekuper::transfer::copy);
    w.RadioGroup1Items->button(1)->click();
    QCOMPARE(w.transfer_choice(), rekuper::transfer::move);

    QCOMPARE(w.Button2->text(), QStringLiteral("Los"));
    QVERIFY(!w.Button2->isDefault());
    QVERIFY(!w.Button2->autoDefault());
    QVERIFY(w.Button2->isEnabled());

    QVERIFY(w.Label3->text().isEmpty());
    QVERIFY(w.Label3->alignment() & Qt::AlignHCenter);

    for (rekuper::level_bar* bar : {w.AdvProgressBar1, w.AdvProgressBar2}) {
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 100);
      QCOMPARE(bar->position(), 0);
      QCOMPARE(bar->text(), QStringLiteral("0%"));
    }
    QVERIFY(w.AdvProgressBar1->isVisible());
    QVERIFY(w.AdvProgressBar2->isHidden());

    QVERIFY(w.Memo1->toPlainText().isEmpty());
    QVERIFY(!w.Memo1->isReadOnly());
    QCOMPARE(w.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    QVERIFY(w.StatusBar1->isSizeGripEnabled());
    QVERIFY(w.StatusBar1Text->text().isEmpty());
    QVERIFY(w.StatusBar1Text->width() > w.StatusBar1->width() - 40);  // one text across the bar
    w.set_status_text("Prüfe auf HTML-Dokument...");
    QCOMPARE(w.StatusBar1Text->text(), QStringLiteral("Prüfe auf HTML-Dokument..."));
    QVERIFY(w.StatusBar1Text->isVisible());
  }

  void menu_items_are_bold_without_shortcuts_or_access_letters() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    const QList<QAction*> titles = w.menuBar()->actions();
    QCOMPARE(titles.size(), 2);
    QCOMPARE(titles[0]->text(), QStringLiteral("Datei"));
    QCOMPARE(titles[1]->text(), QStringLiteral("?"));
    QCOMPARE(titles[0]->menu(), w.Datei2);
    QCOMPARE(titles[1]->menu(), w.N2);
    const struct {
      QMenu* menu;
      QAction* item;
      QString text;
    } expected[] = {{w.Datei2, w.Beenden2, QStringLiteral("Beenden")}, {w.N2, w.Info2, QStringLiteral("Info")}};
    for (const auto& e : expected) {
      QCOMPARE(e.menu->actions(), QList<QAction*>{e.item});
      QCOMPARE(e.item->text(), e.text);
      QVERIFY(e.item->font().bold());
      QCOMPARE(e.menu->defaultAction(), e.item);
      QVERIFY(e.item->shortcuts().isEmpty());
    }
    for (QAction* action : titles + w.Datei2->actions() + w.N2->actions()) {
      QVERIFY(!action->text().contains(QLatin1Char('&')));
      QVERIFY(QKeySequence::mnemonic(action->text()).isEmpty());
      QVERIFY(action->shortcut().isEmpty());
    }
    for (auto* button : w.findChildren<QAbstractButton*>())
      QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
  }

  void tab_order_and_first_focus() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtInputVZ));

    const auto stop = [&](QWidget* focus) -> QString {
      if (!focus) return QStringLiteral("(none)");
      if (focus->parentWidget() == w.RadioGroup1) return QStringLiteral("RadioGroup1");
      return focus->objectName();
    };
    QStringList visited;
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << stop(QApplication::focusWidget());
    }
    QCOMPARE(visited,
             (QStringList{QStringLiteral("edtOutputVZ"), QStringLiteral("Button2"), QStringLiteral("RadioGroup1"),
                          QStringLiteral("Memo1"), QStringLiteral("edtInputVZ")}));

    // The radio group is one stop: its checked item, whichever that is.
    w.RadioGroup1Items->button(1)->setChecked(true);
    w.Button2->setFocus();
    QTest::keyClick(w.Button2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.RadioGroup1Items->button(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Memo1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.RadioGroup1Items->button(1));
    // Arrow keys still move between the items.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), w.RadioGroup1Items->button(0));
    QVERIFY(w.RadioGroup1Items->button(0)->isChecked());
  }

  void f4_and_the_button_open_the_edits_picker() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    int input_opened = 0;
    int output_opened = 0;
    w.FolderDialog1.set_runner([&](QFileDialog&) {
      ++input_opened;
      return int(QDialog::Rejected);
    });
    w.FolderDialog2.set_runner([&](QFileDialog&) {
      ++output_opened;
      return int(QDialog::Rejected);
    });

    const struct {
      Qt::KeyboardModifiers modifiers;
      bool opens;
    } keys[] = {{Qt::NoModifier, true},
                {Qt::ShiftModifier, true},
                {Qt::ControlModifier, false},
                {Qt::AltModifier, false},
                {Qt::ControlModifier | Qt::AltModifier, false}};
    for (const auto& key : keys) {
      const int before = input_opened;
      QTest::keyClick(w.edtInputVZ, Qt::Key_F4, key.modifiers);
      QCOMPARE(input_opened - before, key.opens ? 1 : 0);
    }
    QCOMPARE(output_opened, 0);
    QTest::keyClick(w.edtOutputVZ, Qt::Key_F4);
    QCOMPARE(output_opened, 1);
    QTest::mouseClick(w.edtOutputVZ->button(), Qt::LeftButton);
    QCOMPARE(output_opened, 2);
    QTest::mouseClick(w.edtInputVZ->button(), Qt::LeftButton);
    QCOMPARE(input_opened, 3);
  }

  void typing_into_an_edit_changes_nothing() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    w.edtInputVZ->setText(QStringLiteral("/tmp"));
    QApplication::clipboard()->setText(QStringLiteral("/elsewhere"));
    w.edtInputVZ->setFocus();
    w.edtInputVZ->selectAll();
    QTest::keyClicks(w.edtInputVZ, QStringLiteral("abc"));
    for (auto key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Return})
      QTest::keyClick(w.edtInputVZ, key);
    QTest::keyClick(w.edtInputVZ, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.edtInputVZ, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(w.edtInputVZ, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.edtInputVZ->text(), QStringLiteral("/tmp"));
    QCOMPARE(w.input_folder(), std::string("/tmp"));
  }

  void info_is_shown_modally() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    QDialog info(fixture.window.get());
    fixture.window->set_info_window(&info);
    bool was_modal = false;
    QTimer::singleShot(0, &info, [&] {
      was_modal = info.isVisible() && QApplication::activeModalWidget() == &info;
      info.reject();
    });
    fixture.window->Info2->trigger();
    QVERIFY(was_modal);
    QVERIFY(!info.isVisible());
    QVERIFY(fixture.window->isVisible());
  }

  void closing_when_idle_ends_at_once() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    bool asked = false;
    // The program ends: the event loop returns, and no question came up.
    QCOMPARE(rekuper::testing::exec_until_quit([&] {
               fixture.window->Beenden2->trigger();
               asked = QApplication::activeModalWidget() != nullptr;
             }),
             0);
    QVERIFY(!asked);
    QVERIFY(!fixture.window->isVisible());
  }
};

QTEST_MAIN(main_window_test)
#include "main_window_test.moc"
