#pragma once
// The countries the catalogue has radio compliance schemes for, as the
// main program's first start needs them to turn the locale's territory into
// a telephone country code: taken from the catalogue's own rows, so no
// scheme of a country is out of reach.
#include <vector>

#include "configdb/sql_helpers.h"

namespace configdb {

class DbConnectionSet;

struct CountryTerritory {
  CString territory;  // two capital letters, as a locale names it ("IL")
  int phone = 0;      // telephone country code (972)
  CString name;       // the catalogue's country name
};

// One entry per territory (the first scheme row of each), in the
// catalogue's order; rows without a country (a territory that is not two
// capital letters or no positive telephone code) are left out. Empty when
// the catalogue does not open.
std::vector<CountryTerritory> LoadCountryTerritories(DbConnectionSet& set);

}  // namespace configdb
