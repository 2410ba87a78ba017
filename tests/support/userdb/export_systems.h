#pragma once
// The systems of the standard user database shaped for writing their
// configuration files and loading them back: "Modbus Default" (ZerulTable
// mapped), "IVC Mux" and "Elgal", each with its host, a base, a plain remote
// unit and a data-collection unit; predefined and custom cards, a serial
// I/O, a script target, a direct link, playback and mappings on each bus.
// Every parameter the files would carry only as its default value is
// removed, so that the files stay short enough to be read line by line.
#include <string>

namespace testsupport {

class UserDbFixture;

namespace userdb {

// The saved modification time of the three systems (their version stamp).
constexpr const char* kExportModifyTime = "2024-03-15 14:22:10";

struct ExportUnits {
  int host = 0;
  int base = 0;
  int remote = 0;   // "<system> remote": 753 platform, a custom card 3, a predefined card 9
  int logger = 0;   // "Logger": a data-collection unit (776 platform)
};

// Shapes the three systems and saves the working copy.
void ShapeExportSystems(UserDbFixture& db);
// The units of one of the shaped systems (kModbusDefault, kIvcMux, kElgal).
ExportUnits ExportUnitsOf(UserDbFixture& db, int systemId);

}  // namespace userdb
}  // namespace testsupport
