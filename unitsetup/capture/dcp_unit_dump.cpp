#include "unitsetup/capture/dcp_unit_dump.h"

#include <cctype>
#include <cstdio>

namespace capture {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DumpMark(unsigned address) {
  char mark[32];
  std::snprintf(mark, sizeof mark, "MEM %X: ", address);
  return mark;
}

std::string Upper(const std::string& text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

bool IsDumpLineFor(const std::string& line, unsigned address) {
  return Upper(line).find(DumpMark(address)) != std::string::npos;
}

std::optional<std::array<uint8_t, kDcpDumpBytes>> ParseDumpLine(const std::string& line, unsigned address) {
  const std::string upper = Upper(line);
  const std::string mark = DumpMark(address);
  const std::size_t at = upper.find(mark);
  if (at == std::string::npos) return std::nullopt;

  // Up to eight numbers, as a scan would take them: each after blanks, ended
  // by anything that is not a digit; the first thing that is not a number
  // ends the list. A number too long for 32 bits is no number.
  std::array<uint32_t, kDcpDumpBytes> values{};
  std::size_t count = 0;
  std::size_t i = at + mark.size();
  while (count < values.size()) {
    while (i < upper.size() && (upper[i] == ' ' || upper[i] == '\t')) ++i;
    std::size_t digits = 0;
    uint32_t value = 0;
    while (i < upper.size() && HexDigit(upper[i]) >= 0) {
      if (++digits > 8) return std::nullopt;
      value = value << 4 | static_cast<uint32_t>(HexDigit(upper[i]));
      ++i;
    }
    if (digits == 0) break;
    values[count++] = value;
  }

  std::array<uint8_t, kDcpDumpBytes> bytes{};
  if (count == 4) {
    for (std::size_t w = 0; w < 4; ++w) {
      if (values[w] > 0xFFFF) return std::nullopt;
      bytes[2 * w] = static_cast<uint8_t>(values[w] >> 8);
      bytes[2 * w + 1] = static_cast<uint8_t>(values[w] & 0xFF);
    }
    return bytes;
  }
  // Five to seven numbers are neither form: the line is taken as garbled.
  if (count != kDcpDumpBytes) return std::nullopt;
  for (std::size_t b = 0; b < kDcpDumpBytes; ++b) {
    if (values[b] > 0xFF) return std::nullopt;
    bytes[b] = static_cast<uint8_t>(values[b]);
  }
  return bytes;
}

std::optional<std::string> ParseCrcLine(const std::string& line) {
  if (line.size() <= 4) return std::nullopt;
  const std::size_t paren = line.find('(', 4);
  if (paren == std::string::npos) return std::nullopt;
  const std::size_t from = paren >= 8 ? paren - 4 : 4;
  const std::string crc = Upper(line.substr(from, paren - from));
  return std::string(4 - crc.size(), '0') + crc;
}

}  // namespace capture
