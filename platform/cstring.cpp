/*
 * Implements CString's members over its std::string. It turns the int positions and counts that
 * callers pass into clamped size_t values, and the npos results of searches into -1. Out-of-range
 * values are clamped rather than rejected, null text pointers read as empty, and formatting
 * measures with vsnprintf before writing.
 */
#include "platform/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
// Negative values become 0 and large ones the limit, so Left(-3) gives "" and Left(99) of "abc"
// gives "abc".
std::size_t Clamp(int value, std::size_t limit) {
  if (value < 0) return 0;
  return std::min(static_cast<std::size_t>(value), limit);
}
int ToInt(std::size_t pos) { return pos == std::string::npos ? -1 : static_cast<int>(pos); }
}  // namespace

CString CString::Left(int count) const { return CString(s_.substr(0, Clamp(count, s_.size()))); }

CString CString::Right(int count) const {
  std::size_t n = Clamp(count, s_.size());
  // With n clamped to the size, the subtraction never underflows: Right(2) of "abcde" starts at 3
  // and gives "de".
  return CString(s_.substr(s_.size() - n));
}

CString CString::Mid(int first) const {
  std::size_t start = Clamp(first, s_.size());
  return CString(s_.substr(start));
}

CString CString::Mid(int first, int count) const {
  std::size_t start = Clamp(first, s_.size());
  // The count is clamped to what remains after start, so Mid(3, 10) of "abcde" gives "de".
  return CString(s_.substr(start, Clamp(count, s_.size() - start)));
}

int CString::Find(char ch, int start) const {
  // A start equal to the size is allowed and simply finds nothing; a start beyond it returns -1 at
  // once.
  if (start < 0 || static_cast<std::size_t>(start) > s_.size()) return -1;
  return ToInt(s_.find(ch, static_cast<std::size_t>(start)));
}

int CString::Find(const char* text, int start) const {
  if (!text || start < 0 || static_cast<std::size_t>(start) > s_.size()) return -1;
  return ToInt(s_.find(text, static_cast<std::size_t>(start)));
}

int CString::ReverseFind(char ch) const { return ToInt(s_.rfind(ch)); }

int CString::FindOneOf(const char* chars) const { return chars ? ToInt(s_.find_first_of(chars)) : -1; }

int CString::Replace(char from, char to) {
  int count = 0;
  for (char& c : s_) {
    if (c == from) { c = to; ++count; }
  }
  return count;
}

int CString::Replace(const char* from, const char* to) {
  // An empty needle would match at every position, so nothing is replaced.
  if (!from || !*from) return 0;
  const std::string needle(from), replacement(to ? to : "");
  std::string out;
  int count = 0;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s_.find(needle, pos);
    if (hit == std::string::npos) break;
    out.append(s_, pos, hit - pos);
    out += replacement;
    pos = hit + needle.size();
    ++count;
  }
  // With no hit s_ is left as it was; otherwise the tail after the last match is appended before
  // the swap.
  if (count) {
    out.append(s_, pos, std::string::npos);
    s_ = std::move(out);
  }
  return count;
}

int CString::Remove(char ch) {
  auto old = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
  return static_cast<int>(old - s_.size());
}

int CString::Insert(int index, const char* text) {
  s_.insert(Clamp(index, s_.size()), text ? text : "");
  return GetLength();
}

int CString::Delete(int index, int count) {
  std::size_t start = Clamp(index, s_.size());
  s_.erase(start, Clamp(count, s_.size() - start));
  return GetLength();
}

CString& CString::MakeUpper() {
  for (char& c : s_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : s_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return *this;
}

static const char kWhitespace[] = " \t\r\n\v\f";

CString& CString::Trim() { return TrimRight(kWhitespace).TrimLeft(kWhitespace); }
CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimRight() { return TrimRight(kWhitespace); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft(const char* chars) {
  // When every character is trimmable, find_first_not_of gives npos, and min turns that into the
  // whole length.
  s_.erase(0, std::min(s_.find_first_not_of(chars), s_.size()));
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  std::size_t last = s_.find_last_not_of(chars);
  // npos means no character is kept, so the string is erased from 0.
  s_.erase(last == std::string::npos ? 0 : last + 1);
  return *this;
}

void CString::FormatV(const char* format, va_list args) {
  va_list copy;
  // vsnprintf consumes the va_list it is given, so the measuring pass uses a copy and args stays
  // intact for the real write.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    s_.clear();
    return;
  }
  // The extra byte holds vsnprintf's terminating NUL, which the resize then cuts off.
  std::string out(static_cast<std::size_t>(needed) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(needed));
  s_ = std::move(out);
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  CString tail;
  va_list args;
  va_start(args, format);
  tail.FormatV(format, args);
  va_end(args);
  s_ += tail.s_;
}

CString CString::Printf(const char* format, ...) {
  CString out;
  va_list args;
  va_start(args, format);
  out.FormatV(format, args);
  va_end(args);
  return out;
}

int CString::Compare(const char* other) const { return std::strcmp(s_.c_str(), other ? other : ""); }

int CString::CompareNoCase(const char* other) const { return strcasecmp(s_.c_str(), other ? other : ""); }

CString CString::Tokenize(const char* separators, int& pos) const {
  if (pos < 0) return CString();
  std::size_t start = s_.find_first_not_of(separators ? separators : "", static_cast<std::size_t>(pos));
  if (start == std::string::npos) {
    pos = -1;
    return CString();
  }
  std::size_t end = s_.find_first_of(separators ? separators : "", start);
  if (end == std::string::npos) end = s_.size();
  // pos moves past the separator that ended the token, capped at the size. For "a,,b" split on
  // ",", the first call gives "a" with pos 2. The second skips the empty run and gives "b" with
  // pos 4. The third finds no start and sets pos to -1.
  pos = static_cast<int>(std::min(end + 1, s_.size()));
  return CString(s_.substr(start, end - start));
}
