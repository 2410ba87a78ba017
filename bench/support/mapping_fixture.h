#pragma once
// What the mapping benchmarks share: the page state of a MODBUS system with
// every range offered, and the large MODBUS system's user database with its
// list indexes and scratch tables.
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/lists/mapping_indexes.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/page_state.h"
#include "tests/support/userdb/large_system.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace benchmapping {

// The Mapping Edit page's state on a MODBUS system whose range combo offers
// the six bus ranges and "Direct IO", `kind` chosen.
inline ioconfig::MappingPageState ModbusPage(testsupport::UserDbFixture& db, int systemId,
                                             ioconfig::RangeKind kind = ioconfig::RangeKind::kBitW) {
  using ioconfig::RangeKind;
  ioconfig::MappingPageState state;
  state.systemId = systemId;
  state.busType = "MODBUS";
  state.v1CompatMode = ioconfig::FindV1CompatMode(db.Catalogue());
  int position = 0;
  for (RangeKind k : {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteW, RangeKind::kByteR, RangeKind::kWordW,
                      RangeKind::kWordR, RangeKind::kDirectIo}) {
    state.SetPosition(k, position++);
  }
  state.rangeSelection = state.PositionOf(kind);
  state.ioFilterTypeWord.fill(0x17F);
  ioconfig::LoadRangeAliasStarts(db.Catalogue(), db.User(), state);
  return state;
}

// The standard user database with the large MODBUS system (254 units x 6
// cards x 8 I/Os, 10,000 mappings) added, as the page finds it.
struct LargeModbusDb {
  testsupport::UserDbFixture db{testsupport::UserDbFixture::WithAddressLists{}};

  LargeModbusDb() {
    testsupport::userdb::AddLargeModbusSystem(db.User(), db.Catalogue());
    ioconfig::EnsureMappingListIndexes(db.User());
    db.FillScratchLists();
  }
  ioconfig::Connections Db() { return {db.Catalogue(), db.User(), db.Scratch()}; }
};

}  // namespace benchmapping
