// What the MODBUS and IVC setups share in reading a host's settings
// (fieldbus_reply.h).
#include "hostcfg/logic/fieldbus/fieldbus_reply.h"

#include <algorithm>
#include <cctype>

namespace hostcfg {
namespace {

constexpr int kLineSize = 128;
constexpr uint32_t kLineTimeoutMs = 3500;
constexpr int kMaxLines = 512;

// The cast to unsigned char comes first because std::tolower is undefined for negative values
// other than EOF, and a plain char above 127 can be negative.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

// Only the first prefix.size() characters of text are compared, so an empty prefix always matches
// and "OKAY" starts with "ok".
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

bool StartsWithWord(const std::string& line, const std::string& word) { return StartsWithNoCase(line, word); }

std::string TrimLeft(const std::string& text) {
  const std::size_t i = text.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : text.substr(i);
}

// A sign is not a digit, so "-5" gives 0 and "  42x" gives 42; each step is capped at 999999999.
long LeadingNumber(const std::string& text) {
  const std::string t = TrimLeft(text);
  long n = 0;
  for (std::size_t i = 0; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
    n = std::min<long>(n * 10 + (t[i] - '0'), 999999999L);
  return n;
}

bool HasNumber(const std::string& text) {
  const std::string t = TrimLeft(text);
  return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0]));
}

uint16_t Clamp16(long value) { return static_cast<uint16_t>(std::clamp<long>(value, 0, 65535)); }

// Both ends are trimmed and exactly two characters must remain, so " OK\r\n" passes but "ok." and
// "okay" do not.
bool IsOkLine(const std::string& line) {
  std::string t = TrimLeft(line);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\r' || t.back() == '\n' || t.back() == '\t')) t.pop_back();
  return t.size() == 2 && StartsWithNoCase(t, "ok");
}

// Names are read three letters at a time up to the first '=' or blank. For "mapord=on:off", "map"
// takes the text after '=' ("on", so bit 0 is set) and "ord" takes the text after the next ':'
// ("off", so bit 1 stays clear), giving 1. A missing separator stops the scan, and a name other
// than map or ord sets nothing.
uint8_t PendingFlags(const std::string& text) {
  const std::size_t end = text.find_first_of("= ");
  const std::string names = text.substr(0, end);
  uint8_t flags = 0;
  std::size_t at = end == std::string::npos ? text.size() : end;
  for (std::size_t k = 0; k + 3 <= names.size(); k += 3) {
    const std::size_t sep = text.find(k == 0 ? '=' : ':', at);
    if (sep == std::string::npos) break;
    at = sep + 1;
    if (!StartsWithNoCase(text.substr(at), "on")) continue;
    const std::string name = names.substr(k, 3);
    if (StartsWithNoCase(name, "map")) flags |= 1;
    else if (StartsWithNoCase(name, "ord")) flags |= 2;
  }
  return flags;
}

bool ReplyLines::Send(const std::string& command) {
  using devicelink::SendFlag;
  return link_.Send(command, SendFlag::Echo | SendFlag::Playback) == devicelink::LinkResult::Ok;
}

// The count rises before the read and is never reset, so one ReplyLines allows 512 lines in all
// over every command it sends, failed reads included.
bool ReplyLines::Next(std::string& line) {
  if (++lines_ > kMaxLines) return false;
  return link_.ReadLine(line, kLineSize, kLineTimeoutMs) == devicelink::LinkResult::Ok;
}

// This reads straight from the link with its own count of 512 per call. A line for which
// LastFrameLength reports more than zero is skipped untested. "ok" followed by a non-alphanumeric
// ("ok.", "ok ") ends the wait, unlike IsOkLine, while "okay" does not.
bool AwaitOk(devicelink::LinkSession& link, uint32_t timeoutMs) {
  std::string line;
  for (int lines = 0; lines < kMaxLines; ++lines) {
    if (link.ReadLine(line, kLineSize, timeoutMs) != devicelink::LinkResult::Ok) return false;
    if (link.LastFrameLength() > 0) continue;
    const std::string text = TrimLeft(line);
    if (StartsWithNoCase(text, "ok") && (text.size() == 2 || !std::isalnum(static_cast<unsigned char>(text[2]))))
      return true;
    if (StartsWithNoCase(text, "error")) return false;
  }
  return false;
}

// Lines are consumed until one is exactly "ok". The result is false when a read fails or the
// shared line count runs out.
bool ReplyLines::UntilOk() {
  std::string line;
  while (Next(line))
    if (IsOkLine(line)) return true;
  return false;
}

}  // namespace hostcfg
