#include "folder_picker.hpp"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

namespace rekuper {

namespace {

// Moves itself to the middle of its screen as it is shown.
class centred_dialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    if (event->spontaneous()) return;
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where) return;
    QRect frame = frameGeometry();
    frame.moveCenter(where->availableGeometry().center());
    move(frame.topLeft());
  }
};

void remove_new_folder(QFileDialog& dialog) {
  // The read-only option alone only greys the button; the action behind it
  // and its context-menu entry keep working. Take both away.
  for (QToolButton* button : dialog.findChildren<QToolButton*>(QStringLiteral("newFolderButton"))) {
    button->disconnect();
    button->setEnabled(false);
    button->hide();
  }
  for (QAction* action : dialog.findChildren<QAction*>()) {
    if (action->objectName() != QLatin1String("qt_new_folder_action")) continue;
    action->disconnect();
    action->setEnabled(false);
    action->setVisible(false);
    for (QObject* user : action->associatedObjects())
      if (auto* widget = qobject_cast<QWidget*>(user)) widget->removeAction(action);
  }
}

}  // namespace

QString folder_text(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  return clean.isEmpty() ? QStringLiteral("/") : clean;
}

folder_picker::folder_picker(new_folder option)
    : option_(option), directory_(QDir::currentPath()), runner_([](QFileDialog& dialog) { return dialog.exec(); }) {}

void folder_picker::prepare(QFileDialog& dialog) const {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDirectory(directory_);
  if (!offers_new_folder()) {
    dialog.setOption(QFileDialog::ReadOnly, true);
    remove_new_folder(dialog);
  }
}

bool folder_picker::execute(QWidget* owner) {
  if (!QFileInfo(directory_).isDir()) directory_ = QDir::currentPath();

  centred_dialog dialog(owner);
  prepare(dialog);
  if (runner_(dialog) != QDialog::Accepted) return false;

  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  const QFileInfo folder(chosen.first());
  if (!folder.isDir()) return false;
  directory_ = folder_text(folder.absoluteFilePath());
  return true;
}

}  // namespace rekuper
