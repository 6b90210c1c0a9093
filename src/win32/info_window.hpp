#pragma once
// The info window frmInfo: the product and its version, the copyright
// notice, the mail and homepage links, the request for a donation with the
// donation picture, and "Ok", built from the window's design (src/ui) at
// the places of a layout scale. A stay-on-top tool window of a fixed size,
// created hidden at start-up and shown modally from the main window's
// "Info"; closing only hides it, and the next showing finds it where it was.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout_scale.hpp"
#include "made_control.hpp"
#include "monitor_dpi.hpp"
#include "picture.hpp"
#include "window_design.hpp"
#include "window_fonts.hpp"

class TfrmInfo {
 public:
  static constexpr int mrCancel = 2;

  TfrmInfo();
  ~TfrmInfo();
  TfrmInfo(const TfrmInfo&) = delete;
  TfrmInfo& operator=(const TfrmInfo&) = delete;

  HWND hwnd() const { return window_; }

  // Shows the window modally over owner (whose input is off meanwhile) and
  // returns mrCancel once it was closed.
  int ShowModal(HWND owner);
  bool showing() const { return modal_; }

  // Handlers.
  void Label10Click();
  void Label12Click();
  void AdvPicture2Click();
  void Button1Click();

  // Opens a link; ShellExecuteW "open" unless a test puts its own here.
  std::function<void(const std::wstring&)> open_link;

  // Controls, named as the window's designer named them.
  HWND Label1 = nullptr, Label2 = nullptr, Label8 = nullptr, Label9 = nullptr, Label10 = nullptr, Label11 = nullptr,
       Label12 = nullptr, Bevel1 = nullptr, Label3 = nullptr, Label4 = nullptr, Label5 = nullptr, Label6 = nullptr,
       Label7 = nullptr, Bevel2 = nullptr, Button1 = nullptr;
  rekuper::win32::picture* AdvPicture2 = nullptr;

  // A control of the design by its name; null for a name it does not hold.
  HWND control(std::string_view name) const;

  LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l);

 private:
  HWND make_control(const rekuper::ui::control_design& design, int id);
  void apply_scale();
  void rescale(int dpi);
  void bind_controls();
  void open_target_of(std::string_view name);
  void close();
  void on_command(WORD id, WORD code, HWND from);
  void on_activate(WORD state);
  bool is_link(HWND control) const { return control == Label10 || control == Label12; }

  rekuper::win32::layout_scale scale_{rekuper::win32::dpi_at({0, 0})};  // the primary monitor's, to begin with
  rekuper::win32::window_fonts fonts_{scale_};
  HWND window_ = nullptr;
  HWND owner_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was left
  std::vector<rekuper::win32::made_control> controls_;
  std::vector<std::unique_ptr<rekuper::win32::picture>> pictures_;
  bool modal_ = false;
  bool shown_before_ = false;
};

// frmInfo, made at start-up.
extern TfrmInfo* frmInfo;
