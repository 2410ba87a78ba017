/*
 * Parses a "baud,parity,data,stop" mode string such as "96,n,8,1" into 9600, 'N', 8 data bits and
 * 1 stop bit, with hardware flow off. Exactly four fields are required. The settings are written
 * only after every field has passed its check.
 */
#include "tools/fwmanage/mode_string.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace fwmanage {
namespace {

bool ParseNumber(const std::string& text, long& value) {
  // Only digits are accepted, and at most seven of them, so no sign gets through and strtol cannot
  // overflow.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 7) return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return true;
}

// The old two-digit baud forms; anything else is taken as the full rate.
long ExpandBaud(long value) {
  switch (value) {
    case 11: return 110;
    case 15: return 150;
    case 30: return 300;
    case 60: return 600;
    case 12: return 1200;
    case 24: return 2400;
    case 48: return 4800;
    case 96: return 9600;
    case 19: return 19200;
    default: return value;
  }
}

}  // namespace

bool ParseModeString(const std::string& text, platform::LineSettings& settings) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (fields.size() != 4) return false;
  long baud = 0, data = 0, stop = 0;
  if (!ParseNumber(fields[0], baud) || !ParseNumber(fields[2], data) || !ParseNumber(fields[3], stop)) return false;
  if (fields[1].size() != 1) return false;
  // Parity is one letter in either case, stored in upper case.
  const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[1][0])));
  if (parity != 'N' && parity != 'E' && parity != 'O') return false;
  baud = ExpandBaud(baud);
  // The baud rate must be one that BaudToSpeed knows. Data bits must be 5 to 8, and stop bits 1 or
  // 2.
  if (platform::BaudToSpeed(static_cast<uint32_t>(baud)) == 0 || data < 5 || data > 8 || (stop != 1 && stop != 2))
    return false;
  settings.baud = static_cast<uint32_t>(baud);
  settings.parity = parity;
  settings.dataBits = static_cast<int>(data);
  settings.stopBits = static_cast<int>(stop);
  settings.hardwareFlow = false;
  return true;
}

}  // namespace fwmanage
