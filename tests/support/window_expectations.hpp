#pragma once
// What the two windows must show, written out by hand: the window tests of
// both window layers compare the real windows against this, never against
// the design table the windows are built from.

#include <span>
#include <string_view>

namespace rekuper::testing {

struct expected_font {
  std::string_view face;  // empty: the control shows no text of its own
  int pixels = 0;
  bool bold = false;
  bool underline = false;
};

inline constexpr expected_font tahoma{"Tahoma", 11};
inline constexpr expected_font tahoma_title{"Tahoma", 27, true};
inline constexpr expected_font tahoma_link{"Tahoma", 11, false, true};
inline constexpr expected_font verdana{"Verdana", 13};
inline constexpr expected_font no_text{};

struct expected_control {
  std::string_view name;
  std::string_view parent;  // empty: the window's client area (below the menu bar)
  std::string_view text;    // what it shows at start
  int x, y;
  int width, height;  // 0 x 0: sized to its text
  expected_font font;
  int tab_stop = -1;  // its place in the Tab order; -1 none
  bool shown = true;
  std::string_view ends_with = {};  // a label that ends where that one ends (x not fixed)
};

inline constexpr std::string_view main_caption = "Rekuper Version " REKUPER_VERSION " - © 2026 die Rekuper-Entwickler";
inline constexpr int main_client_width = 474;
inline constexpr int main_client_height = 405;

// The main window at its designed size, the scan bar hidden.
inline constexpr expected_control main_window_controls[] = {
    {"Panel1", "", "", 0, 0, 474, 141, no_text},
    {"Label1", "Panel1", "Ordner der CHK Dateien", 8, 23, 0, 0, tahoma},
    {"edtInputVZ", "Panel1", "", 130, 20, 334, 21, tahoma, 0},
    {"Label2", "Panel1", "Ausgabe der Dateien", 8, 50, 0, 0, tahoma},
    {"edtOutputVZ", "Panel1", "", 130, 47, 334, 21, tahoma, 1},
    {"RadioGroup1", "Panel1", "", 130, 70, 334, 31, tahoma, 3},
    {"Button2", "Panel1", "Los", 376, 107, 88, 25, tahoma, 2},
    {"Panel2", "", "", 0, 141, 474, 245, no_text},
    {"Label3", "Panel2", "", 1, 1, 472, 13, tahoma},
    {"AdvProgressBar1", "Panel2", "0%", 1, 14, 472, 18, verdana},
    {"AdvProgressBar2", "Panel2", "0%", 1, 32, 472, 18, verdana, -1, false},
    {"Memo1", "Panel2", "", 1, 32, 472, 212, tahoma, 4},
    {"StatusBar1", "", "", 0, 386, 474, 19, tahoma},
};
// A control of the main window after the window grew by dw x dh pixels,
// with the scan bar shown or hidden: Panel1's controls keep their places,
// the panels, the caption, the bars, the log and the status bar follow the
// width, the log and Panel2 also the height; the scan bar, shown, pushes
// the log down by its 18 pixels.
inline expected_control main_control_after(const expected_control& at_start, int dw, int dh, bool scan_bar_shown) {
  expected_control c = at_start;
  const std::string_view name = c.name;
  const bool follows_width = c.parent == "Panel2" || name == "Panel1" || name == "Panel2" || name == "StatusBar1";
  if (follows_width) c.width += dw;
  if (name == "Panel2" || name == "Memo1") c.height += dh;
  if (name == "StatusBar1") c.y += dh;
  if (name == "Memo1" && scan_bar_shown) {
    c.y += 18;
    c.height -= 18;
  }
  if (name == "AdvProgressBar2") c.shown = scan_bar_shown;
  return c;
}

// What a screen reader announces for a control, where the control shows no
// name of its own (an edit, by the label before it; the edits' "..."
// buttons; the log, the bars, the status bar, the donation picture).
struct expected_name {
  std::string_view control;
  std::string_view name;
};
inline constexpr expected_name main_window_names[] = {
    {"edtInputVZ", "Ordner der CHK Dateien"},
    {"edtOutputVZ", "Ausgabe der Dateien"},
    {"Memo1", "Protokoll"},
    {"AdvProgressBar1", "Fortschritt des Laufs"},
    {"AdvProgressBar2", "Fortschritt der Prüfung"},
    {"StatusBar1", "Status"},
};
inline constexpr expected_name edit_button_names[] = {
    {"edtInputVZ", "Ordner der CHK Dateien wählen"},
    {"edtOutputVZ", "Ausgabeordner wählen"},
};
inline constexpr expected_name info_window_names[] = {{"AdvPicture2", "Spenden"}};
// The label that names an edit, and so stands right before it.
struct expected_label {
  std::string_view label;
  std::string_view control;
};
inline constexpr expected_label edit_labels[] = {{"Label1", "edtInputVZ"}, {"Label2", "edtOutputVZ"}};

inline constexpr std::string_view transfer_items[] = {"Kopieren", "Verschieben"};
inline constexpr std::string_view edit_button_text = "...";
inline constexpr int edit_button_width = 16;

inline constexpr std::string_view info_caption = "Info";
inline constexpr int info_client_width = 299;
inline constexpr int info_client_height = 362;

inline constexpr expected_control info_window_controls[] = {
    {"Label1", "", "Rekuper", 16, 20, 0, 0, tahoma_title},
    {"Label2", "", "Version " REKUPER_VERSION, 0, 52, 0, 0, tahoma, -1, true, "Label1"},
    {"Label8", "", "© 2026 die Rekuper-Entwickler", 16, 75, 0, 0, tahoma},
    {"Label9", "", "E-Mail:", 16, 94, 0, 0, tahoma},
    {"Label10", "", "kontakt@rekuper.example", 54, 94, 0, 0, tahoma_link},
    {"Label11", "", "Homepage:", 16, 113, 0, 0, tahoma},
    {"Label12", "", "http://www.rekuper.example/", 78, 113, 0, 0, tahoma_link},
    {"Bevel1", "", "", 16, 144, 269, 13, no_text},
    {"Label3", "", "Wenn dir dieses Tool helfen konnte, würde ich mich", 16, 160, 0, 0, tahoma},
    {"Label4", "", "über eine kleine Spende sehr freuen.", 16, 175, 0, 0, tahoma},
    {"Label5", "", "Privatleuten ist es freigestellt zu Spenden.", 16, 194, 0, 0, tahoma},
    {"Label6", "", "Bei Firmen finde ich eine Spende von 10 Eurocent", 16, 213, 0, 0, tahoma},
    {"Label7", "", "für jede wiederhergestellte Datei sinnvoll.", 16, 228, 0, 0, tahoma},
    {"AdvPicture2", "", "", 102, 255, 85, 37, no_text},
    {"Bevel2", "", "", 16, 298, 269, 13, no_text},
    {"Button1", "", "Ok", 210, 317, 75, 25, tahoma, 0},
};

// The donation picture's own size in pixels (at 96 pixels per inch; it
// grows with the window on a denser screen).
inline constexpr int picture_width = 80;
inline constexpr int picture_height = 31;

// The tooltip of the donation picture, the only one of the window.
inline constexpr std::string_view picture_hint = "Internet-Link";

// What the info window's links hand to the desktop.
inline constexpr std::string_view mail_target = "mailto:kontakt@rekuper.example";
inline constexpr std::string_view homepage_target = "http://www.rekuper.example/";
inline constexpr std::string_view donation_target =
    "https://spenden.rekuper.example/cgi-bin/webscr?cmd=_xclick&business=spenden%40rekuper.example"
    "&no_shipping=0&no_note=1&tax=0&currency_code=EUR&lc=DE&bn=PP%2dDonationsBF&charset=UTF%2d8";

enum class expected_item_kind { command, check, separator };

struct expected_item {
  std::string_view text;
  expected_item_kind kind = expected_item_kind::command;
  bool bold = false;    // the menu's default item
  bool enabled = true;  // at start
};

struct expected_menu {
  std::string_view text;
  std::span<const expected_item> items;
};

inline constexpr expected_item file_menu_items[] = {{"Beenden", expected_item_kind::command, true}};
inline constexpr expected_item options_menu_items[] = {
    {"Erweiterte Erkennung", expected_item_kind::check},
    {"Dateien prüfen und kürzen", expected_item_kind::check},
    {"Teilstücke zusammensetzen", expected_item_kind::check},
    {"Auch .REC-Dateien (fsck.fat)", expected_item_kind::check},
    {"Unterordner einbeziehen", expected_item_kind::check},
    {"Nach Dateityp einsortieren", expected_item_kind::check},
    {"Nur erkennen (Probelauf)", expected_item_kind::check},
    {"Prüfsummen im Bericht (SHA-256)", expected_item_kind::check},
    {"", expected_item_kind::separator},
    {"Bericht speichern...", expected_item_kind::command, false, false},
    {"Ausgabeordner öffnen", expected_item_kind::command, false, false},
};
inline constexpr expected_item help_menu_items[] = {{"Info", expected_item_kind::command, true}};

// Left to right; no shortcut keys, no access letters, nothing ticked at start.
inline constexpr expected_menu main_menu[] = {
    {"Datei", file_menu_items},
    {"Optionen", options_menu_items},
    {"?", help_menu_items},
};

}  // namespace rekuper::testing
