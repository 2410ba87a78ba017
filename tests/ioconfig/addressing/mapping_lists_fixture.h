#pragma once
// The Mapping Edit page as the list builders see it, on the standard user
// database with its address lists built and the scratch tables filled: a
// page state for one of the standard systems with the range combo laid out
// as the page lays it out, and a recording page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/addressing/lists/mapping_page_view.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/table_names.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/recording_page_view.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "tests/support/userdb/working_copy_edits.h"

namespace listtest {

using ioconfig::MappingPageState;
using ioconfig::RangeKind;

class MappingListsTest : public ::testing::Test {
protected:
  MappingListsTest() : db_(testsupport::UserDbFixture::WithAddressLists{}) {}
  void SetUp() override { db_.FillScratchLists(); }

  ioconfig::Connections Db() { return {db_.Catalogue(), db_.User(), db_.Scratch()}; }

  // The page on a standard system with `kind` chosen in the range combo,
  // whose entries follow the catalogue's ranges of the bus, then "Direct IO".
  MappingPageState Page(int systemId, RangeKind kind) {
    MappingPageState state;
    state.systemId = systemId;
    state.busType = testsupport::userdb::StandardSystemOf(systemId).busType;
    state.v1CompatMode = ioconfig::FindV1CompatMode(db_.Catalogue());
    std::vector<RangeKind> kinds;
    const CString stem = ioconfig::BusStem(state.busType);
    if (stem == "MODBUS") {
      kinds = {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteW, RangeKind::kByteR, RangeKind::kWordW,
               RangeKind::kWordR};
    } else if (stem == "ELGAL") {
      kinds = {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteR, RangeKind::kWordR};
    } else {
      kinds = {RangeKind::kBitW, RangeKind::kBitR};
    }
    kinds.push_back(RangeKind::kDirectIo);
    for (std::size_t i = 0; i < kinds.size(); ++i) state.SetPosition(kinds[i], static_cast<int>(i));
    state.rangeSelection = state.PositionOf(kind);
    state.ioFilterTypeWord.fill(0x17F);
    if (stem == "MODBUS") ioconfig::LoadRangeAliasStarts(db_.Catalogue(), db_.User(), state);
    return state;
  }

  ioconfig::MappingListContext Ctx(MappingPageState& state) { return {Db(), state, view_}; }

  std::vector<std::string> Rows(const std::string& sql) { return testsupport::QueryRows(db_.Scratch(), sql); }
  long long Count(const std::string& table) {
    return testsupport::QueryInt(db_.Scratch(), "SELECT COUNT(*) FROM " + table);
  }
  // The IDs of a list table run 1..N: an owner-data list can read it.
  void ExpectDisplayOrder(const std::string& table) {
    EXPECT_EQ(testsupport::QueryText(db_.Scratch(), "SELECT COUNT(*) = MAX(ID) AND MIN(ID) = 1 FROM " + table), "1")
        << table;
  }
  int Param(int systemId, const std::string& ioType, const std::string& name) {
    return db_.ParamId(systemId, ioType, name);
  }

  testsupport::UserDbFixture db_;
  testsupport::RecordingPageView view_;
  testsupport::RecordingLinkLists links_;
};

}  // namespace listtest
