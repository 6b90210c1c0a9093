#pragma once
// File contents as the tests handle them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace rekuper::testing {

using bytes = std::vector<std::uint8_t>;

inline bytes to_bytes(std::string_view text) { return bytes(text.begin(), text.end()); }

}  // namespace rekuper::testing
