// The field-bus dialogs offscreen over a simulated two-wire or radio host on
// a pseudo-terminal, or offline, driven through their controls: the
// interface mapping dialog read, edited, programmed and filed; the MODBUS
// and IVC setups read, checked and written.
#include <gtest/gtest.h>

#include <algorithm>

#include "devicelink/link/connection.h"
#include "hostcfg/ivc64_dlg.h"
#include "hostcfg/logic/fieldbus/interface_map_file.h"
#include "hostcfg/modbus_dlg.h"
#include "hostcfg/parallel_2wire_dlg.h"
#include "hostcfg/parallel_map_launcher.h"
#include "platform/files.h"
#include "sysdef/state/control_mode.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/sim_fieldbus_host.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace hostcfg {
namespace {

using testsupport::SimFieldbusHost;

// A MODBUS or IVC interface with the tables and names it works on.
struct Bus {
  // The interface these tables belong to, either MODBUS or one IVC variant.
  InterfaceDescriptor iface;
  // Per direction, its item name and pointers to the table and names the dialog edits.
  MappingDirections dirs;
  std::array<MappingTable, 2> tables{};
  // 256 default point names per direction, built from each direction's item name.
  std::array<std::vector<std::string>, 2> names;
  // Points each direction at this Bus's own table and names, so the test can read what the dialog
  // edited. A copy of a Bus would still point into the original, so each Bus stays where it was
  // built and outlives its dialog.
  explicit Bus(bool ivc = false, int variant = 1)
      : iface(ivc ? IvcInterface(variant) : ModbusInterface()), dirs(ivc ? IvcDirections(variant) : ModbusDirections()) {
    for (std::size_t d = 0; d < 2; ++d) {
      names[d] = DefaultPointNames(dirs[d].itemName, 256);
      dirs[d].table = &tables[d];
      dirs[d].names = &names[d];
    }
  }
};

// Reads the text of every row of a list box, in order.
std::vector<std::string> Texts(ui::Dialog& d, int list) {
  std::vector<std::string> out;
  for (int row = 0; row < d.ListBox(list).GetCount(); ++row) out.push_back(d.ListBox(list).GetItemText(row));
  return out;
}

class FieldbusDlgTest : public devicelink::LinkTest {
protected:
  // Firmware v1.60 on a two-wire host with cycle 40 and live comms; tests that need other firmware
  // overwrite these fields.
  void SetUp() override {
    LinkTest::SetUp();
    context_.version = "v1.60";
    context_.twoWire = true;
    context_.twoWireCycle = 40;
    context_.liveCommsCapable = true;
  }
  // Resets the control mode, IVC variant, playback flag and view state the tests change, before
  // the base teardown.
  void TearDown() override {
    sysdef::SetControlMode(sysdef::kControlNone);
    sysdef::ControlModes().ivcVariant.store(sysdef::kIvcVariantPro);
    sysdef::ControlModes().playbackSetupFlag.store(false);
    InterfaceViewState() = 0;
    LinkTest::TearDown();
  }
  // A two-wire host, and a radio host of type HostV1, both on a pseudo-terminal.
  void ConnectTwoWire() { Open(twoWire_, devicelink::DeviceType::TwoWireHost); }
  void ConnectRadio() { Open(radio_, devicelink::DeviceType::HostV1); }
  // The commands the unit received after the first `from`, without the
  // terminal's wake word and empty lines.
  static std::vector<std::string> Since(const testsupport::SimUnit& unit, std::size_t from) {
    // Copies the list once, so each read below works on the same snapshot.
    const std::vector<std::string> all = unit.Commands();
    std::vector<std::string> out;
    for (std::size_t i = from; i < all.size(); ++i)
      if (!all[i].empty() && all[i] != "hello") out.push_back(all[i]);
    return out;
  }
  std::string Path(const std::string& name) const { return folder_.File(name); }

  testsupport::ScriptedUi script_;
  SimFieldbusHost host_;
  // Both units are built from host_'s rules and declared after host_, so host_ exists when they
  // are built. Tables and setup lines set on host_ are what either unit answers.
  testsupport::SimUnit twoWire_{testsupport::SimDialect::TwoWireHost().With(host_.Rules())};
  testsupport::SimUnit radio_{testsupport::SimDialect::Host().With(host_.Rules())};
  FieldbusContext context_;
  // The files the dialogs read and write: the test's own, removed with it.
  testsupport::TempFolder folder_;
};

TEST_F(FieldbusDlgTest, AModbusMappingIsReadEditedFromBothSidesAndProgrammed) {
  // Host tables are indexed [rtu][channel - 1]: out[3][0] = 7 puts point 7 on Unit 3, channel 1.
  // Item 6 of the point list is point 7 and shows that pair.
  SimFieldbusHost::Table out{}, in{};
  out[3][0] = 7;
  out[12][1] = 7;
  in[5][0] = 2;
  host_.Store("mbs map", 0, out);
  host_.Store("mbs map", 1, in);
  host_.SetCycle(40);
  ConnectTwoWire();
  Bus bus;
  std::size_t mark = 0;
  script_.ExpectDialog("Configure Modbus Address Mapping", [&](ui::Dialog& d) {
    auto& dlg = static_cast<Parallel2WireDlg&>(d);
    EXPECT_EQ(d.GetItemText(kP2wFilename), "Read-unsaved");
    EXPECT_EQ(d.Tab(kP2wTabs).GetItemCount(), 2);
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wPoint, 6));
    EXPECT_EQ(d.GetItemText(kP2wName), "Modbus Output 7");
    EXPECT_EQ(Texts(d, kP2wActivated), (std::vector<std::string>{"  Unit   3, 1", "  Unit  12, 2"}));
    // Two free channels per RTU, less the two point 7 already holds.
    EXPECT_EQ(d.ListBox(kP2wFreeMulti).GetCount(), 2 * kMappingRtus - 2);
    // "<" with two free channels, then ">" on one of the activated.
    ASSERT_TRUE(ui::user::SelectItems(d, kP2wFreeMulti, {0, 1}));
    ASSERT_TRUE(ui::user::Click(d, kP2wMap));
    EXPECT_EQ(d.ListBox(kP2wActivated).GetCount(), 4);
    ASSERT_TRUE(ui::user::SelectItems(d, kP2wActivated, {2}));  // Unit 3, 1
    ASSERT_TRUE(ui::user::Click(d, kP2wUnmap));
    EXPECT_EQ(Texts(d, kP2wActivated),
              (std::vector<std::string>{"  Unit   0, 1", "  Unit   0, 2", "  Unit  12, 2"}));
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "interface_mapping_modbus").empty());

    // The input side: one RTU input per point.
    ASSERT_TRUE(ui::user::SelectTab(d, kP2wTabs, 1));
    EXPECT_EQ(dlg.Direction(), 1);
    EXPECT_TRUE(d.Item(kP2wFreeSingle).IsVisible());
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wPoint, 1));
    EXPECT_EQ(Texts(d, kP2wActivated), (std::vector<std::string>{"  Unit   5, 1"}));
    EXPECT_FALSE(d.Item(kP2wMap).IsEnabled());
    EXPECT_FALSE(d.Item(kP2wOneToOne).IsEnabled());
    // "1:1" twice from point 3 hands successive free channels to successive points.
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wPoint, 2));
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wFreeSingle, 0));
    ASSERT_TRUE(ui::user::Click(d, kP2wOneToOne));
    ASSERT_TRUE(ui::user::Click(d, kP2wOneToOne));
    EXPECT_EQ(bus.tables[1].At(0, 1), 3);
    EXPECT_EQ(bus.tables[1].At(0, 2), 4);
    EXPECT_EQ(dlg.Point(), 5);
    // ">" on a point without an input steps on.
    ASSERT_TRUE(ui::user::Click(d, kP2wUnmap));
    EXPECT_EQ(dlg.Point(), 6);

    // The RTU viewpoint: RTU 12's channel 1 takes point 9.
    ASSERT_TRUE(ui::user::SelectTab(d, kP2wTabs, 0));
    ASSERT_TRUE(ui::user::Click(d, kP2wChangeView));
    EXPECT_TRUE(d.Item(kP2wRtu).IsVisible());
    EXPECT_FALSE(d.Item(kP2wActivated).IsVisible());
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wRtu, 12));
    EXPECT_EQ(d.Combo(kP2wChannel2).GetItemText(d.Combo(kP2wChannel2).GetCurSel()), "Modbus Output 7");
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wChannel1, 9));
    EXPECT_EQ(bus.tables[0].At(12, 1), 9);
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "interface_mapping_rtu_view").empty());
    ASSERT_TRUE(ui::user::Click(d, kP2wChangeView));

    // Counts the commands before Program, so that Since later gives only the program.
    mark = twoWire_.Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kP2wProgram));
    ui::user::Click(d, ui::IDCANCEL);
  });
  Parallel2WireDlg dlg(nullptr, bus.iface, bus.dirs, context_);
  dlg.DoModal();

  // The clear first, then only the channels that carry a point.
  const std::vector<std::string> sent = Since(twoWire_, mark);
  // A clear for each direction, then each channel holding a point, in RTU and channel order. Unit
  // 3, 1 was unmapped, so it is not sent and the host's [3][0] becomes 0.
  const std::vector<std::string> expected = {
      "mbs map do clear",       "mbs map do 0,1 = 7", "mbs map do 0,2 = 7", "mbs map do 12,1 = 9",
      "mbs map do 12,2 = 7",    "mbs map di clear",   "mbs map di 0,1 = 3", "mbs map di 0,2 = 4",
      "mbs map di 5,1 = 2"};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(host_.Stored("mbs map", 0)[12][0], 9);
  EXPECT_EQ(host_.Stored("mbs map", 0)[3][0], 0);
}

TEST_F(FieldbusDlgTest, ClearAndProgramSendsTheClearsAndAMissingOkKeepsTheLink) {
  SimFieldbusHost::Table out{};
  out[1][0] = 4;
  host_.Store("mbs map", 0, out);
  ConnectTwoWire();
  Bus bus;
  std::vector<std::string> sent;
  script_.ExpectDialog("Configure Modbus Address Mapping", [&](ui::Dialog& d) {
    // Clear empties both tables and names the mapping "Blank". Program then sends just the two
    // clears.
    ASSERT_TRUE(ui::user::Click(d, kP2wClear));
    EXPECT_EQ(d.GetItemText(kP2wFilename), "Blank");
    const std::size_t mark = twoWire_.Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kP2wProgram));
    sent = Since(twoWire_, mark);
    // With the input clear refused, the second Program shows the error box and the link stays
    // connected.
    host_.Refuse("mbs map di clear");
    script_.ExpectBox("Modbus Interface program error", platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, kP2wProgram));
    EXPECT_TRUE(devicelink::CommsIsConnected());
    ui::user::Click(d, ui::IDCANCEL);
  });
  Parallel2WireDlg dlg(nullptr, bus.iface, bus.dirs, context_);
  dlg.DoModal();
  EXPECT_EQ(sent, (std::vector<std::string>{"mbs map do clear", "mbs map di clear"}));
}

TEST_F(FieldbusDlgTest, TheParallelInterfaceWritesEveryChannelOfTheCycleAndAMuxHostGetsPairs) {
  host_.SetCycle(40);
  ConnectTwoWire();
  std::size_t mark = 0;
  script_.ExpectDialog("Configure Two-Wire Parallel Interface", [&](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(kP2wTabs).IsVisible());
    // The two-wire outputs drive the controller's inputs.
    EXPECT_EQ(d.GetItemText(kP2wNameLabel), "Input Name:");
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wPoint, 4));
    // Rows 0 and 1 are Unit 0's channels, so row 2 is Unit 1, 1. Point item 4 is point 5, sent as
    // the third command, "1,1 = 5".
    ASSERT_TRUE(ui::user::SelectItems(d, kP2wFreeMulti, {2}));  // Unit 1, 1
    ASSERT_TRUE(ui::user::Click(d, kP2wMap));
    mark = twoWire_.Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kP2wProgram));
    ui::user::Click(d, ui::IDCANCEL);
  });
  ParallelMapLauncher launcher(1);
  launcher.Configure(nullptr, context_);
  const std::vector<std::string> sent = Since(twoWire_, mark);
  ASSERT_EQ(sent.size(), 80u);  // 40 RTUs, two channels, zeros included
  EXPECT_EQ(sent[2], "w2s ps do 1,1 = 5");
  EXPECT_EQ(sent.back(), "w2s ps do 39,2 = 0");

  // IVC MUX on a host with the multiplexer: its own clear first, values as pairs.
  sysdef::SetControlMode(sysdef::kControlIvcMux);
  context_.ivcMuxSupported = true;
  // IVC variant 2 on a host that supports the multiplexer, opened under the IVC MUX control mode.
  Bus ivc(true, 2);
  script_.ExpectDialog("Configure IVC-MUX Address Mapping", [&](ui::Dialog& d) {
    ASSERT_TRUE(d.Item(kP2wMuxChannel).IsVisible());
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wMuxChannel, 2));
    ASSERT_TRUE(ui::user::ChooseItem(d, kP2wPoint, 0));
    ASSERT_TRUE(ui::user::SelectItems(d, kP2wFreeMulti, {0}));
    ASSERT_TRUE(ui::user::Click(d, kP2wMap));
    mark = twoWire_.Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kP2wProgram));
    ui::user::Click(d, ui::IDCANCEL);
  });
  Parallel2WireDlg mux(nullptr, ivc.iface, ivc.dirs, context_);
  mux.DoModal();
  const std::vector<std::string> muxSent = Since(twoWire_, mark);
  ASSERT_GE(muxSent.size(), 3u);
  EXPECT_EQ(muxSent[0], "ivc mux map do clear");
  EXPECT_EQ(muxSent[1], "ivc mux map do 0,1 = 3,1");
  EXPECT_EQ(muxSent[2], "ivc mux map di clear");
}

TEST_F(FieldbusDlgTest, MappingFilesRoundTripAndRefuseTheOtherKindOffline) {
  // MODBUS offline: the dialog starts blank; a saved file loads back.
  Bus bus;
  // The offline dialog blanks the tables when it opens, as checked inside, so 7 is set again there
  // before Save.
  bus.tables[0].At(12, 2) = 7;
  bus.names[0][6] = "Pump seven";
  const std::string saved = Path("modbus.txt");
  script_.ExpectDialog("Configure Modbus Address Mapping", [&](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(kP2wRead).IsVisible());
    EXPECT_EQ(d.GetItemText(kP2wFilename), "Blank");
    EXPECT_EQ(bus.tables[0].At(12, 2), 0);
    bus.tables[0].At(12, 2) = 7;
    // An empty title is expected for the file chooser, which answers with saved.
    script_.ExpectFile("", saved);
    ASSERT_TRUE(ui::user::Click(d, kP2wSave));
    // Clear, then Load of the same file, brings back 12,2 = 7. The box then shows the file name
    // without its folder.
    ASSERT_TRUE(ui::user::Click(d, kP2wClear));
    script_.ExpectFile("", saved);
    ASSERT_TRUE(ui::user::Click(d, kP2wLoad));
    EXPECT_EQ(d.GetItemText(kP2wFilename), "modbus.txt");
    ui::user::Click(d, ui::IDCANCEL);
  });
  Parallel2WireDlg offline(nullptr, bus.iface, bus.dirs, context_);
  offline.DoModal();
  EXPECT_EQ(bus.tables[0].At(12, 2), 7);
  EXPECT_EQ(bus.names[0][6], "Pump seven");
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(saved, text));
  // The file starts with its header line and holds the mapping as "mbs map do" lines ending in
  // CRLF.
  EXPECT_EQ(text.rfind("Modbus I/O mapping configuration\r\n", 0), 0u);
  EXPECT_NE(text.find("mbs map do 12,2 = 7\r\n"), std::string::npos);

  // A parallel map file is refused by the playback dialog.
  const std::string mapFile = Path("parallel_map.txt");
  // Launcher 1 saves a parallel map file, which launcher 2's playback dialog then refuses by name.
  script_.ExpectDialog("Configure Two-Wire Parallel Interface", [&](ui::Dialog& d) {
    script_.ExpectFile("", mapFile);
    ASSERT_TRUE(ui::user::Click(d, kP2wSave));
    ui::user::Click(d, ui::IDCANCEL);
  });
  ParallelMapLauncher(1).Configure(nullptr, context_);
  script_.ExpectDialog("Configure Playback", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kP2wNameLabel), "Output Name:");
    script_.ExpectFile("", mapFile);
    script_.ExpectBox("Error: File parallel_map.txt\r\nis a map file, not a playback file.", platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, kP2wLoad));
    ui::user::Click(d, ui::IDCANCEL);
  });
  ParallelMapLauncher(2).Configure(nullptr, context_);
}

TEST_F(FieldbusDlgTest, OfflineIvcVariantsAskBeforeSwitching) {
  // An IVC-64 file opened in IVC-PRO mode asks to switch; "&Yes" loads it.
  Bus small(true, 0);
  small.tables[0].At(2, 1) = 9;
  const std::string file = Path("ivc64.txt");
  // The file is written from variant 0 tables.
  ASSERT_TRUE(platform::WriteFileAtomic(file, WriteInterfaceMapFile(small.iface, small.dirs, MapFileContext{0, 0, false})));
  // Variant 1 is the one this dialog shows as IVC-PRO.
  sysdef::ControlModes().ivcVariant.store(1);
  Bus pro(true, 1);
  script_.ExpectDialog("Configure IVC-PRO Address Mapping", [&](ui::Dialog& d) {
    ASSERT_TRUE(d.Item(kP2wRadio64).IsVisible());
    script_.ExpectFile("", file);
    script_.ExpectBox("Would you like to switch to IVC-64 mode to use this file?", platform::kIdYes);
    ASSERT_TRUE(ui::user::Click(d, kP2wLoad));
    // Yes sets the global variant to 0, renames the dialog, loads the file into pro's table and
    // cuts the point list to 64.
    EXPECT_EQ(sysdef::ControlModes().ivcVariant.load(), 0);
    EXPECT_EQ(d.GetCaption(), "Configure IVC-64 Address Mapping");
    EXPECT_EQ(pro.tables[0].At(2, 1), 9);
    EXPECT_EQ(d.Combo(kP2wPoint).GetCount(), 64);

    // Back to IVC-PRO, three values above 64, and "&No" to IVC-64.
    ASSERT_TRUE(ui::user::Click(d, kP2wRadioPro));
    // Three values above 64 across both tables give the count 3 in the question.
    pro.tables[0].At(1, 1) = 65;
    pro.tables[0].At(1, 2) = 200;
    pro.tables[1].At(7, 1) = 70;
    script_.ExpectBox(
        "The current mapping uses  3  I/Os which are only available in IVC-PRO mode.\nAre you sure you want to "
        "switch to IVC-64?",
        platform::kIdNo);
    // No keeps variant 1, leaves the radio check where it was and keeps the mapping.
    ASSERT_TRUE(ui::user::Click(d, kP2wRadio64));
    EXPECT_EQ(sysdef::ControlModes().ivcVariant.load(), 1);
    EXPECT_EQ(d.GetCheckedRadio(kP2wRadio64), 1);
    EXPECT_EQ(pro.tables[0].At(1, 2), 200);
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "interface_mapping_ivc_offline").empty());
    ui::user::Click(d, ui::IDCANCEL);
  });
  Parallel2WireDlg dlg(nullptr, pro.iface, pro.dirs, context_);
  dlg.DoModal();
}

// The edit fields of a setup as the user types them.
void Type(ui::Dialog& d, int id, const std::string& text) { ASSERT_TRUE(ui::user::TypeText(d, id, text)); }

TEST_F(FieldbusDlgTest, ModbusSetupOnATwoWireHostReadsChecksAndWritesOnlyTheChanges) {
  host_.SetModbusLines({"mbs speed=19.2", "mbs parity=even", "mbs mode=RS232m", "mbs tx_delay=5", "mbs errto=100",
                        "mbs phantom=0", "mbs error_report=3", "mbs coil_offset=10", "mbs inp_offset=20",
                        "mbs mapping=off", "mbs pending mapord=on:off"});
  host_.SetMaxOffsets(2000, 1500);
  ConnectTwoWire();
  // The read happens when the dialog opens. afterRead holds it, so it can be cut from the total
  // later and leave only the writes.
  const std::size_t mark = twoWire_.Commands().size();
  std::vector<std::string> afterRead;
  script_.ExpectDialog("Modbus Setup", [&](ui::Dialog& d) {
    afterRead = Since(twoWire_, mark);
    EXPECT_EQ(d.GetItemText(kMbsId), "5");
    EXPECT_EQ(d.GetItemText(kMbsSecondIdLabel), "Phantom Id:");
    EXPECT_EQ(d.GetItemText(kMbsTxDelay), "5");
    EXPECT_EQ(d.GetItemText(kMbsErrorTimeout), "100");
    EXPECT_EQ(d.GetItemText(kMbsErrorReport), "3");
    EXPECT_EQ(d.GetItemText(kMbsCoilOffset), "10");
    EXPECT_EQ(d.GetItemText(kMbsInputOffset), "20");
    // The host's maximum coil offset, 2000, is shown as the range.
    EXPECT_EQ(d.GetItemText(kMbsCoilRange), "(0-2000)");
    EXPECT_EQ(d.GetItemText(kMbsErrorReportRange), "(0=Off,1-256)");
    EXPECT_EQ(d.Combo(kMbsNetwork).GetCurSel(), 2);  // "RS232 multi"
    EXPECT_EQ(d.Combo(kMbsParity).GetCurSel(), 2);
    // The pending mapping wins over the "mapping" line; the order box stays clear.
    EXPECT_EQ(d.GetCheckedRadio(kMbsLinear), 1);
    EXPECT_FALSE(d.Button(kMbsBitOrder).GetCheck());
    EXPECT_TRUE(d.Item(kMbsSetup).IsEnabled());
    EXPECT_FALSE(d.Item(kMbsBitOrder).IsVisible());
    EXPECT_FALSE(d.Item(kMbsSecondCoil).IsVisible());
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "modbus_setup_two_wire").empty());
    // A typed value out of range is refused.
    Type(d, kMbsErrorTimeout, "601");
    EXPECT_FALSE(d.Item(ui::IDOK).IsEnabled());
    Type(d, kMbsErrorTimeout, "300");
    EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());
    // Speed item 2 is written as 38.4, in place of the 19.2 that was read.
    ASSERT_TRUE(ui::user::ChooseItem(d, kMbsSpeed, 2));
    ui::user::Click(d, ui::IDOK);
  });
  CModbusDlg dlg(nullptr, context_);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  std::vector<std::string> writes = Since(twoWire_, mark);
  // Drops the commands of the read, leaving what OK sent.
  writes.erase(writes.begin(), writes.begin() + static_cast<long>(afterRead.size()));
  writes.erase(std::remove_if(writes.begin(), writes.end(), [](const std::string& c) { return c.empty(); }),
               writes.end());
  // Only the two changed fields are written; parity, mode and offsets are not sent again.
  EXPECT_EQ(writes, (std::vector<std::string>{"mbs speed=38.4", "mbs errto=300"}));
}

TEST_F(FieldbusDlgTest, ModbusSetupOnRadioHosts) {
  const struct {
    const char* version;
    bool v3;
    std::vector<std::string> lines;
    int answer;  // to the bit-order question, 0 when none comes
    std::vector<std::string> expected;
  } cases[] = {
      // The mode of a radio host is always written as RS485.
      {"v1.60", false, {"mbs speed=19.2", "mbs mode=RS232"}, 0, {"mbs mode=RS485"}},
      // A v3 host's tx delay out of range shows its minimum and counts as unchanged.
      {"v3.10", true, {"mbs speed=19.2", "mbs mode=RS485", "mbs tx_delay=60"}, 0, {}},
      // 3.00 to 3.03: the bit order only with a restart; "&No" sends nothing.
      {"v3.02", true, {"mbs speed=19.2", "mbs mode=RS485", "mbs mapping=on", "mbs order=off"}, platform::kIdNo, {}},
  };
  // One radio link serves all three cases; each case sets the host's version and lines and starts
  // from a fresh context.
  ConnectRadio();
  for (const auto& c : cases) {
    host_.SetVersion(c.version);
    host_.SetModbusLines(c.lines);
    context_ = FieldbusContext{};
    context_.version = c.version;
    context_.v3 = c.v3;
    const std::size_t mark = radio_.Commands().size();
    std::size_t reads = 0;
    script_.ExpectDialog("Modbus Setup", [&](ui::Dialog& d) {
      // Everything sent before the dialog shows is the read, and is cut from the total afterwards.
      reads = Since(radio_, mark).size();
      EXPECT_EQ(d.GetItemText(kMbsSecondIdLabel), "Second Id");
      // On a radio host the network box is disabled at item 3.
      EXPECT_FALSE(d.Item(kMbsNetwork).IsEnabled());
      EXPECT_EQ(d.Combo(kMbsNetwork).GetCurSel(), 3);
      // The addressing control is shown only below v3.
      EXPECT_EQ(d.Item(kMbsAddressing).IsVisible(), !c.v3);
      if (c.v3) { EXPECT_EQ(d.GetItemText(kMbsTxDelay), c.lines.size() == 3 ? "0" : d.GetItemText(kMbsTxDelay)); }
      if (c.answer != 0) {
        EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "modbus_setup_radio_v3").empty());
        ASSERT_TRUE(ui::user::Click(d, kMbsBitOrder));
        EXPECT_NE(d.GetItemText(kMbsBitOrder).find("(Will take effect when host is restarted)"), std::string::npos);
        script_.ExpectBox("You must restart the radio system if you want to change the Bit Order.", c.answer);
        script_.ExpectBox("The Bit Order has not been changed.", platform::kIdOk);
      }
      // A disabled OK is reported with every field's text, and the dialog is cancelled so the case
      // writes nothing.
      if (!d.Item(ui::IDOK).IsEnabled()) {
        ADD_FAILURE() << c.version << ": \"&OK\" disabled " << d.GetItemText(kMbsId) << "," << d.GetItemText(kMbsSecondId) << "," << d.GetItemText(kMbsTxDelay) << "," << d.GetItemText(kMbsErrorTimeout) << "," << d.GetItemText(kMbsErrorReport) << "," << d.GetItemText(kMbsCoilOffset) << "," << d.GetItemText(kMbsInputOffset) << "," << d.GetItemText(kMbsSecondCoil) << "," << d.GetItemText(kMbsSecondInput);
        d.EndDialog(ui::IDCANCEL);
        return;
      }
      ui::user::Click(d, ui::IDOK);
    });
    CModbusDlg dlg(nullptr, context_);
    dlg.DoModal();
    std::vector<std::string> writes = Since(radio_, mark);
    writes.erase(writes.begin(), writes.begin() + static_cast<long>(reads));
    writes.erase(std::remove_if(writes.begin(), writes.end(), [](const std::string& w) { return w.empty(); }),
                 writes.end());
    EXPECT_EQ(writes, c.expected) << c.version;
  }
}

// Offline, each setup dialog opens its mapping dialog, and cancelling that returns IDCANCEL from
// the setup.
TEST_F(FieldbusDlgTest, OfflineTheSetupsGoStraightToTheMapping) {
  for (const char* caption : {"Configure Modbus Address Mapping", "Configure IVC-PRO Address Mapping"}) {
    bool opened = false;
    script_.ExpectDialog(caption, [&](ui::Dialog& d) {
      opened = true;
      ui::user::Click(d, ui::IDCANCEL);
    });
    if (std::string(caption).find("Modbus") != std::string::npos) {
      CModbusDlg dlg(nullptr, context_);
      EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    } else {
      IVC64Dlg dlg(nullptr, context_);
      EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    }
    EXPECT_TRUE(opened) << caption;
  }
}

TEST_F(FieldbusDlgTest, IvcSetupFollowsTheFirmwareAndStopsAtAFailedMappingWrite) {
  const struct {
    const char* version;
    const char* label;
    bool accepts61;
  } cases[] = {{"v1.21", "(0-60 secs)", false}, {"v1.22", "(0-600 secs)", true}};
  host_.SetIvcLines({"ivc speed=19.2", "ivc parity=none", "ivc mode=RS232m", "ivc errto=30", "ivc io_offset=2",
                     "ivc mapping=on", "ivc control=IVC-PRO"});
  ConnectTwoWire();
  for (const auto& c : cases) {
    host_.SetVersion(c.version);
    context_.version = c.version;
    script_.ExpectDialog("IVC-PRO Interface Setup", [&](ui::Dialog& d) {
      EXPECT_EQ(d.GetItemText(kIvcSetErrorTimeoutRange), c.label);
      EXPECT_EQ(d.Combo(kIvcSetNetwork).GetCurSel(), 2);  // "RS232 multi"
      EXPECT_EQ(d.GetCheckedRadio(kIvcSetLinear), 1);
      // 61 seconds is out of v1.21's 0-60 range and inside v1.22's 0-600, so OK is enabled only
      // under v1.22.
      Type(d, kIvcSetErrorTimeout, "61");
      EXPECT_EQ(d.Item(ui::IDOK).IsEnabled(), c.accepts61) << c.version;
      ui::user::Click(d, ui::IDCANCEL);
    });
    IVC64Dlg dlg(nullptr, context_);
    dlg.DoModal();
  }
  // Simple linear mapping; the host refuses it, so the controller is not sent.
  host_.Refuse("ivc map Off");
  // Counts the commands before this dialog, so the check below sees only what it sent.
  const std::size_t mark = twoWire_.Commands().size();
  script_.ExpectDialog("IVC-PRO Interface Setup", [&](ui::Dialog& d) {
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "ivc_setup_two_wire").empty());
    // Linear is sent as "ivc map Off". The host refuses it, the error box comes, and no "ivc
    // control=" line follows.
    ASSERT_TRUE(ui::user::Click(d, kIvcSetLinear));
    script_.ExpectBox("Host Id update error", platform::kIdOk);
    ui::user::Click(d, ui::IDOK);
  });
  IVC64Dlg dlg(nullptr, context_);
  dlg.DoModal();
  const std::vector<std::string> sent = Since(twoWire_, mark);
  EXPECT_NE(std::find(sent.begin(), sent.end(), "ivc map Off"), sent.end());
  for (const std::string& s : sent) EXPECT_EQ(s.rfind("ivc control=", 0), std::string::npos) << s;
  EXPECT_TRUE(devicelink::CommsIsConnected());

  // IVC MUX keeps its caption; the read sets the variant from "control".
  sysdef::SetControlMode(sysdef::kControlIvcMux);
  script_.ExpectDialog("IVC-MUX Interface Setup", [&](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(kIvcSetSpeed).IsEnabled());
    // "ivc control=IVC-PRO" gives variant 1, the value set for IVC-PRO above.
    EXPECT_EQ(sysdef::ControlModes().ivcVariant.load(), 1);
    ui::user::Click(d, ui::IDCANCEL);
  });
  IVC64Dlg mux(nullptr, context_);
  mux.DoModal();
}

TEST_F(FieldbusDlgTest, TheAutomaticRestoreRewritesBothSetupsAndOpensTheirMapping) {
  host_.SetModbusLines({"mbs speed=19.2", "mbs parity=none", "mbs mode=RS485", "mbs errto=100", "mbs mapping=on"});
  host_.SetIvcLines({"ivc speed=9.6", "ivc parity=odd", "ivc mode=RS485", "ivc errto=20", "ivc mapping=on"});
  ConnectTwoWire();
  // With autoActionState set, each setup dialog ends with IDOK without a click, writes its fields
  // and opens its mapping dialog, which the script cancels.
  context_.autoActionState = 9;
  std::size_t mark = twoWire_.Commands().size();
  // The setups open and go on by themselves.
  script_.ExpectDialog("Modbus Setup", [](ui::Dialog&) {});
  script_.ExpectDialog("Configure Modbus Address Mapping", [&](ui::Dialog& d) { ui::user::Click(d, ui::IDCANCEL); });
  CModbusDlg modbus(nullptr, context_);
  EXPECT_EQ(modbus.DoModal(), ui::IDOK);
  std::vector<std::string> sent = Since(twoWire_, mark);
  // Each field is written again, even though it equals the value read, and the id line comes with
  // them. Parity is written as "None".
  for (const char* expected : {"w2s Id = 5", "mbs speed=19.2", "mbs parity=None", "mbs mode=RS485", "mbs errto=100",
                               "mbs phantom=0", "mbs error_report=0", "mbs map on"})
    EXPECT_NE(std::find(sent.begin(), sent.end(), expected), sent.end()) << expected;

  mark = twoWire_.Commands().size();
  script_.ExpectDialog("IVC-PRO Interface Setup", [](ui::Dialog&) {});
  // After the IVC-PRO setup, the mapping opens as IVC-64.
  script_.ExpectDialog("Configure IVC-64 Address Mapping", [&](ui::Dialog& d) { ui::user::Click(d, ui::IDCANCEL); });
  IVC64Dlg ivc(nullptr, context_);
  EXPECT_EQ(ivc.DoModal(), ui::IDOK);
  sent = Since(twoWire_, mark);
  for (const char* expected : {"w2s Id = 5", "ivc speed=9.6", "ivc parity=Odd", "ivc errto=20", "ivc mode=RS485"})
    EXPECT_NE(std::find(sent.begin(), sent.end(), expected), sent.end()) << expected;
  // Even the automatic restore sends no "ivc control=" line.
  for (const std::string& s : sent) EXPECT_EQ(s.rfind("ivc control=", 0), std::string::npos) << s;
}

}  // namespace
}  // namespace hostcfg
