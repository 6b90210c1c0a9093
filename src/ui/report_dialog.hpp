#pragma once
// The texts of the save dialog that "Bericht speichern..." opens (UTF-8).

#include <string_view>

namespace rekuper::ui {

struct file_filter {
  std::string_view name;     // as the dialog lists it
  std::string_view pattern;  // the file names it shows
};

inline constexpr std::string_view report_dialog_title = "Bericht speichern";
inline constexpr file_filter report_filters[] = {
    {"Bericht als CSV (*.csv)", "*.csv"},
    {"Bericht als JSON (*.json)", "*.json"},
};
inline constexpr std::string_view report_default_suffix = "csv";  // for a name typed without an ending

}  // namespace rekuper::ui
