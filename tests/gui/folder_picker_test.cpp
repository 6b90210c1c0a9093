// The folder pickers of the main window, run through an injected runner
// that works the real dialog the way a user would.

#include "folder_picker.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include "edit_with_button.hpp"
#include "gui_fixture.hpp"
#include "start_up.hpp"

using rekuper::folder_picker;
using rekuper::testing::shown_window;

namespace {

// Hidden and system entries are listed too, so a dot file left behind is noticed. Without
// NoDotAndDotDot no folder would ever look empty.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The dialog's confirming button, as the user presses it.
void press_confirm(QFileDialog& dialog) {
  // A failed QVERIFY records the failure and leaves only this function; the runner that called it
  // carries on and returns the dialog's result.
  auto* box = dialog.findChild<QDialogButtonBox*>();
  QVERIFY(box);
  QPushButton* button = box->button(QDialogButtonBox::Open);
  QVERIFY(button);
  QVERIFY(button->isEnabled());
  button->click();
}

// Confirms `folder` (browsed to, nothing else selected) and notes where the
// dialog opened.
folder_picker::dialog_runner confirm(const QString& folder, QString* opened_at = nullptr) {
  // The folder is captured by value because the runner is called after this function has returned.
  // The string behind opened_at must outlive the runner.
  return [folder, opened_at](QFileDialog& dialog) {
    // Read before setDirectory, which would replace the place where the picker opened the dialog.
    if (opened_at) *opened_at = dialog.directory().absolutePath();
    dialog.setDirectory(folder);
    press_confirm(dialog);
    // No event loop is run here: the click finishes the dialog at once, and result() holds what it
    // was closed with.
    return dialog.result();
  };
}

folder_picker::dialog_runner cancel(QString* opened_at = nullptr) {
  return [opened_at](QFileDialog& dialog) {
    if (opened_at) *opened_at = dialog.directory().absolutePath();
    dialog.reject();
    return dialog.result();
  };
}

// Shows the dialog and does everything in it that could make a folder:
// the new-folder button and every action the dialog holds.
folder_picker::dialog_runner try_to_make_a_folder(bool* button_shown) {
  return [button_shown](QFileDialog& dialog) {
    dialog.show();
    // The cast gives both return statements the type int, which the lambda's deduced return type
    // needs. On this way out the caller's flag keeps its value.
    if (!QTest::qWaitForWindowExposed(&dialog)) return int(QDialog::Rejected);
    auto* button = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"));
    *button_shown = button && button->isVisible();
    // A hidden button is clicked as well, since click() does not depend on visibility. That shows
    // whether hiding it is all that stands in the way of a new folder.
    if (button) button->click();
    for (QAction* action : dialog.findChildren<QAction*>())
      if (action->objectName().contains(QLatin1String("folder"), Qt::CaseInsensitive)) action->trigger();
    QCoreApplication::processEvents();
    dialog.reject();
    return dialog.result();
  };
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, except that initTestCase comes
// first and cleanupTestCase last wherever they stand. The temporary settings folder is a member so
// that it lasts through all of them.
class folder_picker_test : public QObject {
  Q_OBJECT

  QTemporaryDir config_home;

 private Q_SLOTS:
  void folder_texts() {
    const struct {
      const char* path;
      const char* text;
    } cases[] = {{"/", "/"}, {"//", "/"}, {"/home/", "/home"}, {"/a//b/", "/a/b"}, {"/a/b", "/a/b"}};
    // Repeated separators shrink to one and a trailing one goes, but the root keeps its only one:
    // "//" gives "/", "/a//b/" gives "/a/b".
    for (const auto& c : cases) QCOMPARE(rekuper::folder_text(QLatin1String(c.path)), QLatin1String(c.text));
  }

  void confirm_sets_the_edit_and_cancel_changes_nothing() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    QTemporaryDir input;
    QTemporaryDir output;

    // The added separator must not reach the edit or the remembered folder; both are compared with
    // the cleaned path.
    w.FolderDialog1.set_runner(confirm(input.path() + QStringLiteral("/")));
    // F4 in the edit has to open the picker just as the click handler does, which the later steps
    // call directly.
    QTest::keyClick(w.edtInputVZ, Qt::Key_F4);
    QCOMPARE(w.edtInputVZ->text(), QDir::cleanPath(input.path()));
    QCOMPARE(w.FolderDialog1.directory(), QDir::cleanPath(input.path()));

    w.FolderDialog1.set_runner(cancel());
    w.edtInputVZClickBtn();
    QCOMPARE(w.edtInputVZ->text(), QDir::cleanPath(input.path()));
    QCOMPARE(w.FolderDialog1.directory(), QDir::cleanPath(input.path()));

    // The root is the one folder whose text ends in a separator, and it has to survive up to
    // output_folder().
    w.FolderDialog2.set_runner(confirm(QStringLiteral("/")));
    w.edtOutputVZClickBtn();
    QCOMPARE(w.edtOutputVZ->text(), QStringLiteral("/"));
    QCOMPARE(w.output_folder(), std::string("/"));
    QCOMPARE(w.edtInputVZ->text(), QDir::cleanPath(input.path()));

    // A folder that is gone when confirmed counts as a cancel.
    w.FolderDialog2.set_runner([&](QFileDialog& dialog) {
      // The order matters: the folder still exists when it is confirmed, so the dialog reports
      // acceptance, and it is gone by the time the picker gets the result. The edit must then keep
      // the "/" from the step before.
      dialog.setDirectory(output.path());
      press_confirm(dialog);
      QDir(output.path()).removeRecursively();
      return dialog.result();
    });
    w.edtOutputVZClickBtn();
    QCOMPARE(w.edtOutputVZ->text(), QStringLiteral("/"));
  }

  void each_picker_remembers_its_own_folder() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;
    // Held by pointer so that the folder can be deleted in the middle of the test.
    auto first = std::make_unique<QTemporaryDir>();
    QTemporaryDir second;
    const QString current = QDir::currentPath();
    QString opened;

    // Both start at the current directory.
    w.FolderDialog1.set_runner(confirm(first->path(), &opened));
    w.edtInputVZClickBtn();
    QCOMPARE(opened, current);
    // The first picker has already confirmed a folder by now, so a memory shared by both would
    // show up as a wrong opening place here.
    w.FolderDialog2.set_runner(confirm(second.path(), &opened));
    w.edtOutputVZClickBtn();
    QCOMPARE(opened, current);

    // Later openings start at the folder last confirmed in that picker.
    w.FolderDialog1.set_runner(cancel(&opened));
    w.edtInputVZClickBtn();
    QCOMPARE(opened, QDir::cleanPath(first->path()));
    w.FolderDialog2.set_runner(cancel(&opened));
    w.edtOutputVZClickBtn();
    QCOMPARE(opened, QDir::cleanPath(second.path()));

    // A remembered folder that was deleted meanwhile: back to the current directory.
    first.reset();
    w.FolderDialog1.set_runner(cancel(&opened));
    w.edtInputVZClickBtn();
    QCOMPARE(opened, current);
    QCOMPARE(w.FolderDialog1.directory(), current);
  }

  void only_the_output_picker_can_make_a_folder() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    TfrmMain& w = *fixture.window;

    const struct {
      folder_picker* picker;
      void (TfrmMain::*handler)();
      bool offers;
    } pickers[] = {{&w.FolderDialog1, &TfrmMain::edtInputVZClickBtn, false},
                   {&w.FolderDialog2, &TfrmMain::edtOutputVZClickBtn, true}};
    // Each picker starts in a new, empty folder, so any entry found there afterwards was made
    // through the dialog.
    for (const auto& p : pickers) {
      QTemporaryDir place;
      p.picker->set_directory(place.path());
      bool button_shown = false;
      p.picker->set_runner(try_to_make_a_folder(&button_shown));
      (w.*p.handler)();
      QCOMPARE(button_shown, p.offers);
      // Checked apart from the button, because an action of the dialog could still make a folder
      // while the button is hidden.
      QCOMPARE(!entries(place.path()).isEmpty(), p.offers);
    }
  }

  void initTestCase() {
    // Nothing the program does may land in the user's settings.
    QVERIFY(config_home.isValid());
    // Set before prepare_application and before the first window, so that settings looked up from
    // then on lie in the temporary folder. cleanupTestCase expects it to be still empty at the
    // end.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home.path()));
    rekuper::prepare_application(*qApp);
  }

  void cleanupTestCase() { QCOMPARE(entries(config_home.path()), QStringList()); }

  void opens_centred_on_the_screen_with_german_buttons() {
    shown_window fixture;
    QVERIFY(fixture.ready());
    QPoint centre;
    QPoint screen_centre;
    QStringList buttons;
    // The runner only collects values, and the checks follow after the handler: the QVERIFY macros
    // use a plain return, which does not fit a lambda returning int.
    fixture.window->FolderDialog1.set_runner([&](QFileDialog& dialog) {
      dialog.show();
      if (!QTest::qWaitForWindowExposed(&dialog)) return int(QDialog::Rejected);
      centre = dialog.frameGeometry().center();
      screen_centre = dialog.screen()->availableGeometry().center();
      // The ampersand marks the shortcut letter and would spoil the comparison. It is removed from
      // a copy of the text, not from the button.
      for (QPushButton* button : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        buttons << button->text().remove(QLatin1Char('&'));
      dialog.reject();
      return dialog.result();
    });
    fixture.window->edtInputVZClickBtn();
    // One pixel of tolerance, because centres are whole numbers: a width of 100 starting at 0 has
    // its centre at 49, not 49.5.
    QVERIFY(qAbs(centre.x() - screen_centre.x()) <= 1);
    QVERIFY(qAbs(centre.y() - screen_centre.y()) <= 1);
    // Without the translation file only the button texts are skipped; the position has been
    // checked by then.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
      QSKIP("German Qt translations not installed");
    QVERIFY2(buttons.contains(QStringLiteral("Auswählen")), qPrintable(buttons.join(QLatin1Char(','))));
    QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(QLatin1Char(','))));
  }
};

// Supplies main() with a QApplication, which exists before initTestCase runs. The moc output is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(folder_picker_test)
#include "folder_picker_test.moc"
