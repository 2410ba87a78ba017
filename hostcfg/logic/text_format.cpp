/*
 * Formats printf-style arguments into a string, sizing it with a first vsnprintf on a copied
 * argument list; a format error yields an empty string.
 */
#include "hostcfg/logic/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace hostcfg {

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

}  // namespace hostcfg
