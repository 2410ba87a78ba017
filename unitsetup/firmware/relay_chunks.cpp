#include "unitsetup/firmware/relay_chunks.h"

#include <cstdlib>

namespace firmware {

namespace {

constexpr std::string_view kRewriteMarker = "|B~";
constexpr std::string_view kInfoMarker = "{CNRinfo:";
constexpr std::string_view kResultMarker = "***CNRMSG:";

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// A decimal number at the start of s (0 when there is none), as atoi reads
// it, without reading past the view.
int LeadingNumber(std::string_view s) {
  std::string digits;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) digits += s[i++];
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits.size() < 11) digits += s[i++];
  return std::atoi(digits.c_str());
}

}  // namespace

std::string ResultText(std::string_view afterMarker) {
  std::string_view s = SkipBlanks(afterMarker);
  const std::size_t blank = s.find(' ');
  int code = -9;  // no blank after the code: no exit value either
  int value = 0;
  if (blank != std::string_view::npos) {
    code = LeadingNumber(s.substr(0, blank));
    value = LeadingNumber(SkipBlanks(s.substr(blank)));
  }
  if (code == 0 && value == 0) return "Programming succeeded!";
  if (code != 0) return "Cannot start programming.";
  return "Programming failed.";
}

ChunkOutcome ReadRelayChunk(std::string_view chunk, bool stopRequested, bool searchMode, std::string& searchText) {
  ChunkOutcome out;
  const std::size_t first = chunk.find_first_not_of('\0');
  if (first == std::string_view::npos) return out;
  std::string_view view = chunk.substr(first);
  view = view.substr(0, view.find('\0'));
  std::string text(view);

  for (std::size_t at; (at = text.find(kRewriteMarker)) != std::string::npos;) {
    text.erase(at, kRewriteMarker.size());
    out.rewrite = true;
  }
  if (text.find(kInfoMarker) != std::string::npos) return ChunkOutcome{};
  const std::size_t result = text.find(kResultMarker);
  // Only the result line is replaced: the text before it in the same read
  // (the relay's stop echo, the programmer's last lines) is what a read of
  // its own would have shown, and how the pipe's reads fall must not decide
  // what the log keeps.
  if (result != std::string::npos)
    text = text.substr(0, result) + ResultText(std::string_view(text).substr(result + kResultMarker.size())) + "\r\n\r\n";
  if (stopRequested) text += "\r\nProgramming aborted by user.\r\n";
  out.text = text;

  if (searchMode) {
    out.rewrite = false;
    const std::size_t at = text.find(searchText);
    if (!searchText.empty() && at != std::string::npos && text.find('\n', at) != std::string::npos) {
      searchText = text.substr(at);
      out.found = true;
      out.end = true;
    }
  } else {
    out.show = true;
  }
  out.end = out.end || stopRequested;
  return out;
}

void LogText::ReplaceLastTwoLines(const std::string& text) {
  // Lines end with "\r\n"; the last line is the one after the last break.
  std::size_t lastBreak = text_.rfind("\r\n");
  std::size_t start = 0;
  if (lastBreak != std::string::npos && lastBreak > 0) {
    const std::size_t before = text_.rfind("\r\n", lastBreak - 1);
    start = before == std::string::npos ? 0 : before + 2;
  } else if (lastBreak == 0) {
    start = 0;
  }
  text_.resize(start);
  text_ += text;
}

void LogText::Apply(const ChunkOutcome& outcome) {
  if (!outcome.show) return;
  if (outcome.rewrite) ReplaceLastTwoLines(outcome.text);
  else Append(outcome.text);
}

}  // namespace firmware
