// A host transcript read as whole, trimmed, bounded lines and sections (transcript_reader.h).
#include "ioconfig/transfer/transcript/transcript_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>

namespace ioconfig {

namespace {

// The unsigned char cast avoids passing a negative char to isspace, which the C library does not
// allow.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Closing first means a failed open leaves the reader empty and closed. The file is read in binary
// mode, so a '\r' before a newline stays in the text until TrimRightBlanks removes it.
bool TranscriptReader::Open(const std::string& path) {
  Close();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // The size is checked before the buffer is allocated, so an oversized file is refused without
  // being read.
  if (size < 0 || static_cast<unsigned long long>(size) > kMaxFileBytes) return false;
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (size > 0 && !in.read(text.data(), size)) return false;
  SetText(text);
  return true;
}

// Each line is cut at kMaxLine before being trimmed. Empty lines in the middle are kept as "". A
// final newline adds no empty line, because the loop stops once `start` reaches the end.
void TranscriptReader::SetText(std::string_view text) {
  lines_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string line(text.substr(start, std::min(end - start, kMaxLine)));
    lines_.push_back(TrimRightBlanks(line));
    // After the last line, `end` equals the size, so `start` passes the size and the loop ends.
    start = end + 1;
  }
  next_ = 0;
  open_ = true;
  endedByOk_ = false;
}

// endedByOk_ is not reset here; SetText and NextInSection reset it.
void TranscriptReader::Close() {
  lines_.clear();
  next_ = 0;
  open_ = false;
}

bool TranscriptReader::Next(std::string& line) {
  if (next_ >= lines_.size()) return false;
  line = lines_[next_++];
  return true;
}

// The matching header line is consumed, so NextInSection continues from the line after it. With
// `lowerSearch` the command must itself be lower case to match. `skipped` is only counted up, so
// the caller starts it at 0.
bool TranscriptReader::FindSection(std::string_view command, bool lowerSearch, int* skipped) {
  std::string line;
  while (Next(line)) {
    const std::string& tested = lowerSearch ? Lower(line) : line;
    if (tested.find(command) != std::string::npos) return true;
    if (skipped != nullptr) ++*skipped;
  }
  return false;
}

// "ok" must make up the whole line. Trailing blanks are already gone, but a line with a leading
// blank is not taken as the end.
bool TranscriptReader::NextInSection(std::string& line) {
  endedByOk_ = false;
  if (!Next(line)) return false;
  if (Lower(line) == "ok") {
    endedByOk_ = true;
    return false;
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Slice(const std::string& text, std::size_t pos, std::size_t count) {
  if (pos >= text.size()) return std::string();
  return text.substr(pos, count);
}

std::string TrimRightBlanks(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsSpace(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string TrimBlanks(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && IsSpace(text[start])) ++start;
  return TrimRightBlanks(text.substr(start));
}

int LeadingInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // The value is capped at INT_MAX+1 so that it cannot overflow long long, and so that
    // "-2147483648" still comes out exact. A positive value at the cap clamps to INT_MAX, so
    // "99999999999" gives INT_MAX.
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int IntAt(const std::string& text, std::size_t pos) {
  return pos >= text.size() ? 0 : LeadingInt(std::string_view(text).substr(pos));
}

// "1F:" gives 31, "A" at the end of the text gives 10, and "G1" gives -1.
int HexField(const std::string& text, std::size_t pos) {
  int value = -1;
  for (std::size_t i = pos; i < pos + 2 && i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isxdigit(c)) break;
    const int digit = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
    value = (value < 0 ? 0 : value * 16) + digit;
  }
  return value;
}

// An empty string is not digits, so an empty card or I/O column is refused.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace ioconfig
