#pragma once
// The "Direct IO" range on the standard MODBUS system with a second remote
// unit: four inputs ('value' of the DI I/Os) and two outputs ('desired' of
// the DO I/Os), by IOParamID, and the page state on that range.
#include <string>
#include <vector>

#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

namespace listtest {

class DirectLinkTest : public MappingListsTest {
protected:
  void SetUp() override {
    MappingListsTest::SetUp();
    db_.AddRemoteUnit(testsupport::userdb::kModbusDefault, "Second");
    inputs_ = Ids("DI", "value");
    outputs_ = Ids("DO", "desired");
    ASSERT_EQ(inputs_.size(), 4u);
    ASSERT_EQ(outputs_.size(), 2u);
    state_ = Page(testsupport::userdb::kModbusDefault, ioconfig::RangeKind::kDirectIo);
  }
  std::vector<int> Ids(const std::string& ioType, const std::string& name) {
    std::vector<int> ids;
    for (const std::string& id : testsupport::QueryRows(
             db_.User(), "SELECT IOParamID FROM IOParams_View WHERE SystemID = 1 AND IOType = '" + ioType +
                             "' AND ParamName = '" + name + "' ORDER BY IOParamID")) {
      ids.push_back(std::stoi(id));
    }
    return ids;
  }
  // The list row of a table that shows the parameter.
  int RowOf(const std::string& table, int id) {
    return static_cast<int>(testsupport::QueryInt(db_.Scratch(), "SELECT ID - 1 FROM " + table +
                                                                     " WHERE ParamID = " + std::to_string(id)));
  }

  std::vector<int> inputs_;
  std::vector<int> outputs_;
  ioconfig::MappingPageState state_;
};

}  // namespace listtest
