#pragma once
// The two forms of an ESN: the text a file name, a configuration line or a
// unit's reply gives ("7420000000012345"), and the eight packed BCD bytes
// the records and the host capture keep. The model and the device
// identification convert with these, so that a unit is found by the same
// text wherever its ESN came from.
#include <string>

#include "sysdef/model/system_records.h"

namespace sysdef {

// Packs the first 16 characters, two a byte, the first in the high nibble; a
// character that is not a decimal digit, or a missing one, becomes 0xF.
// True when such a character was seen.
bool EsnTextToBcd(const std::string& text, EsnBytes& out);

// The 16-character text of packed bytes, "%02X" a byte: a unit's ESN text
// as the records keep it.
std::string EsnText(const EsnBytes& esn);

}  // namespace sysdef
