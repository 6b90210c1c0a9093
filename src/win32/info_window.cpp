#include "info_window.hpp"

#include <shellapi.h>

#include "bevel.hpp"
#include "product.hpp"
#include "resource_ids.hpp"
#include "window_class.hpp"
#include "window_fonts.hpp"

using namespace rekuper::win32;

TfrmInfo* frmInfo = nullptr;

namespace {

constexpr int button1_id = 100;
constexpr int label10_id = 110;
constexpr int label12_id = 112;
constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

void shell_open(HWND owner, const std::wstring& target) {
  ::ShellExecuteW(owner, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

TfrmInfo::TfrmInfo() {
  const wchar_t* name = register_class<TfrmInfo>(L"TfrmInfo", 0, ::GetSysColorBrush(COLOR_BTNFACE), nullptr,
                                                 ::LoadIconW(module_instance(), icon_resource));
  RECT frame{0, 0, client_width, client_height};
  ::AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  window_ = ::CreateWindowExW(ex_style, name, L"Info", style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, module_instance(), this);
  const window_fonts& fonts = window_fonts::get();

  Label1 = label(L"Rekuper", 16, 20, fonts.title.get());
  // "Version 0.9.1" ends where the product name above it ends.
  const std::wstring version = L"Version " + product_version;
  RECT title;
  ::GetWindowRect(Label1, &title);
  ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&title), 2);
  Label2 = label(version, title.right - text_extent(fonts.normal.get(), version).cx, 52, fonts.normal.get());
  Label8 = label(copyright_notice, 16, 75, fonts.normal.get());
  Label9 = label(L"E-Mail:", 16, 94, fonts.normal.get());
  Label10 = label(mail_address, 54, 94, fonts.link.get());
  Label11 = label(L"Homepage:", 16, 113, fonts.normal.get());
  Label12 = label(homepage, 78, 113, fonts.link.get());
  ::SetWindowLongPtrW(Label10, GWLP_ID, label10_id);
  ::SetWindowLongPtrW(Label12, GWLP_ID, label12_id);
  ::SetWindowLongPtrW(Label10, GWL_STYLE, ::GetWindowLongPtrW(Label10, GWL_STYLE) | SS_NOTIFY);
  ::SetWindowLongPtrW(Label12, GWL_STYLE, ::GetWindowLongPtrW(Label12, GWL_STYLE) | SS_NOTIFY);
  Bevel1 = make_top_line_bevel(window_, 16, 144, 269, 13);
  Label3 = label(L"Wenn dir dieses Tool helfen konnte, würde ich mich", 16, 160, fonts.normal.get());
  Label4 = label(L"über eine kleine Spende sehr freuen.", 16, 175, fonts.normal.get());
  Label5 = label(L"Privatleuten ist es freigestellt zu Spenden.", 16, 194, fonts.normal.get());
  Label6 = label(L"Bei Firmen finde ich eine Spende von 10 Eurocent", 16, 213, fonts.normal.get());
  Label7 = label(L"für jede wiederhergestellte Datei sinnvoll.", 16, 228, fonts.normal.get());
  AdvPicture2 = std::make_unique<picture>(window_, 102, 255, 85, 37, donation_resource, L"Internet-Link");
  AdvPicture2->on_click = [this] { AdvPicture2Click(); };
  Bevel2 = make_top_line_bevel(window_, 16, 298, 269, 13);
  Button1 = make_child(window_, L"BUTTON", L"Ok", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 210, 317, 75, 25,
                       button1_id);
  open_link = [this](const std::wstring& target) { shell_open(owner_ != nullptr ? owner_ : window_, target); };
}

TfrmInfo::~TfrmInfo() {
  if (window_ != nullptr) ::DestroyWindow(window_);
}

HWND TfrmInfo::label(const std::wstring& text, int x, int y, HFONT font) {
  const SIZE size = text_extent(font, text);
  HWND control =
      make_child(window_, L"STATIC", text.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, x, y, size.cx, size.cy, 0);
  use_font(control, font);
  return control;
}

int TfrmInfo::ShowModal(HWND owner) {
  owner_ = owner;
  if (!shown_before_) {
    // The first showing is centred on the desktop; later ones keep the place.
    RECT box, desktop;
    ::GetWindowRect(window_, &box);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    const int width = box.right - box.left, height = box.bottom - box.top;
    ::SetWindowPos(window_, nullptr, desktop.left + (desktop.right - desktop.left - width) / 2,
                   desktop.top + (desktop.bottom - desktop.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    shown_before_ = true;
  }
  if (owner != nullptr) ::EnableWindow(owner, FALSE);
  ::SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  ::ShowWindow(window_, SW_SHOW);
  ::SetFocus(Button1);
  modal_ = true;
  MSG message;
  bool quit = false;
  int quit_code = 0;
  while (modal_) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      quit_code = static_cast<int>(message.wParam);
      break;
    }
    if (!::IsDialogMessageW(window_, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  modal_ = false;
  if (owner != nullptr) ::EnableWindow(owner, TRUE);
  ::ShowWindow(window_, SW_HIDE);
  if (owner != nullptr) ::SetActiveWindow(owner);
  if (quit) ::PostQuitMessage(quit_code);
  return mrCancel;
}

void TfrmInfo::close() { modal_ = false; }

void TfrmInfo::Label10Click() { open_link(L"mailto:" + mail_address); }
void TfrmInfo::Label12Click() { open_link(homepage); }
void TfrmInfo::AdvPicture2Click() { open_link(donation_page); }
void TfrmInfo::Button1Click() { close(); }

LRESULT TfrmInfo::handle(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case button1_id:
          if (HIWORD(w) == BN_CLICKED) Button1Click();
          return 0;
        case label10_id:
          if (HIWORD(w) == STN_CLICKED) Label10Click();
          return 0;
        case label12_id:
          if (HIWORD(w) == STN_CLICKED) Label12Click();
          return 0;
        case IDOK:  // Enter: a push button with the focus is pressed
          if (::GetFocus() == Button1) Button1Click();
          return 0;
        default:
          return 0;  // Escape (IDCANCEL) does nothing
      }
    case WM_SETCURSOR:
      if (is_link(reinterpret_cast<HWND>(w))) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(w);
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(dc, is_link(reinterpret_cast<HWND>(l)) ? RGB(0, 0, 0xFF) : ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CLOSE:
      close();  // hidden, not destroyed: the window lives for the next showing
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, w, l);
}
