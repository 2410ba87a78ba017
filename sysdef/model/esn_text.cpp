// The ESN's text and packed BCD forms converted into each other (esn_text.h).
#include "sysdef/model/esn_text.h"

#include <cstdio>

namespace sysdef {

// Even positions start a new byte, so earlier contents of out are overwritten. Example: "12" gives
// 0x12, and the text "1" gives 0x1F, then 0xFF bytes, returning true.
bool EsnTextToBcd(const std::string& text, EsnBytes& out) {
  bool sawOther = false;
  for (std::size_t i = 0; i < 16; ++i) {
    const char c = i < text.size() ? text[i] : '\0';
    uint8_t nibble = 0xF;
    if (c >= '0' && c <= '9')
      nibble = static_cast<uint8_t>(c - '0');
    else
      sawOther = true;
    if (i % 2 == 0)
      out[i / 2] = static_cast<uint8_t>(nibble << 4);
    else
      out[i / 2] = static_cast<uint8_t>(out[i / 2] | nibble);
  }
  return sawOther;
}

// Packed BCD digits print as themselves and 0xF nibbles as 'F', so text passed through
// EsnTextToBcd comes back with the same digits.
std::string EsnText(const EsnBytes& esn) {
  std::string text;
  char cell[3];
  for (uint8_t b : esn) {
    std::snprintf(cell, sizeof cell, "%02X", b);
    text += cell;
  }
  return text;
}

}  // namespace sysdef
