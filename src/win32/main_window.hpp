#pragma once
// The main window frmMain: the two folder edits with their pickers, the
// copy/move choice, "Los", the progress caption, the two level bars, the
// log and the status bar. It is the view of the run and starts the run
// from "Los"; during a run "Los" is off and a close waits for its end.

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

#include "edit_button.hpp"
#include "file_system.hpp"
#include "folder_picker.hpp"
#include "level_bar.hpp"
#include "panel.hpp"
#include "recovery.hpp"
#include "run_view.hpp"

class TfrmInfo;

class TfrmMain : public rekuper::run_view {
 public:
  static constexpr int client_width = 474;
  static constexpr int client_height = 405;
  static constexpr int panel1_height = 141;
  static constexpr int label3_height = 13;
  static constexpr int bar_height = 18;
  static constexpr int status_height = 19;

  explicit TfrmMain(rekuper::file_system& files);
  ~TfrmMain() override;
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  HWND hwnd() const { return window_; }
  void set_info_window(TfrmInfo* info) { info_window_ = info; }
  rekuper::recovery& engine() { return engine_; }
  bool close_pending() const { return close_pending_; }

  // rekuper::run_view
  std::string input_folder() override;
  std::string output_folder() override;
  rekuper::transfer transfer_choice() override;
  void clear_log() override;
  void append_log(std::string_view line) override;
  rekuper::progress_bar& run_bar() override { return *AdvProgressBar1; }
  rekuper::progress_bar& scan_bar() override { return *AdvProgressBar2; }
  void set_caption(std::string_view text) override;
  void set_status_text(std::string_view text) override;
  void process_messages() override;

  // Handlers.
  void edtInputVZClickBtn();
  void edtOutputVZClickBtn();
  void Beenden2Click();
  void Info2Click();
  void Button2Click();

  // Controls, named as the window's designer named them.
  std::unique_ptr<rekuper::win32::panel> Panel1;
  HWND Label1 = nullptr;
  std::unique_ptr<rekuper::win32::edit_button> edtInputVZ;
  HWND Label2 = nullptr;
  std::unique_ptr<rekuper::win32::edit_button> edtOutputVZ;
  HWND RadioGroup1 = nullptr;
  HWND RadioGroup1Items[2] = {nullptr, nullptr};  // "Kopieren", "Verschieben"
  HWND Button2 = nullptr;
  std::unique_ptr<rekuper::win32::panel> Panel2;
  HWND Label3 = nullptr;
  std::unique_ptr<rekuper::win32::level_bar> AdvProgressBar1;
  std::unique_ptr<rekuper::win32::level_bar> AdvProgressBar2;
  HWND Memo1 = nullptr;
  HWND StatusBar1 = nullptr;
  rekuper::win32::folder_picker FolderDialog1{false};
  rekuper::win32::folder_picker FolderDialog2{true};
  HMENU MainMenu1 = nullptr;

  // Menu item ids.
  static constexpr int Beenden2 = 201;
  static constexpr int Info2 = 202;

  LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l);

 private:
  void create_controls();
  void arrange();
  void pump_messages();

  HWND window_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was left
  rekuper::recovery engine_;
  TfrmInfo* info_window_ = nullptr;
  bool close_pending_ = false;
  std::chrono::steady_clock::time_point last_pump_{};
};

// frmMain, made at start-up.
extern TfrmMain* frmMain;

namespace rekuper::win32 {
// Handles one message of the thread's queue as the message loop does:
// the keys that move between controls go to the window they belong to.
void dispatch_message(MSG& message);
}  // namespace rekuper::win32
