#pragma once
// What the monitor engine's fuzz targets share: a fuzz input read as the
// lines of a listing (LF ends a line, CR is dropped), and message boxes that
// answer OK without a window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace monitortest {

class QuietBoxes final : public platform::MessageBoxHook {
public:
  int Show(const platform::MessageBoxRequest&) override { return platform::kIdOk; }
};

inline std::vector<std::string> ListingLines(const uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else if (data[i] != '\r') lines.back().push_back(static_cast<char>(data[i]));
  }
  return lines;
}

}  // namespace monitortest
