// Which parameters the units' firmware supports, and how the lists use it.
#include <gtest/gtest.h>

#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

// Adds helpers that read ParamList, built on the scratch connection, and the user database it is
// built from.
class SupportedParamsTest : public MappingListsTest {
protected:
  // Returns the non-host unit of system 1, to which the tests add cards.
  int Remote() {
    return static_cast<int>(
        testsupport::QueryInt(db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = 1"));
  }
  // Returns an empty string for a NULL Available, so "" means not supported and "Yes" means
  // supported.
  std::string Available(int ioId, const std::string& param) {
    return testsupport::QueryText(db_.Scratch(), "SELECT ifnull(Available, '') FROM ParamList WHERE IOID = " +
                                                     std::to_string(ioId) + " AND ParamName = '" + param + "'");
  }
  // ParamList without its row numbers, which every build continues.
  Strings Table() {
    // Orders by ID, so both the rows and their order must match.
    return Rows("SELECT SystemID, UnitID, CardID, CardNumber, CardType, CardVersion, IOID, IONumber, IOType, IOVersion, "
                "IOParamID, ParamName, FirmwareName, FirmwareVersion, Available FROM ParamList ORDER BY ID");
  }
  int IoOnCard(int cardId, int ioNumber) {
    return static_cast<int>(testsupport::QueryInt(db_.User(), "SELECT IOID FROM TempIOs WHERE CardID = " +
                                                                  std::to_string(cardId) + " AND IONumber = " +
                                                                  std::to_string(ioNumber)));
  }
};

TEST_F(SupportedParamsTest, CardVersionsComeFromTheFirmwareAndIoVersionsFromTheCard) {
  // The 753 platform: TavixRemote supports its version 2, whose I/O 4 does
  // not exist, so an I/O 4 has no supported parameter.
  const int platform = static_cast<int>(
      testsupport::QueryInt(db_.User(), "SELECT CardID FROM TempCards WHERE CardNumber = 1 AND UnitID = " +
                                            std::to_string(Remote())));
  // Adds I/O 4 of type DO, version 2, on the platform card.
  const int extra = db_.AddIo(platform, 4, "DO", "2");
  // Card 797 is in no firmware's list: each I/O is judged by its own version.
  const int card797 = db_.AddCard(Remote(), 2, "797", "0");
  const int host = db_.IoId(userdb::kModbusDefault, "INFORMATION");
  ASSERT_EQ(BuildParamSupportTable(db_.Scratch(), userdb::kModbusDefault), 0);

  const int di1 = IoOnCard(platform, 1);
  // DI 1 of the platform takes card version 2 from the firmware and I/O version 1.
  EXPECT_EQ(Rows("SELECT DISTINCT CardVersion, IOVersion FROM ParamList WHERE IOID = " + std::to_string(di1)),
            Strings{"2|1"});
  EXPECT_EQ(Available(di1, "value"), "Yes");
  EXPECT_EQ(Available(di1, "count"), "Yes");
  EXPECT_EQ(Available(di1, "period"), "");  // a parameter of another version of DI
  // I/O 4 gets an empty IOVersion rather than NULL, and no supported parameter.
  EXPECT_EQ(Rows("SELECT DISTINCT ifnull(IOVersion, '~') FROM ParamList WHERE IOID = " + std::to_string(extra)),
            Strings{""});
  EXPECT_EQ(Available(extra, "desired"), "");
  const int di797 = IoOnCard(card797, 1);
  // For card 797 CardVersion stays NULL and the I/O keeps its own version 3, under which value is
  // supported and count is not.
  EXPECT_EQ(Rows("SELECT DISTINCT ifnull(CardVersion, '~'), IOVersion FROM ParamList WHERE IOID = " +
                 std::to_string(di797)),
            Strings{"~|3"});
  EXPECT_EQ(Available(di797, "value"), "Yes");
  EXPECT_EQ(Available(di797, "count"), "");
  EXPECT_EQ(Available(host, "avail_units"), "Yes");  // the unit's own I/Os keep their version

  // In the lists: unchecked, everything with the mark; checked or hidden,
  // the unsupported rows go.
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitW);
  state.reverseView = true;
  // Unfiltered, the reversed list keeps the unsupported desired of I/O 4 with a NULL Available,
  // next to the supported one of I/O 3.
  BuildMappableParamList(Ctx(state));
  const std::string extraDesired = "ParamID = (SELECT IOParamID FROM ParamList WHERE IOID = " + std::to_string(extra) +
                                   " AND ParamName = 'desired')";
  const std::string platformDesired = "ParamID = (SELECT IOParamID FROM ParamList WHERE IOID = " +
                                      std::to_string(IoOnCard(platform, 3)) + " AND ParamName = 'desired')";
  EXPECT_EQ(Rows("SELECT ifnull(Available, '~') FROM LIST2 WHERE " + extraDesired), Strings{"~"});
  EXPECT_EQ(Rows("SELECT ifnull(Available, '~') FROM LIST2 WHERE " + platformDesired), Strings{"Yes"});
  // With supportedParamsOnly set, every row with a NULL Available is dropped.
  state.supportedParamsOnly = true;
  BuildMappableParamList(Ctx(state));
  EXPECT_EQ(Count("LIST2 WHERE " + extraDesired), 0);
  EXPECT_EQ(Count("LIST2 WHERE " + platformDesired), 1);
  EXPECT_EQ(Count("LIST2 WHERE Available IS NULL"), 0);
  state.supportedParamsOnly = false;
  // With supportedParamsVisible off, the unsupported row goes too, even though supportedParamsOnly
  // is false.
  state.supportedParamsVisible = false;
  BuildMappableParamList(Ctx(state));
  EXPECT_EQ(Count("LIST2 WHERE " + extraDesired), 0);
}

TEST_F(SupportedParamsTest, TheTableIsRebuiltOnlyWhenItsSourcesChange) {
  const int di1 = db_.IoId(userdb::kModbusDefault, "DI");
  ASSERT_EQ(EnsureParamSupportTable(db_.Scratch(), userdb::kModbusDefault), 0);
  const Strings built = Table();
  // A mark no build would write shows whether the next call rebuilt.
  testsupport::userdb::ExecOrFail(db_.Scratch(), "UPDATE ParamList SET Available = 'kept'");
  ASSERT_EQ(EnsureParamSupportTable(db_.Scratch(), userdb::kModbusDefault), 0);
  // Every row still says kept, so the second call left the table alone.
  EXPECT_EQ(Count("ParamList WHERE Available = 'kept'"), Count("ParamList"));

  struct Change {
    const char* what;
    std::string sql;  // on the user connection; empty: another system
  };
  // Each change touches one source of the table in the user database; the empty one instead builds
  // the table for another system.
  const Change changes[] = {
      {"firmware", "UPDATE TempBaseUnit SET FirmwareVersion = '2.51' WHERE UnitID = 2"},
      {"card type", "UPDATE TempCards SET CardType = '758' WHERE UnitID = 2"},
      {"I/O version", "UPDATE TempIOs SET Version = '2' WHERE IOID = " + std::to_string(di1)},
      {"parameter gone", "DELETE FROM TempIOParams WHERE IOID = " + std::to_string(di1) + " AND ParamName = 'pullup'"},
      {"another system", ""},
  };
  for (const Change& change : changes) {
    if (change.sql.empty()) {
      // After a build for another system, the next ensure for kModbusDefault must rebuild.
      ASSERT_EQ(EnsureParamSupportTable(db_.Scratch(), userdb::kIvcPro), 0);
    } else {
      db_.Exec(change.sql);
    }
    // The mark is set again each round, so the check below sees only this round's rebuild.
    testsupport::userdb::ExecOrFail(db_.Scratch(), "UPDATE ParamList SET Available = 'kept'");
    ASSERT_EQ(EnsureParamSupportTable(db_.Scratch(), userdb::kModbusDefault), 0);
    EXPECT_EQ(Count("ParamList WHERE Available = 'kept'"), 0) << change.what;
    // The rows are those of a build from nothing.
    const Strings ensured = Table();
    // A fresh build must give the same rows as the ensured table.
    ASSERT_EQ(BuildParamSupportTable(db_.Scratch(), userdb::kModbusDefault), 0);
    EXPECT_EQ(Table(), ensured) << change.what;
  }
  // Taken together, the changes leave a table that differs from the first build.
  EXPECT_NE(Table(), built);
}

}  // namespace
