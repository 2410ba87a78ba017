#pragma once
// The words and numbers of a host's reply line or of a typed field, split at
// blanks, commas, tabs, colons, slashes and dashes. Unlike the device
// link's reply scanner, which folds numbers into 16 bits and then into a
// byte, a number here keeps its size (saturated far above any field), so a
// field past its range is refused instead of wrapping into a valid one.
#include <cstdint>
#include <string>
#include <vector>

namespace hostcfg {

struct ReplyToken {
  bool number = false;
  uint32_t value = 0;  // numbers only; at most 999999999
  std::string text;
  int keyword = -1;    // index in the word list, -1 when none (words only)
};

// Words compare without regard to case.
std::vector<ReplyToken> SplitReply(const std::string& line, const std::vector<std::string>& keywords = {});

}  // namespace hostcfg
