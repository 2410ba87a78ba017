/*
 * Splits a reply line into tokens at separator characters; runs of separators, including ",,",
 * produce no empty tokens. A token made only of digits becomes a number, and any other is matched
 * without regard to case against the caller's keyword list.
 */
#include "hostcfg/logic/reply_tokens.h"

namespace hostcfg {
namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == ':' || c == '/' || c == '-' || c == '\r' || c == '\n';
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

std::vector<ReplyToken> SplitReply(const std::string& line, const std::vector<std::string>& keywords) {
  std::vector<ReplyToken> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    ReplyToken t;
    t.text = line.substr(start, i - start);
    t.number = true;
    for (char c : t.text) t.number = t.number && c >= '0' && c <= '9';
    if (t.number) {
      for (char c : t.text) {
        t.value = t.value * 10u + static_cast<uint32_t>(c - '0');
        // Any value above 99999999 is pinned at 999999999 and the remaining digits are not read;
        // "123456789" already ends there.
        if (t.value > 99999999u) t.value = 999999999u;  // saturates: no field is near it
        if (t.value == 999999999u) break;
      }
    } else {
      for (std::size_t k = 0; k < keywords.size(); ++k) {
        // The first matching keyword wins, and its position in the list becomes the keyword
        // number.
        if (SameWord(keywords[k], t.text)) {
          t.keyword = static_cast<int>(k);
          break;
        }
      }
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

}  // namespace hostcfg
