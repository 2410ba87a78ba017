#pragma once
// The relay's output stream to Corvane: the information block, screen
// updates (the rewrite marker "|B~", rows cut of trailing blanks, a line end
// for each stretch of unwritten cells) and the result line.
#include <functional>
#include <string>
#include <string_view>

namespace conrelay {

using Writer = std::function<void(std::string_view)>;

constexpr std::size_t kInfoBlockSize = 1080;
constexpr std::size_t kResultSize = 30;
constexpr std::size_t kPieceCells = 240;

// "{CNRinfo: w=%u P=%lu}\r\n" padded with NULs to 1080 bytes.
std::string InfoBlock(unsigned width, unsigned long programmerPid);
// "***CNRMSG: %d %d\r\n" padded with NULs to 30 bytes.
std::string ResultLine(int code, int exitValue);
// Sends a window of screen cells (NUL = never written) in pieces of at most
// 240 cells; only the first piece of a first call carries the marker.
void ForwardScreenText(const Writer& write, const char* cells, std::size_t count, int width, bool first);

}  // namespace conrelay
