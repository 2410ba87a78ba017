/*
 * Builds the relay's fixed-size blocks by formatting text into a buffer and padding it with NULs.
 * It also cuts screen cells into pieces for a writer: each full row loses its trailing blanks, and
 * each stretch of unwritten cells becomes one line end per started row.
 */
#include "tools/conrelay/framing.h"

#include <cstdio>

namespace conrelay {

std::string InfoBlock(unsigned width, unsigned long programmerPid) {
  char text[64];
  std::snprintf(text, sizeof text, "{CNRinfo: w=%u P=%lu}\r\n", width, programmerPid);
  std::string block(text);
  block.resize(kInfoBlockSize, '\0');
  return block;
}

std::string ResultLine(int code, int exitValue) {
  char text[32] = {};
  std::snprintf(text, sizeof text, "***CNRMSG: %d %d\r\n", code, exitValue);
  // The text goes into a zeroed 32-byte buffer and is cut to 30 bytes; code 0 with exit 3 gives 16
  // bytes of text and 14 NULs.
  return std::string(text, kResultSize);
}

void ForwardScreenText(const Writer& write, const char* cells, std::size_t count, int width, bool first) {
  // A width of 0 or below falls back to 80 columns.
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 80;
  while (count > 0) {
    const std::size_t n = count > kPieceCells ? kPieceCells : count;
    std::string piece = first ? "|B~" : "";
    std::size_t i = 0;
    while (i < n) {
      std::size_t run = 0;
      if (cells[i] != '\0') {
        while (i + run < n && run < w && cells[i + run] != '\0') ++run;
        if (run == w) {
          // A full row: its trailing blanks go, one cell stays.
          std::size_t keep = run;
          while (keep > 1 && cells[i + keep - 1] == ' ') --keep;
          piece.append(cells + i, keep);
          piece += "\r\n";
          write(piece);
          piece.clear();
        } else {
          piece.append(cells + i, run);
        }
      } else {
        while (i + run < n && cells[i + run] == '\0') ++run;
        // At width 80, a run of 100 unwritten cells gives two line ends.
        for (std::size_t rows = (run + w - 1) / w; rows > 0; --rows) piece += "\r\n";
      }
      i += run;
    }
    if (!piece.empty()) write(piece);
    cells += n;
    count -= n;
    first = false;
  }
}

}  // namespace conrelay
