// The countries the catalogue's radio schemes name, read from its own rows
// (country_table.h).
#include "configdb/connections/country_table.h"

#include "configdb/connections/db_connections.h"

namespace configdb {

namespace {

constexpr unsigned kTrace = 11250;

// A territory is exactly two ASCII capitals, such as "IL"; "il" and "ISR" are rejected.
bool IsTerritory(const CString& text) {
  const std::string& t = text.str();
  return t.size() == 2 && t[0] >= 'A' && t[0] <= 'Z' && t[1] >= 'A' && t[1] <= 'Z';
}

}  // namespace

std::vector<CountryTerritory> LoadCountryTerritories(DbConnectionSet& set) {
  std::vector<CountryTerritory> out;
  const ScopedCatalogue catalogue(set);
  if (catalogue.Result() != 0) return out;
  SqlRows rows(catalogue.Db(),
               "SELECT CountryAbbrev2, CountryPhone, CountryName FROM CountrySchemes_View "
               "WHERE CountryPhone > 0 ORDER BY CountrySchemeID",
               kTrace);
  while (rows.Next()) {
    CountryTerritory c{rows.Text(0), rows.Int(1), rows.Text(2)};
    if (!IsTerritory(c.territory)) continue;
    bool known = false;
    // Duplicates are found by a linear scan of the entries already kept. The first scheme row of
    // each territory, in CountrySchemeID order, is the one that stays.
    for (const CountryTerritory& k : out) known = known || k.territory.str() == c.territory.str();
    if (!known) out.push_back(std::move(c));
  }
  return out;
}

}  // namespace configdb
