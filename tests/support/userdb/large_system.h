#pragma once
// A large MODBUS system for the benchmarks of the mapping lists: 254 remote
// units with six 8-I/O cards each (DI 1..4 and DO 5..8 of card 797), every
// I/O with the default parameters of every version of its type (67,056
// parameters besides the host's), and 10,000 MODBUS mappings: DO 'desired'
// at bit outputs 1..5000, DO 'flags' at byte inputs 30001..31000 (in alias
// mode 2, like the standard "Modbus Default", bytes are placed as bits:
// these take bit inputs 10001..18000), DI 'value' at bit inputs
// 18001..20000 and DI 'count' at word inputs 50001..52000.
struct sqlite3;

namespace testsupport::userdb {

constexpr int kLargeModbus = 9;  // "Modbus Large"
constexpr int kLargeUnits = 254;
constexpr int kLargeCardsPerUnit = 6;
constexpr int kLargeMappings = 10000;

// Adds the system to the working copy of a user connection with the
// catalogue attached as SysDB, in one transaction; fails the running test
// when a statement fails.
void AddLargeModbusSystem(sqlite3* user, sqlite3* catalogue);

}  // namespace testsupport::userdb
