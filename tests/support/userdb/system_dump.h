#pragma once
// Every row of one system, in the saved tables or the working copy, with
// its ids aside: each row names the units, cards, I/Os, parameters and
// templates it refers to by their own keys (a unit by ESN and description,
// a card by its unit and number, an I/O by its card and number, a parameter
// by its I/O and name) instead of by the ids a copy renumbers. Two systems
// whose dumps are equal hold the same things, however their ids were given.
#include <string>
#include <vector>

struct sqlite3;

namespace testsupport::userdb {

// Sorted rows "<table>|<values>", NULL as "NULL", texts quoted. `working`
// dumps the Temp tables. A system that is not there gives no rows.
std::vector<std::string> DumpSystem(sqlite3* db, const std::string& systemName, bool working = false);

}  // namespace testsupport::userdb
