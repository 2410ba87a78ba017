// Fuzz target: whatever bytes a programmer writes on its screen, the model
// keeps its cursor inside the buffer and every forwarded window frames into
// rows that hold no NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/conrelay/framing.h"
#include "tools/conrelay/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  conrelay::ScreenModel screen(80, 40);
  int previousRow = 0;
  const std::size_t step = size > 7 ? size / 7 : 1;
  for (std::size_t at = 0; at < size; at += step) {
    const std::size_t n = size - at < step ? size - at : step;
    screen.Feed(reinterpret_cast<const char*>(data) + at, n);
    previousRow -= screen.TakeScrolled();
    if (previousRow < 0 || previousRow > screen.CursorRow()) previousRow = screen.CursorRow();
    if (screen.CursorRow() < 0 || screen.CursorRow() >= screen.Rows() || screen.CursorColumn() < 0 ||
        screen.CursorColumn() >= screen.Width())
      std::abort();
    const std::string cells = screen.Cells(previousRow, static_cast<std::size_t>(screen.CursorRow() - previousRow + 1) * 80);
    conrelay::ForwardScreenText(
        [](std::string_view piece) {
          if (piece.find('\0') != std::string_view::npos) std::abort();
        },
        cells.data(), cells.size(), 80, true);
    previousRow = screen.CursorRow();
  }
  return 0;
}
