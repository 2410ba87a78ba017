/*
 * Reads the catalogue's alias modes, finds the row a system's mode opens on, and turns one mode's
 * six alias values into the five-digit block addresses the dialog shows. ReadAliasModes returns
 * rows in Mode order; InitialAliasPosition looks up a mode in that vector by index, and
 * ShowAliases formats one row's aliases.
 */
#include "ioconfig/settings/alias_modes_view.h"

#include <cstdio>

#include "configdb/userdb/modbus_predef.h"
#include "configdb/sql_helpers.h"

namespace ioconfig {
namespace {
constexpr unsigned kTrace = 45190;
}

std::vector<AliasModeRow> ReadAliasModes(sqlite3* catalogue) {
  std::vector<AliasModeRow> modes;
  configdb::SqlRows rows(catalogue,
                         "SELECT Mode, Description, alias0, alias1, alias2, alias3, alias4, alias5 FROM "
                         "MODBUS_PredefMode ORDER BY Mode",
                         kTrace + 1);
  while (rows.Next()) {
    AliasModeRow row;
    row.mode = rows.Int(0);
    row.description = rows.Text(1).str();
    // alias0 to alias5 are result columns 2 to 7, so k = 0 reads column 2 and k = 5 reads column
    // 7.
    for (int k = 0; k < 6; ++k) row.aliases[static_cast<std::size_t>(k)] = rows.Int(2 + k);
    modes.push_back(std::move(row));
  }
  return modes;
}

int InitialAliasPosition(const std::vector<AliasModeRow>& modes, int mode) {
  // Any mode of 0 or below counts as not chosen. The returned position is an index into `modes`,
  // so it follows the ORDER BY Mode of ReadAliasModes.
  const int wanted = mode < 1 ? configdb::kDefaultPredefMode : mode;
  for (std::size_t i = 0; i < modes.size(); ++i) {
    if (modes[i].mode == wanted) return static_cast<int>(i);
  }
  return -1;
}

std::array<std::string, 6> ShowAliases(const std::array<int, 6>& aliases) {
  std::array<std::string, 6> texts;
  for (int k = 0; k < 6; ++k) {
    const int alias = aliases[static_cast<std::size_t>(k)];
    // Examples: alias 0 for block k = 2 gives 20001. Alias 45000 stays 45000. Alias 60000 gives
    // 40000 after the next line. An unset block k = 5 starts at 50001 and shows 30001.
    int address = alias >= 1 && alias <= 60000 ? alias : 10000 * k + 1;
    if (address > 50000) address -= 20000;
    char text[16];
    // Five digits, zero-padded: address 1 prints as "00001".
    std::snprintf(text, sizeof text, "%05u", static_cast<unsigned>(address));
    texts[static_cast<std::size_t>(k)] = text;
  }
  return texts;
}

}  // namespace ioconfig
