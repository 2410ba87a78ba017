#pragma once
// Fills one system of a working copy with every kind of row a system can
// own, so that a copy or an exchange that drops any of them shows: unit
// settings, a two-wire host, host rows of three buses, a template with its
// parameters and an I/O made from it, AutoMap groups, bus mappings, a direct
// link (in DirectMapping and in the bus's own table), playback, radio
// settings, a route cycle, a script target, and values in the columns a copy
// easily forgets (the system's description and last-programmed record, the
// units' radio power and creator). Two-wire ids come with the system's units
// when it is a two-wire system.
struct sqlite3;

namespace testsupport::userdb {

// On a user connection with the catalogue attached as SysDB; fails the
// running test when a statement fails.
void AddEveryKindOfRow(sqlite3* user, sqlite3* catalogue, int systemId);

}  // namespace testsupport::userdb
