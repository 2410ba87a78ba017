// New host records built from the catalogue the program carries, without
// the test rows: the shipped host parameter rows decide every default.
#include <string>
#include <vector>

#include "configdb/workingcopy/host_records.h"
#include "tests/configdb/prepare_fixture.h"

using namespace configdb;
using namespace preptest;

namespace {

class ShippedCatalogueTest : public PrepareTest {
protected:
  const std::string& CatalogueImageBytes() const override {
    static const std::string image(resources::CatalogueImage());
    return image;
  }
  void SetUp() override {
    PrepareTest::SetUp();
    Open();
    ASSERT_EQ(Prepare(), 0);
    ExecScript(Db(),
               "INSERT INTO TempSystems (SystemID, SystemName, BusType, SystemTypeID) VALUES (1, 'S1', 'MODBUS', 1);"
               "INSERT INTO Systems (SystemID, SystemName, BusType, SystemTypeID) VALUES (1, 'S1', 'MODBUS', 1);");
  }
};

// The worked example of a first MODBUS host row with alias mode 2.
TEST_F(ShippedCatalogueTest, FirstModbusHostRecordIsTheWorkedExample) {
  CreateHostRecord(Db(), set_->Catalogue(), 1, "MODBUS", 2, 0, "");
  EXPECT_EQ(Rows(Db(), "SELECT BusID, SecondID, Interface, Speed, Parity, TxDelay, ErrorTimeOut, ReverseBitOrder, "
                       "PreDef, alias00000, alias10000, alias20000, alias30000, alias40000, alias50000 FROM TempHost"),
            (std::vector<std::string>{"1|0|RS485|19200|None|4|10|Yes|2|~|~|1|10001|~|~"}));
  // The rest as the host settings dialog shows a new MODBUS host.
  EXPECT_EQ(Rows(Db(), "SELECT ErrorsReportID, RefreshRemotes, DoutDelay, HiResBattery, DisableTotaliserLogging, "
                       "DisableEventLogging, DisableDataLogging, ReportDinPeriods, MaximumPeriod, CoilOffset, "
                       "CoilOffset2, InputOffset, InputOffset2 FROM TempHost"),
            (std::vector<std::string>{"~|0|0|No|No|No|No|No|2|0|0|0|0"}));
  EXPECT_EQ(Rows(Db(), "SELECT TxDelay, ErrorTimeOut, ReverseBitOrder FROM Host"),
            (std::vector<std::string>{"4|10|Yes"}));
}

// A second bus takes the globals of the MODBUS row and its own defaults;
// what the catalogue does not offer for it stays NULL.
TEST_F(ShippedCatalogueTest, OtherBusesTakeTheirOwnRowsAndTheGlobals) {
  CreateHostRecord(Db(), set_->Catalogue(), 1, "MODBUS", 2, 0, "");
  CreateHostRecord(Db(), set_->Catalogue(), 1, "IVC PRO", 0, 0, "");
  CreateHostRecord(Db(), set_->Catalogue(), 1, "IVC MUX", 0, 0, "");
  CreateHostRecord(Db(), set_->Catalogue(), 1, "Parallel Controller", 0, 0, "");
  const char* columns =
      "SELECT BusType, BusID, SecondID, Interface, Speed, Parity, TxDelay, ErrorTimeOut, ReverseBitOrder, PreDef, "
      "alias30000, MaximumPeriod, CoilOffset FROM TempHost WHERE BusType <> 'MODBUS' ORDER BY HostID";
  EXPECT_EQ(Rows(Db(), columns), (std::vector<std::string>{"IVC PRO|1|~|~|9600|None|6|10|~|2|10001|2|~",
                                                           "IVC MUX|1|~|~|~|~|~|10|~|2|10001|2|~",
                                                           "Parallel Controller|1|~|~|~|~|~|~|~|2|10001|~|~"}));
}

}  // namespace
