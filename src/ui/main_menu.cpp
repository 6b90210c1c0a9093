#include "main_menu.hpp"

namespace rekuper::ui {

namespace {

using enum item_kind;
using enum menu_command;

constexpr menu_item_design file_items[] = {
    {.name = "Beenden2", .text = "Beenden", .command = close_program, .is_default = true},
};

// Unticked at every start: nothing is remembered between starts.
constexpr menu_item_design option_items[] = {
    {.name = "extended_identification", .text = "Erweiterte Erkennung", .kind = check, .command = extended},
    {.name = "include_subfolders", .text = "Unterordner einbeziehen", .kind = check, .command = recursive},
    {.name = "sort_by_type", .text = "Nach Dateityp einsortieren", .kind = check, .command = by_type},
    {.name = "dry_run", .text = "Nur erkennen (Probelauf)", .kind = check, .command = menu_command::dry_run},
    {.name = "options_separator", .kind = separator},
    {.name = "save_report",
     .text = "Bericht speichern...",
     .command = menu_command::save_report,
     .enabled_at_start = false},
};

constexpr menu_item_design help_items[] = {
    {.name = "Info2", .text = "Info", .command = show_info, .is_default = true},
};

constexpr menu_design menus[] = {
    {.name = "Datei2", .text = "Datei", .items = file_items},
    {.name = "options_menu", .text = "Optionen", .items = option_items},
    {.name = "N2", .text = "?", .items = help_items},
};

}  // namespace

std::span<const menu_design> main_menu() { return menus; }

bool run_options::*option_of(menu_command command) {
  switch (command) {
    case extended:
      return &run_options::extended;
    case recursive:
      return &run_options::recursive;
    case by_type:
      return &run_options::by_type;
    case menu_command::dry_run:
      return &run_options::dry_run;
    default:
      return nullptr;
  }
}

}  // namespace rekuper::ui
