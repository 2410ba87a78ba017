// The Playback tab of the real window: the 48 outputs, linking from both
// arrangements, the refusal of two outputs, relinking, the support switch
// and the buttons' captions.
#include "ioconfig/mapping/playback/playback_links.h"
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using Strings = std::vector<std::string>;

// Before each test, maps both DI value parameters of system 1 to 10001 and 10002 and switches
// Playback on for that system.
class PlaybackWindowTest : public MappingWindowTest {
protected:
  void SetUp() override {
    // Both inputs of the remote unit have their value on the bus.
    const Strings values = testsupport::QueryRows(
        db_.User(), "SELECT IOParamID FROM IOParams_View WHERE SystemID = 1 AND IOType = 'DI' AND ParamName = 'value' "
                    "ORDER BY IOParamID");
    // Stops the test if the seed does not have exactly two such inputs, since both indexes below
    // are used.
    ASSERT_EQ(values.size(), 2u);
    db_.AddMapping(std::stoi(values[0]), 10001);
    db_.AddMapping(std::stoi(values[1]), 10002);
    db_.Exec("UPDATE TempSystems SET Playback = 1 WHERE SystemID = 1");
  }
  // Reads the page's user database, where TempPlayback and TempSystems live.
  static Strings Rows(MappingPage& page, const std::string& sql) {
    return testsupport::QueryRows(page.Context().Db().user, sql);
  }
};

// Outputs-first view lists Out1 to Out48; linking Out5 to an input writes one TempPlayback row;
// the inputs-first view then refuses two outputs for one input, and unmapping from the middle list
// removes the link.
TEST_F(PlaybackWindowTest, OutputsFirstLinksAnInputAndRefusesTwoOutputsForOne) {
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "Playback", [&](ui::Dialog& d, MappingPage& page) {
    Strings outputs;
    for (int i = 1; i <= 48; ++i) outputs.push_back("Out" + std::to_string(i));
    EXPECT_EQ(Column(d, kLeft, 0), outputs);
    for (int id : {ioconfig::kMapButton, ioconfig::kUnmapButton, ioconfig::kIoButton}) {
      // Each button is bold (weight 700) with a font height from 14 to 16.
      EXPECT_EQ(d.Item(id).FontWeight(), 700) << id;
      EXPECT_LE(d.Item(id).FontHeight(), 16) << id;
      EXPECT_GE(d.Item(id).FontHeight(), 14) << id;
    }
    EXPECT_EQ(d.GetItemText(ioconfig::kMapButton), "<<");

    // Out5 takes the first free input.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 4));
    // Row 4 is Out5 because rows count from 0.
    EXPECT_EQ(d.GetItemText(ioconfig::kStatusText), "Playback: Out5");
    // The two inputs mapped in SetUp are offered on the right.
    ASSERT_EQ(d.Report(kRight).GetItemCount(), 2);
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, 0));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kMapButton));
    const Strings linked = Rows(page, "SELECT IOID, Addr FROM TempPlayback");
    ASSERT_EQ(linked.size(), 1u);
    // Rows come as "IOID|Addr"; cutting at '|' drops the IO id, so only the stored address 5 for
    // Out5 is compared.
    EXPECT_EQ(linked[0].substr(linked[0].find('|')), "|5");
    // Column 1 of the output's row now reads "P" for linked.
    EXPECT_EQ(d.Report(kLeft).GetItemText(4, 1), "P");
    // The selection moves on to the next output, Out6 at row 5.
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{5});
    // The linked input leaves the right list, so one remains.
    EXPECT_EQ(d.Report(kRight).GetItemCount(), 1);
    testsupport::CheckReadableScreenshot(d, "Playback_Modbus");

    // Inputs first: the other input, two outputs chosen.
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kReverseView));
    // In the inputs-first view the left list has one row per input, headed "Unit".
    EXPECT_EQ(d.Report(kLeft).GetColumnHeading(0), "Unit");
    ASSERT_EQ(d.Report(kLeft).GetItemCount(), 2);
    // Column 3 marks the linked input with "P"; if row 0 is linked the free input is row 1,
    // otherwise row 0.
    const int free = d.Report(kLeft).GetItemText(0, 3) == "P" ? 1 : 0;
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, free));
    // The free input has no outputs in the middle list, and the right list offers 47 outputs, the
    // 48 less Out5 already linked.
    EXPECT_EQ(d.Report(kMiddle).GetItemCount(), 0);
    ASSERT_EQ(d.Report(kRight).GetItemCount(), 47);
    ASSERT_TRUE(SelectRows(d, kRight, {0, 1}));
    script_.ExpectBox("Too many IOs selected", ui::IDOK);
    // With two outputs chosen the map is refused and the link count stays at 1.
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kMapButton));
    EXPECT_EQ(Rows(page, "SELECT COUNT(*) FROM TempPlayback"), Strings{"1"});
    // The last transcript entry holds the full text of the refusal box, checked here.
    const Strings boxes = script_.Transcript();
    EXPECT_NE(boxes.back().find("Each playback can only use 1 IO, please try again."), std::string::npos) << boxes.back();

    // Unlink from the middle list.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 1 - free));
    // The other input row, 1 - free, is the linked one, so the middle list shows its output Out5.
    ASSERT_EQ(Column(d, kMiddle, 0), Strings{"Out5"});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kUnmapButton));
    EXPECT_EQ(Rows(page, "SELECT COUNT(*) FROM TempPlayback"), Strings{"0"});
  });
}

// Linking an IO twice leaves one row with the newer address; switching playback support off
// reports the parameter unlinked, and switching it back on brings back the same row and link.
TEST_F(PlaybackWindowTest, ARelinkKeepsOneRowAndTheSupportSwitchKeepsTheLinks) {
  const int workingIo = db_.IoId(testsupport::userdb::kModbusDefault, "DI");
  const int workingValue = db_.ParamId(testsupport::userdb::kModbusDefault, "DI", "value");
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "Playback", [&](ui::Dialog& d, MappingPage& page) {
    const int io = EditingIoId(page, workingIo);
    const int value = EditingParamId(page, workingValue);
    sqlite3* user = page.Context().Db().user;
    // The second call replaces the address of the first instead of adding a row, so only "io|9" is
    // left.
    ASSERT_TRUE(ioconfig::LinkPlayback(user, 1, io, 5));
    ASSERT_TRUE(ioconfig::LinkPlayback(user, 1, io, 9));
    EXPECT_EQ(Rows(page, "SELECT IOID, Addr FROM TempPlayback"), Strings{std::to_string(io) + "|9"});

    // Both casts reach the page link object that owns the playback support switch.
    ioconfig::MappingPagesLink& link = static_cast<ioconfig::MappingPagesLink&>(static_cast<IoConfigDlg&>(d).Mapping());
    // The switch acts on the system selected in the tree, so that choice is checked first.
    ASSERT_EQ(link.SelectedTreeSystem(), "Modbus Default");
    link.OnPlaybackSupport();
    EXPECT_EQ(Rows(page, "SELECT Playback FROM TempSystems WHERE SystemID = 1"), Strings{"0"});
    EXPECT_FALSE(ioconfig::IsParamPlaybackLinked(user, value));
    // After the second toggle the TempPlayback row is unchanged, so switching off hides the link
    // rather than deleting it.
    link.OnPlaybackSupport();
    EXPECT_EQ(Rows(page, "SELECT Playback FROM TempSystems WHERE SystemID = 1"), Strings{"1"});
    EXPECT_EQ(Rows(page, "SELECT IOID, Addr FROM TempPlayback"), Strings{std::to_string(io) + "|9"});
    EXPECT_TRUE(ioconfig::IsParamPlaybackLinked(user, value));
  });
}

// Uses the base fixture without the Modbus seed.
class ElgalPlaybackWindowTest : public MappingWindowTest {};

// With one Elgal DI value mapped on a card point and Playback on for system 7, the tab lists 48
// outputs and offers that one input for Out1.
TEST_F(ElgalPlaybackWindowTest, ShowsTheLinkableInputReadably) {
  // The Elgal system's input mapped on a card point can be linked.
  db_.AddElgalMapping(db_.ParamId(testsupport::userdb::kElgal, "DI", "value"), 1, "DI", 1, 2);
  db_.Exec("UPDATE TempSystems SET Playback = 1 WHERE SystemID = 7");
  Open("Elgal", "Playback", [](ui::Dialog& d, MappingPage&) {
    EXPECT_EQ(d.Report(kLeft).GetItemCount(), 48);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 0));
    EXPECT_EQ(d.Report(kRight).GetItemCount(), 1);
    testsupport::CheckReadableScreenshot(d, "Playback_Elgal");
  });
}

}  // namespace
}  // namespace mappingtest
