// The main window against what it must show: places, texts, fonts, initial
// states, the menu and its options, tab order, the folder edits and closing
// when idle.

#include <QAbstractButton>
#include <QAccessible>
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
#include "window_expectations.hpp"

using rekuper::testing::client_rect;
using rekuper::testing::shown_window;

namespace {

namespace expected = rekuper::testing;

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// What a control shows, as the user reads it.
QString shown_text(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) return memo->toPlainText();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (auto* bar = dynamic_cast<const rekuper::level_bar*>(control)) return bar->text();
  if (auto* status = qobject_cast<const QStatusBar*>(control)) return status->findChild<QLabel*>()->text();
  return QString();
}

bool same(const rekuper::run_options& a, const rekuper::run_options& b) { return a == b; }

// Compares the controls of the window with the expected ones: where they
// stand (in the client area below the menu bar, or in their parent), what
// they show, in which font, and whether they are shown.
void check_controls(const TfrmMain& window, int dw = 0, int dh = 0, bool scan_bar_shown = false) {
  for (const expected::expected_control& at_start : expected::main_window_controls) {
    const expected::expected_control e = expected::main_control_after(at_start, dw, dh, scan_bar_shown);
    const QString name = qt(e.name);
    auto* control = window.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    if (!e.parent.empty()) QCOMPARE(control->parentWidget()->objectName(), qt(e.parent));
    const QRect actual = e.parent.empty() ? client_rect(window, control) : control->geometry();
    const QString where = QStringLiteral("%1: %2,%3 %4x%5")
                              .arg(name)
                              .arg(actual.x())
                              .arg(actual.y())
                              .arg(actual.width())
                              .arg(actual.height());
    if (!e.shown) {
      // hidden, it takes no room; where it stands then does not matter
    } else if (e.width == 0) {
      QVERIFY2(actual.topLeft() == QPoint(e.x, e.y), qPrintable(where));
      QVERIFY2(actual.width() >= control->fontMetrics().horizontalAdvance(shown_text(control)), qPrintable(where));
    } else {
      QVERIFY2(actual == QRect(e.x, e.y, e.width, e.height), qPrintable(where));
    }
    QCOMPARE(shown_text(control), qt(e.text));
    QVERIFY2(control->isVisible() == e.shown, qPrintable(name));
    if (!e.font.face.empty()) {
      const QFont font = control->font();
      QVERIFY2(font.family() == qt(e.font.face), qPrintable(name + QStringLiteral(": ") + font.family()));
      QVERIFY2(font.pixelSize() == e.font.pixels, qPrintable(name));
      QVERIFY2(font.bold() == e.font.bold && font.underline() == e.font.underline, qPrintable(name));
    }
  }
}

}  // namespace

class main_window_test : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void controls_stand_where_the_window_was_designed() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    QCOMPARE(w.windowTitle(), qt(expected::main_caption));
    QCOMPARE(w.centralWidget()->height() + w.statusBar()->height(), expected::main_client_height);
    QCOMPARE(w.width(), expected::main_client_width);
    check_controls(w);
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
      QCOMPARE(QFontInfo(w.Label1->font()).family(), QStringLiteral("Tahoma"));

    // Showing the scan bar inserts it under the run bar and shortens the log.
    w.AdvProgressBar2->set_visible(true);
    QTRY_VERIFY(w.Memo1->y() == 50);
    check_controls(w, 0, 0, true);
    w.AdvProgressBar2->set_visible(false);
    QTRY_VERIFY(w.Memo1->y() == 32);
    check_controls(w);

    // Resizing: Panel1's controls stay put, the rest follows width, the log also height.
    w.resize(w.width() + 120, w.height() + 60);
    QTRY_VERIFY(w.Panel1->width() == 594);
    check_controls(w, 120, 60);
  }

  void edits_carry_their_button_inside_the_right_end() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    for (rekuper::edit_with_button* edit : {fixture.window->edtInputVZ, fixture.window->edtOutputVZ}) {
      QToolButton* button = edit->button();
      QCOMPARE(button->text(), qt(expected::edit_button_text));
      QCOMPARE(button->width(), expected::edit_button_width);
      QVERIFY(button->isVisible());
      QVERIFY(edit->rect().contains(button->geometry()));
      QVERIFY(edit->width() - button->geometry().right() - 1 <= 3);  // flush with the frame
      QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
  }

  // Screen readers announce each control by its name, not by "..." or
  // nothing; the folder labels name their edits.
  void screen_readers_announce_the_controls_by_name() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    const auto announced = [](QWidget* control) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
      return face ? face->text(QAccessible::Name) : QStringLiteral("(no interface)");
    };
    for (const expected::expected_name& e : expected::main_window_names)
      QCOMPARE(announced(w.findChild<QWidget*>(qt(e.control))), qt(e.name));
    for (const expected::expected_name& e : expected::edit_button_names)
      QCOMPARE(announced(w.findChild<rekuper::edit_with_button*>(qt(e.control))->button()), qt(e.name));
    for (const expected::expected_label& e : expected::edit_labels) {
      auto* label = w.findChild<QLabel*>(qt(e.label));
      auto* edit = w.findChild<QWidget*>(qt(e.control));
      QCOMPARE(label->buddy(), edit);
      bool labelled = false;
      for (const auto& [other, relation] : QAccessible::queryAccessibleInterface(edit)->relations(QAccessible::Label))
        labelled = labelled || other->object() == label;
      QVERIFY2(labelled, qPrintable(qt(e.control)));
    }
  }

  void initial_states() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    QCOMPARE(w.font().pixelSize(), 11);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(w.edtInputVZ), static_cast<QLineEdit*>(w.edtOutputVZ)})
      QVERIFY(edit->isReadOnly());

    const QList<QAbstractButton*> items = w.RadioGroup1Items->buttons();
    QCOMPARE(items.size(), 2);
    for (int index = 0; index < 2; ++index)
      QCOMPARE(w.RadioGroup1Items->button(index)->text(), qt(expected::transfer_items[index]));
    QVERIFY(w.RadioGroup1Items->button(0)->isChecked());
    // two columns side by side
    QCOMPARE(w.RadioGroup1Items->button(0)->y(), w.RadioGroup1Items->button(1)->y());
    QVERIFY(w.RadioGroup1Items->button(0)->geometry().right() < w.RadioGroup1Items->button(1)->x());
    QCOMPARE(w.transfer_choice(), rekuper::transfer::copy);
    w.RadioGroup1Items->button(1)->click();
    QCOMPARE(w.transfer_choice(), rekuper::transfer::move);

    QVERIFY(!w.Button2->isDefault());
    QVERIFY(w.Button2->isEnabled());
    QVERIFY(w.Label3->alignment() & Qt::AlignHCenter);

    for (rekuper::level_bar* bar : {w.AdvProgressBar1, w.AdvProgressBar2}) {
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 100);
      QCOMPARE(bar->position(), 0);
    }

    QVERIFY(!w.Memo1->isReadOnly());
    QCOMPARE(w.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    QVERIFY(w.StatusBar1->isSizeGripEnabled());
    QVERIFY(w.StatusBar1Text->width() > w.StatusBar1->width() - 40);  // one text across the bar
    w.set_status_text("Prüfe auf HTML-Dokument...");
    QCOMPARE(w.StatusBar1Text->text(), QStringLiteral("Prüfe auf HTML-Dokument..."));
    QVERIFY(w.StatusBar1Text->isVisible());
  }

  void the_menu_as_designed_without_shortcuts_or_access_letters() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    const QList<QAction*> titles = w.menuBar()->actions();
    QCOMPARE(titles.size(), qsizetype(std::size(expected::main_menu)));
    for (qsizetype m = 0; m < titles.size(); ++m) {
      const expected::expected_menu& menu = expected::main_menu[m];
      QCOMPARE(titles[m]->text(), qt(menu.text));
      const QList<QAction*> items = titles[m]->menu()->actions();
      QCOMPARE(items.size(), qsizetype(menu.items.size()));
      for (qsizetype i = 0; i < items.size(); ++i) {
        const expected::expected_item& e = menu.items[static_cast<std::size_t>(i)];
        const QString what = qt(menu.text) + QStringLiteral(" > ") + qt(e.text);
        QVERIFY2(items[i]->isSeparator() == (e.kind == expected::expected_item_kind::separator), qPrintable(what));
        QVERIFY2(items[i]->isCheckable() == (e.kind == expected::expected_item_kind::check), qPrintable(what));
        QVERIFY2(!items[i]->isChecked(), qPrintable(what));
        QVERIFY2(items[i]->isEnabled() == e.enabled, qPrintable(what));
        if (e.kind == expected::expected_item_kind::separator) continue;
        QCOMPARE(items[i]->text(), qt(e.text));
        QVERIFY2(items[i]->font().bold() == e.bold, qPrintable(what));
        QVERIFY2((titles[m]->menu()->defaultAction() == items[i]) == e.bold, qPrintable(what));
      }
    }
    QCOMPARE(titles[0]->menu(), w.Datei2);
    QCOMPARE(titles[1]->menu(), w.options_menu);
    QCOMPARE(titles[2]->menu(), w.N2);
    QCOMPARE(w.Datei2->actions(), QList<QAction*>{w.Beenden2});
    QCOMPARE(w.N2->actions(), QList<QAction*>{w.Info2});
    for (QAction* action : titles + w.Datei2->actions() + w.options_menu->actions() + w.N2->actions()) {
      QVERIFY(!action->text().contains(QLatin1Char('&')));
      QVERIFY(QKeySequence::mnemonic(action->text()).isEmpty());
      QVERIFY(action->shortcuts().isEmpty());
    }
    for (auto* button : w.findChildren<QAbstractButton*>())
      QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
  }

  // Each ticked item is its option of the next run; a second choice unticks it.
  void the_options_are_the_ticked_items() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    QVERIFY(same(w.options(), rekuper::run_options{}));
    const struct {
      const char* item;
      bool rekuper::run_options::*option;
    } items[] = {{"extended", &rekuper::run_options::extended},
                 {"verify", &rekuper::run_options::verify},
                 {"fsck_rec", &rekuper::run_options::fsck_rec},
                 {"recursive", &rekuper::run_options::recursive},
                 {"by_type", &rekuper::run_options::by_type},
                 {"dry_run", &rekuper::run_options::dry_run},
                 {"hash", &rekuper::run_options::hash}};
    for (const auto& item : items) {
      QVERIFY2(w.option_item(item.item), item.item);
      w.option_item(item.item)->trigger();
      rekuper::run_options only_this;
      only_this.*item.option = true;
      QVERIFY(same(w.options(), only_this));
      w.option_item(item.item)->trigger();
      QVERIFY(same(w.options(), rekuper::run_options{}));
    }
    w.option_item("extended")->trigger();
    w.option_item("dry_run")->trigger();
    QVERIFY(same(w.options(), (rekuper::run_options{.extended = true, .dry_run = true})));

    // A new window (a new start) has nothing ticked.
    shown_window again;
    QVERIFY(same(again.window->options(), rekuper::run_options{}));
  }

  // Teilstücke zusammensetzen, right after Dateien prüfen und kürzen:
  // ticking it ticks that item too, unticking that item unticks it;
  // nothing ticked at a new start.
  void joining_pieces_ticks_checking_files_and_follows_it() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    const QList<QAction*> items = w.options_menu->actions();
    const qsizetype at = items.indexOf(w.option_item("join"));
    QVERIFY(at > 0);
    QCOMPARE(items[at]->text(), QStringLiteral("Teilstücke zusammensetzen"));
    QCOMPARE(items[at - 1], w.option_item("verify"));
    QAction* verify = w.option_item("verify");
    QAction* join = w.option_item("join");
    const auto ticked = [&] { return std::pair(verify->isChecked(), join->isChecked()); };
    QCOMPARE(ticked(), std::pair(false, false));
    join->trigger();
    QCOMPARE(ticked(), std::pair(true, true));
    QVERIFY(same(w.options(), (rekuper::run_options{.verify = true, .join = true})));
    verify->trigger();
    QCOMPARE(ticked(), std::pair(false, false));
    QVERIFY(same(w.options(), rekuper::run_options{}));
    join->trigger();
    join->trigger();
    QCOMPARE(ticked(), std::pair(true, false));
    join->trigger();
    shown_window again;
    QVERIFY(same(again.window->options(), rekuper::run_options{}));
    QVERIFY(!again.window->option_item("join")->isChecked());
  }

  // An option that implies another: ticking it ticks the other, unticking
  // the other unticks it; unticking it leaves the other as it is.
  void an_implied_option_follows_in_both_directions() {
    static constexpr std::string_view first[] = {"first"};
    static constexpr rekuper::option_row rows[] = {
        {.name = "first", .flag = "--first", .field = &rekuper::run_options::recursive, .menu_text = "Erste"},
        {.name = "second",
         .flag = "--second",
         .field = &rekuper::run_options::by_type,
         .menu_text = "Zweite",
         .implies = first},
    };
    shown_window fixture(rows);
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    QCOMPARE(w.options_menu->actions()[0]->text(), QStringLiteral("Erste"));
    QCOMPARE(w.options_menu->actions()[1]->text(), QStringLiteral("Zweite"));
    QAction* one = w.option_item("first");
    QAction* two = w.option_item("second");
    const auto ticked = [&] { return std::pair(one->isChecked(), two->isChecked()); };
    two->trigger();
    QCOMPARE(ticked(), std::pair(true, true));
    QVERIFY(same(w.options(), (rekuper::run_options{.recursive = true, .by_type = true})));
    one->trigger();
    QCOMPARE(ticked(), std::pair(false, false));
    QVERIFY(same(w.options(), rekuper::run_options{}));
    two->trigger();
    two->trigger();
    QCOMPARE(ticked(), std::pair(true, false));
    one->trigger();
    QCOMPARE(ticked(), std::pair(false, false));
    one->trigger();
    QCOMPARE(ticked(), std::pair(true, false));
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

  // Enter (and keypad Enter) presses "Los" when it has the focus, as Space
  // does; elsewhere it starts nothing, since there is no default button.
  void enter_presses_the_focused_button_only() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    const QString asked = QStringLiteral("Bitte gib das Verzeichnis der CHK-Dateien an !!!");
    for (QWidget* elsewhere :
         std::initializer_list<QWidget*>{w.edtInputVZ, w.edtOutputVZ, w.RadioGroup1Items->button(0)}) {
      elsewhere->setFocus();
      QTest::keyClick(elsewhere, Qt::Key_Return);
      QTest::keyClick(elsewhere, Qt::Key_Enter, Qt::KeypadModifier);
    }
    QCOMPARE(w.Memo1->toPlainText(), QString());
    QVERIFY(!w.Button2->isDefault());
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
      w.Memo1->clear();
      w.Button2->setFocus();
      QTest::keyClick(w.Button2, key, modifiers);
      QCOMPARE(w.Memo1->toPlainText(), asked);
    }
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
