#pragma once
// A folder picker over the non-native file dialog, showing folders only.
// It remembers its own directory: the current directory at first, then the
// folder last confirmed; a directory that no longer exists is reset to the
// current directory before the dialog opens. The dialog opens centred on
// the screen. Without the new-folder option no folder can be made from it.
// (The Windows program's picker has the same interface over the shell's
// folder browser.)

#include <QFileDialog>
#include <QString>
#include <functional>

namespace rekuper {

class folder_picker {
 public:
  enum class new_folder { offered, not_offered };

  // Runs the prepared dialog and returns its result code; tests replace it
  // to confirm or cancel without a modal loop.
  using dialog_runner = std::function<int(QFileDialog&)>;

  explicit folder_picker(new_folder option);

  // Shows the dialog; true when the user confirmed a folder, which is then
  // the new directory(). A cancel leaves directory() as it was.
  bool execute(QWidget* owner);

  const QString& directory() const { return directory_; }
  void set_directory(const QString& folder) { directory_ = folder; }

  bool offers_new_folder() const { return option_ == new_folder::offered; }
  void set_runner(dialog_runner runner) { runner_ = std::move(runner); }

  // Prepares a dialog as execute shows it (folder, options, no new-folder
  // button where none is offered).
  void prepare(QFileDialog& dialog) const;

 private:
  new_folder option_;
  QString directory_;
  dialog_runner runner_;
};

// A confirmed folder as the edits show it: the root as "/", every other
// folder without a trailing "/".
QString folder_text(const QString& path);

}  // namespace rekuper
