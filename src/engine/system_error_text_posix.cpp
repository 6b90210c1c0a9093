#include <cstring>

#include "system_error_text.hpp"

namespace rekuper {

std::string system_error_text(int error) {
  const char* text = std::strerror(error);
  return text != nullptr ? std::string(text) : "Fehler " + std::to_string(error);
}

}  // namespace rekuper
