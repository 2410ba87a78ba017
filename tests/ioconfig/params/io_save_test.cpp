// The parameter list read from a real working copy, and saving an I/O back
// into it: limits, targets, apostrophes, the rollback and its report.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/jobs/unit_memory.h"
#include "ioconfig/params/io/io_save.h"
#include "ioconfig/params/io/param_info.h"
#include "ioconfig/params/io/param_lookups.h"
#include "ioconfig/params/io/param_rows.h"
#include "platform/files.h"
#include "tests/ioconfig/params/serial_card_fixture.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using namespace ioconfig;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

// Reads parameter rows and saves I/Os straight through LoadParamRows and SaveIo, with no dialog;
// refusals show as scripted message boxes and in ErrorReports.txt.
class IoSaveTest : public paramstest::SerialCardTest {
protected:
  void SetUp() override {
    SerialCardTest::SetUp();
    // A sub read at I/O 3 of the serial card, used in the condition test as the sub I/O whose head
    // is the block read.
    db_.AddIo(card_, 3, "SER_ARRAY", "SUB_READ");
  }
  int IoOf(int card, int number) {
    return static_cast<int>(testsupport::QueryInt(db_.User(), "SELECT IOID FROM TempIOs WHERE CardID = " +
                                                                  std::to_string(card) + " AND IONumber = " +
                                                                  std::to_string(number)));
  }
  // Loads an I/O's rows as the dialogs show them; the type description defaults to the block
  // read's.
  std::vector<ParamRow> Rows(int io, const char* typeDescription = "Serial array block read") {
    return LoadParamRows({db_.User(), db_.Catalogue(), io, 0, typeDescription});
  }
  // Returns a reference into `rows`, so a test edits the row in place before saving; a missing
  // name records a failure and falls back to the first row.
  static ParamRow& Row(std::vector<ParamRow>& rows, const char* name) {
    for (ParamRow& row : rows) {
      if (row.name == name) return row;
    }
    ADD_FAILURE() << "no row " << name;
    return rows.front();
  }
  // Saves `rows` as I/O `number` on card_ of unit_ and returns SaveIo's result, false when the
  // save was refused.
  bool Save(const std::vector<ParamRow>& rows, const char* number = "1", const char* name = "BlockRead",
            const char* description = "") {
    SaveIoRequest request;
    request.user = db_.User();
    request.catalogue = db_.Catalogue();
    request.unitId = unit_;
    request.cardId = card_;
    request.ioNumber = number;
    request.ioName = name;
    request.description = description;
    request.rows = &rows;
    return SaveIo(request);
  }
  // Every parameter of the I/O in id order, each row joined with '|', for comparing a whole I/O
  // before and after a save.
  Strings Params(int io) {
    return testsupport::QueryRows(db_.User(), "SELECT ParamName, Value, Description, TargetIOID, TargetIOParam FROM "
                                              "TempIOParams WHERE IOID = " + std::to_string(io) + " ORDER BY IOParamID");
  }
  // Contents of ErrorReports.txt in the test folder, where a failed save's report is written.
  std::string Report() {
    std::string text;
    platform::ReadWholeFile(folder_.File("ErrorReports.txt"), text);
    return text;
  }
};

TEST_F(IoSaveTest, RowsShowValuesUnitsAndTheBusMapAddress) {
  const int size = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT IOParamID FROM TempIOParams WHERE ParamName = 'size' AND IOID = " + std::to_string(blockRead_)));
  db_.AddMapping(size, 40010, 'W');
  std::vector<ParamRow> rows = Rows(blockRead_);
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows.front().name, "value") << "in the catalogue's order";
  EXPECT_EQ(Row(rows, "size").unit, "Bytes");
  EXPECT_EQ(Row(rows, "size").mapAddress, "40010");
  EXPECT_EQ(Row(rows, "baud").unit, "BPS") << "leading blanks of the unit go";
  EXPECT_EQ(Row(rows, "baud").value, "9600 baud") << "a listed value without a condition shows its description";
  // The catalogue's function values carry conditions that no I/O meets: the
  // stored value shows, and the address is not decorated.
  EXPECT_EQ(Row(rows, "function").value, "3");
  // addr shows its plain stored value, undecorated, unlike the "5 (40005)" form saved back further
  // down.
  EXPECT_EQ(Row(rows, "addr").value, "0");
}

TEST_F(IoSaveTest, ConditionsNeedAControlParameterAndAnExpression) {
  const CString on = "ParamName = \"control\" AND Value = \"on\"";
  // An empty condition holds.
  EXPECT_TRUE(ConditionHolds(db_.User(), "", blockRead_, 0));
  EXPECT_FALSE(ConditionHolds(db_.User(), on, blockRead_, 0)) << "control is off";
  db_.Exec("UPDATE TempIOParams SET Value = 'on' WHERE ParamName = 'control' AND IOID = " + std::to_string(blockRead_));
  EXPECT_TRUE(ConditionHolds(db_.User(), on, blockRead_, 0));
  EXPECT_TRUE(ConditionHolds(db_.User(), on, IoOf(card_, 3), blockRead_)) << "a sub I/O reads its head's control";
  EXPECT_FALSE(ConditionHolds(db_.User(), on, IoOf(card_, 3), 0)) << "a sub I/O has no control of its own";
  // Text that is not a ParamName/Value expression does not hold.
  EXPECT_FALSE(ConditionHolds(db_.User(), "Read functions", blockRead_, 0));
  // A text carrying a second statement yields false, and the count below shows TempIOs still has
  // rows.
  EXPECT_FALSE(ConditionHolds(db_.User(), "1); DELETE FROM TempIOs; --", blockRead_, 0));
  EXPECT_GT(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempIOs"), 0);
}

TEST_F(IoSaveTest, ElgalAndIvcMuxMapColumns) {
  const int elgal = db_.ParamId(userdb::kElgal, "DI", "value");
  db_.AddElgalMapping(elgal, 3, "DI", 5, 7);  // the CRTU card in slot 3
  const int elgalIo = static_cast<int>(
      testsupport::QueryInt(db_.User(), "SELECT IOID FROM TempIOParams WHERE IOParamID = " + std::to_string(elgal)));
  std::vector<ParamRow> rows = Rows(elgalIo, "Digital Input");
  // The Elgal column joins slot 3 with the numbers 5 and 7 given with the DI; an unmapped
  // parameter shows empty.
  EXPECT_EQ(Row(rows, "value").mapAddress, "3-5-7");
  EXPECT_EQ(Row(rows, "count").mapAddress, "");

  const int mux = db_.ParamId(userdb::kIvcMux, "DO", "desired");
  // The mux list address built from 'W', 3 and 12 shows again as 3-12.
  db_.AddMapping(mux, IvcMuxListAddress('W', 3, 12), 'W', 3);
  const int muxIo = static_cast<int>(
      testsupport::QueryInt(db_.User(), "SELECT IOID FROM TempIOParams WHERE IOParamID = " + std::to_string(mux)));
  rows = Rows(muxIo, "Digital Output");
  EXPECT_EQ(Row(rows, "desired").mapAddress, "3-12");
}

TEST_F(IoSaveTest, TargetsShowAsCardAndIoOrNotAtAllOnTheUnitsOwnCard) {
  const int platformDi = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT IOID FROM TempIOs JOIN TempCards USING (CardID) WHERE TempIOs.UnitID = " +
                      std::to_string(unit_) + " AND CardNumber = 1 AND IONumber = 2"));
  // FormatTargetText and FindTargetIoId go both ways between an IOID and its card and I/O numbers;
  // a card with no such I/O gives 0.
  EXPECT_EQ(FormatTargetText(db_.User(), platformDi, "value"), "Card 1, IO 2 (value)");
  EXPECT_EQ(FindTargetIoId(db_.User(), unit_, 1, 2), platformDi);
  EXPECT_EQ(FindTargetIoId(db_.User(), unit_, 9, 2), 0);
  // Target 0 shows only the parameter name; an IOID with no row shows nothing.
  EXPECT_EQ(FormatTargetText(db_.User(), 0, "target_on"), "target_on");
  EXPECT_EQ(FormatTargetText(db_.User(), 999999, "value"), "");
}

TEST_F(IoSaveTest, SizeAboveThirtyRollsBackAndIsReported) {
  // Snapshot before the refused save, to prove the rollback undoes the hold description as well as
  // the size.
  const Strings before = Params(blockRead_);
  std::vector<ParamRow> rows = Rows(blockRead_);
  Row(rows, "size").value = "31";
  Row(rows, "hold").description = "changed";
  {
    testsupport::ScriptedMessageBoxes boxes;
    boxes.Expect("Size of memory block is too big!");
    boxes.Expect("Error 1 ");
    // Size 31 raises the size box and the error summary, and SaveIo returns false.
    EXPECT_FALSE(Save(rows));
  }
  EXPECT_EQ(Params(blockRead_), before);
  EXPECT_NE(Report().find("Errors occurred, no changes commited to database."), std::string::npos) << Report();
  // Autocommit is back on, so the failed save left no transaction open.
  EXPECT_EQ(sqlite3_get_autocommit(db_.User()), 1);

  // 30 is accepted where 31 was refused.
  Row(rows, "size").value = "30";
  EXPECT_TRUE(Save(rows));
  EXPECT_EQ(testsupport::QueryText(db_.User(), "SELECT Value || '|' || Description FROM TempIOParams WHERE IOID = " +
                                                   std::to_string(blockRead_) + " AND ParamName IN ('size', 'hold') "
                                                   "ORDER BY IOParamID"),
            "30|");
}

TEST_F(IoSaveTest, ShownFormsAreStoredBackAndApostrophesKept) {
  std::vector<ParamRow> rows = Rows(blockRead_);
  // Saving strips the shown decorations "(40005)" and "baud" and stores 5 and 19200.
  Row(rows, "addr").value = "5 (40005)";
  Row(rows, "baud").value = "19200 baud";
  Row(rows, "hold").value = "it's";
  Row(rows, "hold").description = "O'Brien's";
  // The apostrophes in values, descriptions, the I/O name and its description are stored as typed.
  EXPECT_TRUE(Save(rows, "1", "Pump's block", "Tank 'B'"));
  const std::string io = std::to_string(blockRead_);
  EXPECT_EQ(testsupport::QueryRows(db_.User(), "SELECT ParamName, Value, Description FROM TempIOParams WHERE IOID = " + io +
                                                   " AND ParamName IN ('addr', 'baud', 'hold') ORDER BY IOParamID"),
            (Strings{"addr|5|", "baud|19200|", "hold|it's|O'Brien's"}));
  EXPECT_EQ(testsupport::QueryText(db_.User(), "SELECT IOName || '|' || Description FROM TempIOs WHERE IOID = " + io),
            "Pump's block|Tank 'B'");
}

TEST_F(IoSaveTest, PointersStoreTheirTargetAndKeepOneTheListCouldNotShow) {
  // A pointer parameter of the working copy: the DO's script pointer.
  const std::string pointerIo = std::to_string(testsupport::QueryInt(
      db_.User(), "SELECT IOID FROM TempIOs JOIN TempCards USING (CardID) WHERE TempIOs.UnitID = " +
                      std::to_string(unit_) + " AND CardNumber = 1 AND IONumber = 3"));
  // Marks the script parameter as a pointer type so SaveIo handles its text as a target.
  db_.Exec("UPDATE TempIOParams SET DataType = 'sptr' WHERE ParamName = 'script' AND IOID = " + pointerIo);
  const int targetIo = FindTargetIoId(db_.User(), unit_, 1, 2);
  SaveIoRequest request;
  request.user = db_.User();
  request.catalogue = db_.Catalogue();
  request.unitId = unit_;
  // The card of the DO holding the pointer, the platform card 1 rather than card_.
  request.cardId = static_cast<int>(testsupport::QueryInt(db_.User(), "SELECT CardID FROM TempIOs WHERE IOID = " + pointerIo));
  request.ioNumber = "3";
  request.ioName = "DO3";
  // Value, TargetIOID and TargetIOParam of the script parameter, with ~ for NULL.
  const std::string target = "SELECT Value || '|' || IFNULL(TargetIOID, '~') || '|' || IFNULL(TargetIOParam, '~') "
                             "FROM TempIOParams WHERE ParamName = 'script' AND IOID = " + pointerIo;
  // Saves only the script row, with `edited` as its edited flag, and returns what was stored.
  auto saveScript = [&](const char* text, bool edited) {
    std::vector<ParamRow> rows{{"script", text, "", "", "", edited}};
    request.rows = &rows;
    EXPECT_TRUE(SaveIo(request)) << text;
    return testsupport::QueryText(db_.User(), target);
  };
  // A "Card n, IO m (param)" text is stored as the target I/O and parameter with an empty value;
  // the apostrophe in the parameter survives.
  EXPECT_EQ(saveScript("Card 1, IO 2 (it's)", true), "|" + std::to_string(targetIo) + "|it's");
  // A bare name is stored as target 0 with that name.
  EXPECT_EQ(saveScript("target_on", true), "|0|target_on");
  // An empty edited text clears both target columns to NULL.
  EXPECT_EQ(saveScript("", true), "|~|~");
  // A target on the unit's own card shows empty: saved unedited, it stays.
  const int ownIo = static_cast<int>(testsupport::QueryInt(db_.User(), "SELECT MIN(IOID) FROM TempIOs WHERE CardID = 0"));
  EXPECT_EQ(FormatTargetText(db_.User(), ownIo, "value"), "");
  db_.SetScriptTarget(static_cast<int>(testsupport::QueryInt(db_.User(), "SELECT IOParamID FROM TempIOParams WHERE "
                                                                         "ParamName = 'script' AND IOID = " + pointerIo)),
                      ownIo, "value");
  ASSERT_GT(ownIo, 0);
  // An unedited row with empty text keeps the stored target instead of clearing it.
  EXPECT_EQ(saveScript("", false), "|" + std::to_string(ownIo) + "|value");
}

TEST_F(IoSaveTest, UnitMemoryLimit) {
  // Filler words on the unit's platform DI bring it to two bytes below the
  // limit with a block size of 10; two more bytes of block size reach it.
  std::vector<ParamRow> rows = Rows(blockRead_);
  // Saves size 10 first so the use measured next already includes it.
  Row(rows, "size").value = "10";
  ASSERT_TRUE(Save(rows));
  const int use = GetUnitMemoryUse(db_.User(), unit_);
  ASSERT_LT(use, kUnitMemoryLimit - 2);
  ASSERT_EQ(use % 2, 0) << "the rule counts in whole words";
  const std::string filler = std::to_string(FindTargetIoId(db_.User(), unit_, 1, 1));
  // Each u16 filler row adds two bytes, as the assert after the loop confirms, until use is two
  // bytes below the limit.
  for (int bytes = use; bytes < kUnitMemoryLimit - 2; bytes += 2) {
    db_.Exec("INSERT INTO TempIOParams (IOID, ParamName, DataType, Access, Storage, Value) VALUES (" + filler +
             ", 'filler', 'u16', 'R', 'EE', '0')");
  }
  ASSERT_EQ(GetUnitMemoryUse(db_.User(), unit_), kUnitMemoryLimit - 2);

  Row(rows, "size").value = "14";  // 450 bytes
  {
    testsupport::ScriptedMessageBoxes boxes;
    // Two bytes over: refused with the memory box and the error summary, and the use is unchanged.
    boxes.Expect("Maximum memory usage has been exceeded for this Unit!");
    boxes.Expect("Error 1 ");
    EXPECT_FALSE(Save(rows));
  }
  EXPECT_EQ(GetUnitMemoryUse(db_.User(), unit_), kUnitMemoryLimit - 2);
  Row(rows, "size").value = "12";  // 448 bytes
  // Landing exactly on the limit is allowed.
  EXPECT_TRUE(Save(rows));
  EXPECT_EQ(GetUnitMemoryUse(db_.User(), unit_), kUnitMemoryLimit);
}

}  // namespace

namespace {

// A fresh database with a remote MODBUS unit and two block reads on its card; TargetChoices lists
// what the first block read's hold parameter may point at.
TEST(TargetChoices, UniqueAndScriptAccessNarrowTheCandidates) {
  testsupport::UserDbFixture db;
  const int unit = db.AddRemoteUnit(userdb::kModbusDefault, "Pump");
  const int card = db.AddCard(unit, 2, "771", "modbus");
  const int pointerIo = db.AddIo(card, 1, "SER_ARRAY", "BLOCK_READ");
  const int otherIo = db.AddIo(card, 2, "SER_ARRAY", "BLOCK_READ");
  const auto paramOf = [&](int io, const char* name) {
    return static_cast<int>(testsupport::QueryInt(db.User(), "SELECT IOParamID FROM TempIOParams WHERE IOID = " +
                                                                 std::to_string(io) + " AND ParamName = '" + name + "'"));
  };
  const int pointer = paramOf(pointerIo, "hold");
  const int other = paramOf(otherIo, "hold");
  // Candidates: the DI 'value' parameters of the unit's platform (card 1, I/Os 1 and 2).
  const int di1 = FindTargetIoId(db.User(), unit, 1, 1);
  const int di2 = FindTargetIoId(db.User(), unit, 1, 2);
  // A rule for DI value targets with no script access or restriction yet; the list starts with
  // kUntarget and ends with target_on and target_off.
  TargetRule rule{"DI", "value", "", ""};
  const std::vector<CString> all{kUntarget, "Card 1, IO 1 (value)", "Card 1, IO 2 (value)", "target_on", "target_off"};
  EXPECT_EQ(TargetChoices(db.User(), db.Catalogue(), pointerIo, pointer, rule, "MODBUS"), all);

  // DI 1's value gets a read mapping; once the rule asks for script access W, it drops out and DI
  // 2 stays.
  db.AddMapping(paramOf(di1, "value"), 10001, 'R');
  rule.scriptAccess = "W";
  EXPECT_EQ(TargetChoices(db.User(), db.Catalogue(), pointerIo, pointer, rule, "MODBUS"),
            (std::vector<CString>{kUntarget, "Card 1, IO 2 (value)", "target_on", "target_off"}));

  rule.scriptAccess = "";
  // With unique, a target held by another parameter is removed while the pointer's own target
  // stays.
  rule.restrict = "unique";
  db.SetScriptTarget(other, di2, "value");
  db.SetScriptTarget(pointer, di1, "value");
  EXPECT_EQ(TargetChoices(db.User(), db.Catalogue(), pointerIo, pointer, rule, "MODBUS"),
            (std::vector<CString>{kUntarget, "Card 1, IO 1 (value)", "target_on", "target_off"}))
      << "its own target stays, another's goes";
}

}  // namespace
