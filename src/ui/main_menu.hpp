#pragma once
// The main window's menu as data: its menus from left to right, each with
// its items from top to bottom. No item has a shortcut key, no caption an
// access letter.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "run_options.hpp"

namespace rekuper::ui {

// What choosing an item does.
enum class menu_command {
  close_program,  // Beenden2Click
  show_info,      // Info2Click
  extended,       // the options of a run, ticked and unticked
  recursive,
  by_type,
  dry_run,
  save_report,  // saves the report of the last run
};
inline constexpr std::size_t menu_command_count = 7;

enum class item_kind { command, check, separator };

struct menu_item_design {
  std::string_view name;
  std::string_view text = {};
  item_kind kind = item_kind::command;
  std::optional<menu_command> command = {};
  bool is_default = false;       // drawn bold
  bool enabled_at_start = true;  // "Bericht speichern..." waits for the end of a run
};

struct menu_design {
  std::string_view name;
  std::string_view text;
  std::span<const menu_item_design> items;
};

std::span<const menu_design> main_menu();

// The option of a run that a check item stands for; null for the others.
bool run_options::*option_of(menu_command command);

}  // namespace rekuper::ui
