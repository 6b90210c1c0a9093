#include "main_window.hpp"

#include <commctrl.h>

#include <algorithm>
#include <string_view>

#include "info_window.hpp"
#include "product.hpp"
#include "resource_ids.hpp"
#include "wide_text.hpp"
#include "window_class.hpp"
#include "window_fonts.hpp"

using namespace rekuper::win32;

TfrmMain* frmMain = nullptr;

namespace {

constexpr int edtInputVZ_id = 101;
constexpr int edtOutputVZ_id = 102;
constexpr int Button2_id = 103;
constexpr int RadioGroup1_id = 104;
constexpr int Kopieren_id = 105;
constexpr int Verschieben_id = 106;
constexpr int Label3_id = 107;
constexpr int Memo1_id = 108;
constexpr int StatusBar1_id = 109;
constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD ex_style = WS_EX_CONTROLPARENT;
// Repaints during a run: about 60 a second.
constexpr auto pump_interval = std::chrono::milliseconds(16);

HWND label(HWND parent, const std::wstring& text, int x, int y) {
  const SIZE size = text_extent(window_fonts::get().normal.get(), text);
  return make_child(parent, L"STATIC", text.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, x, y, size.cx, size.cy, 0);
}

HMENU make_menu() {
  HMENU bar = ::CreateMenu();
  HMENU file = ::CreatePopupMenu();
  ::AppendMenuW(file, MF_STRING, TfrmMain::Beenden2, L"Beenden");
  ::SetMenuDefaultItem(file, TfrmMain::Beenden2, FALSE);
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"Datei");
  HMENU help = ::CreatePopupMenu();
  ::AppendMenuW(help, MF_STRING, TfrmMain::Info2, L"Info");
  ::SetMenuDefaultItem(help, TfrmMain::Info2, FALSE);
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"?");
  return bar;
}

// The radio group holds its items; what they tell it goes on to the window.
LRESULT CALLBACK forward_to_window(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ::SendMessageW(::GetAncestor(window, GA_ROOT), message, w, l);
    case WM_ERASEBKGND: {
      RECT box;
      ::GetClientRect(window, &box);
      ::FillRect(reinterpret_cast<HDC>(w), &box, ::GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, forward_to_window, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, w, l);
}

bool is_our_window(HWND window) {
  wchar_t name[32] = {};
  ::GetClassNameW(window, name, 32);
  return std::wstring_view(name) == L"TfrmMain" || std::wstring_view(name) == L"TfrmInfo";
}

}  // namespace

namespace rekuper::win32 {

void dispatch_message(MSG& message) {
  HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && is_our_window(root) && ::IsDialogMessageW(root, &message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

}  // namespace rekuper::win32

TfrmMain::TfrmMain(rekuper::file_system& files) : engine_(*this, files) {
  HICON icon = ::LoadIconW(module_instance(), icon_resource);
  const wchar_t* name = register_class<TfrmMain>(L"TfrmMain", 0, ::GetSysColorBrush(COLOR_BTNFACE), nullptr, icon);
  MainMenu1 = make_menu();
  RECT frame{0, 0, client_width, client_height};
  ::AdjustWindowRectEx(&frame, style, TRUE, ex_style);
  const std::wstring caption = main_caption();
  window_ =
      ::CreateWindowExW(ex_style, name, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, MainMenu1, module_instance(), this);
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  create_controls();
  arrange();
}

TfrmMain::~TfrmMain() {
  if (window_ != nullptr) ::DestroyWindow(window_);
}

void TfrmMain::create_controls() {
  // Made in tab order: the order of creation is the order of the Tab key.
  Panel1 = std::make_unique<panel>(window_, 0, 0, client_width, panel1_height);
  HWND p1 = Panel1->hwnd();
  Label1 = label(p1, L"Ordner der CHK Dateien", 8, 23);
  edtInputVZ = std::make_unique<edit_button>(p1, 130, 20, 334, 21, edtInputVZ_id);
  edtInputVZ->on_click_button = [this] { edtInputVZClickBtn(); };
  Label2 = label(p1, L"Ausgabe der Dateien", 8, 50);
  edtOutputVZ = std::make_unique<edit_button>(p1, 130, 47, 334, 21, edtOutputVZ_id);
  edtOutputVZ->on_click_button = [this] { edtOutputVZClickBtn(); };
  Button2 = make_child(p1, L"BUTTON", L"Los", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 376, 107, 88, 25, Button2_id);
  RadioGroup1 = make_child(p1, L"BUTTON", L"", WS_VISIBLE | WS_CLIPCHILDREN | BS_GROUPBOX, 130, 70, 334, 31,
                           RadioGroup1_id, WS_EX_CONTROLPARENT);
  ::SetWindowSubclass(RadioGroup1, forward_to_window, 1, 0);
  const int item_width = (334 - 16) / 2;
  RadioGroup1Items[0] =
      make_child(RadioGroup1, L"BUTTON", L"Kopieren", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 8, 11,
                 item_width, 16, Kopieren_id);
  RadioGroup1Items[1] = make_child(RadioGroup1, L"BUTTON", L"Verschieben", WS_VISIBLE | BS_AUTORADIOBUTTON,
                                   8 + item_width, 11, item_width, 16, Verschieben_id);
  ::SendMessageW(RadioGroup1Items[0], BM_SETCHECK, BST_CHECKED, 0);

  Panel2 =
      std::make_unique<panel>(window_, 0, panel1_height, client_width, client_height - panel1_height - status_height);
  HWND p2 = Panel2->hwnd();
  Label3 = make_child(p2, L"STATIC", L"", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 1, 1, client_width - 2, label3_height,
                      Label3_id);
  AdvProgressBar1 = std::make_unique<level_bar>(p2, 1, 1 + label3_height, client_width - 2, bar_height, true);
  AdvProgressBar2 =
      std::make_unique<level_bar>(p2, 1, 1 + label3_height + bar_height, client_width - 2, bar_height, false);
  AdvProgressBar2->on_visibility_change([](void* self) { static_cast<TfrmMain*>(self)->arrange(); }, this);
  Memo1 = make_child(p2, L"EDIT", L"",
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN |
                         ES_AUTOVSCROLL | ES_NOHIDESEL,
                     1, 32, client_width - 2, 100, Memo1_id, WS_EX_CLIENTEDGE);
  ::SendMessageW(Memo1, EM_SETLIMITTEXT, 0, 0);  // no limit but memory

  StatusBar1 = ::CreateWindowExW(
      0, STATUSCLASSNAMEW, L"",
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
      client_height - status_height, client_width, status_height, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(StatusBar1_id)), module_instance(), nullptr);
  use_font(StatusBar1, window_fonts::get().normal.get());
  ::SendMessageW(StatusBar1, SB_SIMPLE, TRUE, 0);
}

void TfrmMain::arrange() {
  if (!Memo1) return;
  RECT client;
  ::GetClientRect(window_, &client);
  const int width = client.right, height = client.bottom;
  const int panel2_height = std::max(0, height - panel1_height - status_height);
  const int inner = std::max(0, width - 2 * panel::bevel);
  ::MoveWindow(Panel1->hwnd(), 0, 0, width, panel1_height, TRUE);
  ::MoveWindow(StatusBar1, 0, height - status_height, width, status_height, TRUE);
  ::MoveWindow(Panel2->hwnd(), 0, panel1_height, width, panel2_height, TRUE);
  int y = panel::bevel;
  ::MoveWindow(Label3, panel::bevel, y, inner, label3_height, TRUE);
  y += label3_height;
  ::MoveWindow(AdvProgressBar1->hwnd(), panel::bevel, y, inner, bar_height, TRUE);
  y += bar_height;
  if (AdvProgressBar2->visible()) {
    ::MoveWindow(AdvProgressBar2->hwnd(), panel::bevel, y, inner, bar_height, TRUE);
    y += bar_height;
  }
  ::MoveWindow(Memo1, panel::bevel, y, inner, std::max(0, panel2_height - panel::bevel - y), TRUE);
}

std::string TfrmMain::input_folder() { return to_utf8(edtInputVZ->text()); }
std::string TfrmMain::output_folder() { return to_utf8(edtOutputVZ->text()); }

rekuper::transfer TfrmMain::transfer_choice() {
  if (::SendMessageW(RadioGroup1Items[0], BM_GETCHECK, 0, 0) == BST_CHECKED) return rekuper::transfer::copy;
  if (::SendMessageW(RadioGroup1Items[1], BM_GETCHECK, 0, 0) == BST_CHECKED) return rekuper::transfer::move;
  return rekuper::transfer::none;
}

void TfrmMain::clear_log() { ::SetWindowTextW(Memo1, L""); }

void TfrmMain::append_log(std::string_view line) {
  // Each line ends in CR LF, as the lines of a memo do.
  const std::wstring text = to_wide(line) + L"\r\n";
  const int end = ::GetWindowTextLengthW(Memo1);
  ::SendMessageW(Memo1, EM_SETSEL, end, end);
  ::SendMessageW(Memo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TfrmMain::set_caption(std::string_view text) { ::SetWindowTextW(Label3, to_wide(text).c_str()); }

void TfrmMain::set_status_text(std::string_view text) {
  ::SendMessageW(StatusBar1, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(to_wide(text).c_str()));
}

void TfrmMain::process_messages() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < pump_interval) return;
  last_pump_ = now;
  pump_messages();
}

void TfrmMain::pump_messages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that waits for it
      return;
    }
    dispatch_message(message);
  }
}

void TfrmMain::edtInputVZClickBtn() {
  if (FolderDialog1.execute(window_)) edtInputVZ->set_text(FolderDialog1.directory());
}

void TfrmMain::edtOutputVZClickBtn() {
  if (FolderDialog2.execute(window_)) edtOutputVZ->set_text(FolderDialog2.directory());
}

void TfrmMain::Beenden2Click() { ::SendMessageW(window_, WM_CLOSE, 0, 0); }

void TfrmMain::Info2Click() {
  if (info_window_ != nullptr && !info_window_->showing()) info_window_->ShowModal(window_);
}

void TfrmMain::Button2Click() {
  if (engine_.running()) return;  // a click that the run's own message handling let through
  const bool had_focus = ::GetFocus() == Button2;
  ::EnableWindow(Button2, FALSE);
  engine_.run();
  ::EnableWindow(Button2, TRUE);
  if (close_pending_) {
    ::DestroyWindow(window_);
    return;
  }
  if (had_focus && ::GetForegroundWindow() == window_) ::SetFocus(Button2);
}

LRESULT TfrmMain::handle(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case Button2_id:
          if (HIWORD(w) == BN_CLICKED) Button2Click();
          return 0;
        case Beenden2:
          if (HIWORD(w) == 0) Beenden2Click();
          return 0;
        case Info2:
          if (HIWORD(w) == 0) Info2Click();
          return 0;
        case IDOK: {
          // Enter: a push button with the focus is pressed; nothing else.
          HWND focus = ::GetFocus();
          wchar_t name[16] = {};
          ::GetClassNameW(focus, name, 16);
          const LONG kind = ::GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK;
          if (focus != nullptr && ::IsChild(window, focus) && std::wstring_view(name) == L"Button" &&
              (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON))
            ::SendMessageW(focus, BM_CLICK, 0, 0);
          return 0;
        }
        default:
          return 0;
      }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(w);
      const HWND control = reinterpret_cast<HWND>(l);
      if (control == edtInputVZ->hwnd() || control == edtOutputVZ->hwnd()) {
        // The read-only edits keep the window colour.
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      }
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SIZE:
      arrange();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(w) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window, focus)) focus_ = focus;
      } else {
        ::SetFocus(focus_ != nullptr && ::IsWindow(focus_) ? focus_ : edtInputVZ->hwnd());
      }
      return 0;
    case WM_CLOSE:
      if (engine_.running()) {
        close_pending_ = true;  // the run writes its last line first
        return 0;
      }
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, w, l);
}
