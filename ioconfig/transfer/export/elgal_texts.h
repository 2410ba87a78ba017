#pragma once
// The two text files an Elgal controller is set up from: the card file (its
// slots, one line per digital point) and the map file (every unit, card and
// digital I/O of the system with the Elgal address it is mapped to), named
// "<system>_<yyyymmdd>_ElgalCard.TXT" and "..._ElgalMap.TXT".
#include <string>

#include "ioconfig/addressing/connections.h"
#include "platform/cstring.h"

namespace ioconfig {

// The number of point lines a card type gives: Unit x (DO + DI), a Unit of
// 0 or none taken as 1; 0 for a type the catalogue does not know.
int CountElgalCardLines(sqlite3* catalogue, const CString& cardType);

// Writes both files into the folder from the working copy; "" when both
// were written, else what was not (a card file that fails means no map
// file either).
CString WriteElgalTexts(const Connections& db, const std::string& folder, const CString& systemName,
                        const std::string& date = "");

}  // namespace ioconfig
