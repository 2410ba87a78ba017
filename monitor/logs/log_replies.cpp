/*
 * Parses the host's log replies and checks master-file page lines. Each reply reader finds a fixed
 * marker anywhere in the line, reads the numbers after it with NumberAt, and returns nothing when
 * any piece is missing. TakeDataLine adds the 32 digits of each data line to a page's text.
 * IsValidMasterLine decodes such a page back to bytes and checks its words and CRC. PageLinePrefix
 * and LeadingPageNumber write and read the number at the start of each line.
 */
#include "monitor/logs/log_replies.h"

#include <cstdio>

#include "monitor/logs/host_log_state.h"

namespace hostlogs {
namespace {

// Only upper-case hex is accepted, so HexValue never sees 'a' to 'f'.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Blanks, then at least one decimal digit; the value (capped), or none.
std::optional<long> NumberAt(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  long value = 0;
  std::size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // Digits are still consumed after the value stops growing, so a long number stays below a
    // billion instead of overflowing.
    if (value < 100000000) value = value * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LogInfo> ParseLogInfo(std::string_view line) {
  constexpr std::string_view kNext = "Next Log =";
  std::size_t at = line.find(kNext);
  if (at == std::string_view::npos) return std::nullopt;
  std::optional<long> next = NumberAt(line, at + kNext.size());
  if (!next) return std::nullopt;
  long n = *next;
  // The host writes the page it is filling as "N.0 " when that page is still
  // empty, so the last page holding data is the one before.
  if (line.find(".0 ") != std::string_view::npos) n -= 1;
  std::size_t of = line.find("of ", at);
  if (of == std::string_view::npos) return std::nullopt;
  std::optional<long> count = NumberAt(line, of + 3);
  // The ring size must be positive and at most kMaxRingPages.
  if (!count || *count <= 0 || *count > kMaxRingPages) return std::nullopt;
  std::size_t colon = line.find(':', of);
  if (colon == std::string_view::npos) return std::nullopt;
  std::optional<long> wrapped = NumberAt(line, colon + 1);
  if (!wrapped) return std::nullopt;
  LogInfo info;
  info.pageCount = static_cast<unsigned>(*count);
  // A last page outside the ring is moved to its final page. With count 512 and "Next Log = 0.0 ",
  // n becomes -1 and then 511.
  if (n < 0 || n >= *count) n = *count - 1;
  info.lastPage = static_cast<int>(n);
  info.wrapped = *wrapped != 0 ? 1 : 0;
  // A wrapped ring holds every page. Otherwise it holds pages 0 to lastPage, so lastPage 9 gives
  // 10.
  info.totalPages = info.wrapped ? static_cast<int>(info.pageCount) : info.lastPage + 1;
  return info;
}

std::optional<std::string> ParseHostEsn(std::string_view line) {
  constexpr std::string_view kEsn = "ESN =";
  std::size_t at = line.find(kEsn);
  if (at == std::string_view::npos) return std::nullopt;
  at += kEsn.size();
  while (at < line.size() && line[at] == ' ') ++at;
  // Sixteen characters must remain after the blanks.
  if (line.size() < at + 16) return std::nullopt;
  std::string esn(line.substr(at, 16));
  for (char c : esn)
    if (c < '0' || c > '9') return std::nullopt;
  // A seventeenth digit means the text is not the host's ESN.
  if (line.size() > at + 16 && line[at + 16] >= '0' && line[at + 16] <= '9') return std::nullopt;
  return esn;
}

int ParseLogPageNumber(std::string_view line) {
  constexpr std::string_view kPage = "Log Page ";
  std::size_t at = line.find(kPage);
  if (at == std::string_view::npos) return -1;
  std::optional<long> n = NumberAt(line, at + kPage.size());
  // A number above kMaxRingPages counts as no page.
  return n && *n <= kMaxRingPages ? static_cast<int>(*n) : -1;
}

bool TakeDataLine(std::string_view line, std::string& digits) {
  // Digits is changed only when the whole line is accepted.
  if (line.size() < kDigitsPerDataLine) return false;
  for (std::size_t i = 0; i < kDigitsPerDataLine; ++i)
    if (!IsHexDigit(line[i])) return false;
  for (std::size_t i = kDigitsPerDataLine; i < line.size(); ++i)
    if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') return false;
  digits.append(line.substr(0, kDigitsPerDataLine));
  return true;
}

uint16_t LogCrc16(const uint8_t* bytes, std::size_t length) {
  uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    // The CRC starts at 0xFFFF and shifts right one bit at a time, folding in the constant when
    // the low bit is set.
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

bool IsValidMasterLine(std::string_view line) {
  if (line.size() != kPageLineLength || line.find('=') != 4) return false;
  // The 1056 digits become 528 bytes.
  uint8_t page[kPageDigits / 2];
  for (std::size_t i = 0; i < kPageDigits / 2; ++i) {
    // The digits start at offset 5, after the four-character number and '='.
    char hi = line[5 + 2 * i], lo = line[6 + 2 * i];
    if (!IsHexDigit(hi) || !IsHexDigit(lo)) return false;
    page[i] = static_cast<uint8_t>(HexValue(hi) << 4 | HexValue(lo));
  }
  // The words are read big-endian. The CRC in bytes 524-525 is stored high byte first.
  uint16_t first = static_cast<uint16_t>(page[0] << 8 | page[1]);
  uint16_t closing = static_cast<uint16_t>(page[526] << 8 | page[527]);
  if ((first ^ closing) != 0x000F) return false;
  uint16_t crc = static_cast<uint16_t>(page[524] << 8 | page[525]);
  return LogCrc16(page, 524) == crc;
}

int LeadingPageNumber(std::string_view line) {
  std::optional<long> n = NumberAt(line, 0);
  // At most five digits are accepted.
  return n && *n <= 99999 ? static_cast<int>(*n) : -1;
}

std::string PageLinePrefix(unsigned page) {
  char text[16];
  // %4u pads pages under 10000 to four characters, which keeps '=' at index 4 as IsValidMasterLine
  // needs.
  std::snprintf(text, sizeof text, "%4u=", page);
  return text;
}

}  // namespace hostlogs
