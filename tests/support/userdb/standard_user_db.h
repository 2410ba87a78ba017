#pragma once
// The standard user database of the tests: made once per test program by
// the configuration database's own preparation, on the built catalogue,
// with one system per bus. Each system has its host unit (card 0 with the
// controller, drilldown, information and ZerulTable I/Os) and one remote
// unit on a 753 platform (card 1: DI1, DI2, DO3) with their default
// parameters, a host record, and the working copy saved.
#include <string>

namespace testsupport::userdb {

enum SystemId : int {
  kModbusDefault = 1,  // "Modbus Default": MODBUS in the default alias mode 2
  kModbusV1 = 2,       // "Modbus V1": MODBUS in the v1-compatible mode 1
  kModbusMode7 = 3,    // "Modbus Mode 7": MODBUS in mode 7
  kIvcMux = 4,         // "IVC Mux"
  kIvcPro = 5,         // "IVC Pro"
  kIvc64 = 6,          // "IVC 64"
  kElgal = 7,          // "Elgal": cards Digital, Analog, CRTU, Digital24 in slots 1..4 (CardID = slot)
  kParallel = 8,       // "Parallel": Parallel Controller
};
constexpr int kSystemCount = 8;

struct StandardSystem {
  int id;
  const char* name;
  const char* busType;
  int aliasMode;  // PreDef of its host record (0 off MODBUS)
};
const StandardSystem& StandardSystemOf(int systemId);

// The bytes of the catalogue file and of the prepared user database.
struct StandardFiles {
  std::string catalogue;
  std::string user;
};
const StandardFiles& StandardUserDbFiles();
// The same user database once the address-list builder has completed every
// bus address list in it, as the editor finds it after its first opening.
const StandardFiles& StandardUserDbFilesWithAddressLists();

}  // namespace testsupport::userdb
