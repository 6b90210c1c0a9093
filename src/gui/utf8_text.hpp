#pragma once
// The design's texts (UTF-8) as Qt strings.

#include <QString>
#include <string_view>

namespace rekuper {

inline QString from_utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace rekuper
