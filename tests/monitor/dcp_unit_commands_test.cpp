// The DCP monitor's menus and unit commands without a window, against the
// real engine and a compiled unit: what each item offers, what each command
// queues in the command ring and the engine's queues, what it changes in
// the model, the boxes, and commands chosen while the monitor stops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

#include "devicelink/shared/command_ring.h"
#include "monitor/dcp/dcp_snapshot.h"
#include "monitor/dcp/dcp_unit_commands.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/named_event.h"
#include "platform/message_box.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_frames.h"
#include "tests/monitor/engine/memory_tree_view.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/sysdef/sysdef_fixture.h"

namespace monitor {
namespace {

// A unit of a 758 card (two DIs, two DOs) in slot 1, compiled with the host.
const char* const kUnitText =
    "SYSDEF( FORMAT_0 | BYTE_SIZE | LITTLE_ENDIAN )\n"
    "CARDEF( CARD_742 )\n"
    "CRDESN( 7420000000054321 )\n"
    "IO_DEC( UNIT, 0 )\n"
    "CARDEC( CARD_758, v0 )\n";
// The same ESN as CRDESN in kUnitText, so the tree's unit 5 and the compiled record name one unit.
const char* const kEsn = "7420000000054321";

// Records every box, prompt and request in call order and answers from the scripted fields below;
// a dialog with no handler set counts as cancelled.
class FakeHost final : public DcpCommandHost {
public:
  void ShowMessage(const std::string& text, unsigned style) override { boxes.push_back({text, style}); }
  // Each call takes one queued entry; an empty queue or a nullopt both mean Cancel and leave
  // `text` as it was. The prompt is logged with the text it was pre-filled with.
  bool EnterText(const std::string& caption, const std::string& prompt, std::string& text) override {
    prompts.push_back(caption + "|" + prompt + "|" + text);
    if (entries.empty()) return false;
    const std::optional<std::string> next = entries.front();
    entries.pop_front();
    if (!next) return false;
    text = *next;
    return true;
  }
  bool ChooseValue(DcpValueRequest& request) override {
    // The request is stored as asked, before `choose` may change it.
    values.push_back(request);
    return choose ? choose(request) : false;
  }
  bool EditThresholds(DcpRadioSetupRequest& request) override {
    // Both radio dialogs log into the same `setups`, in call order.
    setups.push_back(request);
    return thresholds ? thresholds(request) : false;
  }
  bool EditOpenCircuit(DcpRadioSetupRequest& request) override {
    setups.push_back(request);
    return openCircuit ? openCircuit(request) : false;
  }
  void SaveSnapshot() override { ++snapshots; }
  void RefreshViews() override { ++refreshes; }
  // Every entry reports the same state; the I/O menu test sets it to kDcpIoStateDisabled to gray
  // On.
  int IoStateIndex(const sysdef::TreeIoEntry&) override { return stateIndex; }

  struct Box {
    std::string text;
    unsigned style;
  };
  std::vector<Box> boxes;
  std::vector<std::string> prompts;
  std::deque<std::optional<std::string>> entries;  // nullopt: Cancel
  std::vector<DcpValueRequest> values;
  std::vector<DcpRadioSetupRequest> setups;
  std::function<bool(DcpValueRequest&)> choose;
  std::function<bool(DcpRadioSetupRequest&)> thresholds, openCircuit;
  int snapshots = 0;
  int refreshes = 0;
  int stateIndex = 0;
};

// Pops the ring empty and returns its entries in queue order, so each check sees only what the
// last command queued.
std::vector<std::string> DrainRing() {
  std::vector<std::string> out;
  std::string entry;
  while (devicelink::CommandRingPeek(entry)) {
    out.push_back(entry);
    devicelink::CommandRingPop();
  }
  return out;
}

// Keeps menu order and every item, including those with id 0; items that Find reaches beyond this
// list do not show here.
std::vector<int> Ids(const std::vector<DcpMenuItem>& items) {
  std::vector<int> out;
  for (const DcpMenuItem& item : items) out.push_back(item.id);
  return out;
}

class DcpUnitCommandsTest : public ::testing::Test {
protected:
  // Builds network 1 with unit 1 and network 3 with unit 5. Unit 5 holds the compiled record's
  // card in slot 1 and a tree-only 758 card in slot 2, and the engine works on that tree with two
  // in-memory views.
  void SetUp() override {
    // The command ring and the hurry event are process-wide, so both start cleared for every test.
    devicelink::CommandRingClear();
    hurry_->Reset();
    // AddUnit returns 0 on success; record_ then points at the unit it appended.
    ASSERT_EQ(load_.AddUnit("Pump East.tavix", kUnitText), 0);
    load_.model.loadState = sysdef::kLoaded;
    record_ = &load_.model.units.back();

    auto* tree = new sysdef::SystemTree;
    sysdef::AddUnit(*sysdef::AddNetwork(*tree, 1), 1);
    net_ = sysdef::AddNetwork(*tree, 3);
    unit_ = sysdef::AddUnit(*net_, 5);
    unit_->esnText = kEsn;
    sysdef::EsnTextToBcd(unit_->esnText, unit_->esn);
    unit_->flags |= sysdef::kNodeLive | sysdef::kNodeCaptured;
    // Slot 1 comes from the record: the 758 card with two Dig Ins and two Dig Outs that Entry(1,
    // n) reaches.
    ASSERT_NE(sysdef::CardNode::FromRecord(*unit_, 1, *record_, load_.model), nullptr);
    // Slot 2: two captured Dig Outs the tree knows without the record.
    auto card = std::make_unique<sysdef::CardNode>(2, 758, false);
    for (int n = 0; n < 2; ++n) {
      bool add = true;
      // `add` is passed by reference and must be true to create the entry.
      card->FindOrAddIo(n, 1, add);
      card->Io(n).flags |= sysdef::kNodeCaptured | sysdef::kNodeLive;
    }
    // The open-circuit test changes this code to 826.
    card->codeAsCreated = 758;
    ASSERT_TRUE(unit_->InsertCard(card));

    engine_ = new DcpMonitorEngine(tree);
    engine_->SetViews(&captured_, &live_);
    engine_->statusRecords = 1;
    engine_->stop = &params_.stop;
    // Filling the views gives the nodes the items that At, AtUnit and AtNet look up.
    engine_->RebuildTrees();
    params_.engine = engine_;
    params_.model = &load_.model;
    // One below this value, 204047, takes the Arec item out (the "host before 3.29.16" case).
    params_.unitVersionNumber = 204048;
    DcpUnitFacts& f = engine_->Facts(*unit_);
    // Defaults the tests build on: firmware 700 makes On write a values frame, and state 255
    // enables Update Structure.
    f.platform = kPlatformDcp;
    f.firmware = 700;
    f.state = 255;
  }
  void TearDown() override {
    // Deletes whatever engine params_ still holds; the tests whose worker deletes it clear that
    // pointer first, and deleting nullptr does nothing.
    delete params_.engine.load();
    devicelink::CommandRingClear();
  }

  sysdef::TreeIoEntry& Entry(int slot, int index) { return unit_->FindCard(slot)->Io(index); }
  DcpCommandContext At(TreeItem item, bool fromTree = false) { return {&captured_, item, fromTree}; }
  DcpCommandContext AtEntry(int slot, int index) { return At(Entry(slot, index).item); }
  DcpCommandContext AtUnit() { return At(unit_->items[kCapturedView]); }
  DcpCommandContext AtNet() { return At(net_->items[kCapturedView]); }
  DcpUnitFacts& Facts() { return engine_->Facts(*unit_); }

  // Held as the worker holds it: an event nobody holds is gone with its signal.
  std::shared_ptr<NamedEvent> hurry_ = NamedEvent::Open(kHurryUpEventDcp);
  sysdeftest::Load load_;
  sysdef::UnitRecord* record_ = nullptr;
  sysdef::NetNode* net_ = nullptr;
  sysdef::UnitNode* unit_ = nullptr;
  MemoryTreeView captured_, live_;
  DcpMonitorEngine* engine_ = nullptr;
  DcpThreadParams params_;
  FakeHost host_;
  // Declared last, after params_ and host_, which it refers to.
  DcpUnitCommands commands_{params_, host_};
};

// ---- menus ----

TEST_F(DcpUnitCommandsTest, NoMenuOnACardTheRootATreeOutsideTestModeOrAStoppingMonitor) {
  // A card's item, the tree root's item and item 0 all give empty menus.
  const DcpCommandState testing{1, true, true, true};
  EXPECT_TRUE(commands_.BuildMenu(At(unit_->FindCard(1)->item), testing).Empty());
  EXPECT_TRUE(commands_.BuildMenu(At(engine_->Tree()->items[kCapturedView]), testing).Empty());
  EXPECT_TRUE(commands_.BuildMenu(At(0), testing).Empty());
  // A tree offers its menu only while "&Test" is on; the list always does.
  DcpCommandState idle = testing;
  idle.testing = false;
  EXPECT_TRUE(commands_.BuildMenu(At(unit_->items[kCapturedView], true), idle).Empty());
  EXPECT_FALSE(commands_.BuildMenu(At(unit_->items[kCapturedView], true), testing).Empty());
  EXPECT_FALSE(commands_.BuildMenu(AtUnit(), idle).Empty());
  // A network's menu is the advanced setting's only.
  const DcpMenu net = commands_.BuildMenu(AtNet(), testing);
  EXPECT_EQ(net.resource, kDcpMenuNetwork);
  EXPECT_EQ(Ids(net.items), (std::vector<int>{kDcpCmdSaveSnapshot, kDcpCmdUiCommand}));
  DcpCommandState plain = testing;
  plain.advanced = false;
  EXPECT_TRUE(commands_.BuildMenu(AtNet(), plain).Empty());
  // Once the stop word is set, even the full unit menu is empty.
  params_.stop = 1;
  EXPECT_TRUE(commands_.BuildMenu(AtUnit(), testing).Empty());
}

TEST_F(DcpUnitCommandsTest, TheFullUnitMenuOnlyWhileSixRingSlotsAreFree) {
  const DcpCommandState state{1, false, true, true};
  Facts().imageBase = 0x020000;
  Facts().batteryLevels = {100, 110, 115, 125};
  Facts().outputCheck = 0x0005;
  Facts().firmware = 800;
  DcpMenu full = commands_.BuildMenu(AtUnit(), state);
  EXPECT_EQ(full.resource, kDcpMenuUnitFull);
  // No UI command yet, and the IVC items are never offered.
  EXPECT_EQ(Ids(full.items),
            (std::vector<int>{kDcpCmdUnitPoll, kDcpCmdPollData, kDcpCmdVoltageRssiTemp, 0, kDcpCmdBattery,
                              kDcpCmdOpenCircuit, kDcpCmdImage, kDcpCmdResetUnit, kDcpCmdUpdateStructure,
                              kDcpCmdSaveSnapshot, kDcpCmdArecInfo, kDcpCmdFirmwareDate}));
  // Firmware 800 grays Poll Data; the 788 case below enables it.
  EXPECT_FALSE(full.Find(kDcpCmdPollData)->enabled) << "firmware above 3.20";
  EXPECT_TRUE(full.Find(kDcpCmdUpdateStructure)->enabled) << "state 255";
  EXPECT_TRUE(full.Find(kDcpCmdBattery)->enabled);
  // The re-fetch items are found though Ids does not list them, so Find looks further than the
  // top-level items.
  EXPECT_TRUE(full.Find(kDcpCmdRefetchBattery)->enabled);
  EXPECT_TRUE(full.Find(kDcpCmdOpenCircuit)->enabled);
  EXPECT_TRUE(full.Find(kDcpCmdRefetchOpenCircuit)->enabled);

  // 27 entries leave five slots: the short menu.
  for (int i = 0; i < 27; ++i) ASSERT_EQ(devicelink::CommsQueueCommand("x"), 0);
  const DcpMenu short_ = commands_.BuildMenu(AtUnit(), state);
  EXPECT_EQ(short_.resource, kDcpMenuUnitShort);
  EXPECT_EQ(Ids(short_.items),
            (std::vector<int>{kDcpCmdUnitPoll, kDcpCmdPollData, kDcpCmdVoltageRssiTemp, kDcpCmdSaveSnapshot}));
  devicelink::CommandRingClear();

  // What switches items off or out.
  struct Case {
    const char* what;
    std::function<void()> change;
    int id;
    int expect;  // 1 enabled, 0 grayed, -1 absent
  };
  const Case cases[] = {
      {"unknown thresholds", [&] { Facts().batteryLevels[3] = 0; }, kDcpCmdBattery, 0},
      {"open circuit not known", [&] { Facts().outputCheck = 0x8000; }, kDcpCmdOpenCircuit, 0},
      {"old open circuit", [&] { Facts().firmware = 790; }, kDcpCmdOpenCircuit, -1},
      {"poll data before 3.20", [&] { Facts().firmware = 788; }, kDcpCmdPollData, 1},
      {"image base unknown", [&] { Facts().imageBase = 0x00FFFF; }, kDcpCmdRefetchBattery, 0},
      {"network 1", [&] { net_->id = 1; }, kDcpCmdBattery, 0},
      {"absent unit", [&] { unit_->flags &= ~sysdef::kNodeLive; }, kDcpCmdRefetchOpenCircuit, 0},
      {"a busy unit", [&] { Facts().state = 3; }, kDcpCmdUpdateStructure, 0},
      {"a radio unit", [&] { Facts().platform = kPlatformOther; }, kDcpCmdPollData, -1},
      {"host before 3.29.16", [&] { params_.unitVersionNumber = 204047; }, kDcpCmdArecInfo, -1},
  };
  // Each case changes one thing and checks one item (1 enabled, 0 grayed, -1 absent). Afterwards
  // the facts, the network id, the live flag and the host version are all restored, so no case
  // leaks into the next.
  for (const Case& c : cases) {
    const DcpUnitFacts saved = Facts();
    c.change();
    const DcpMenu menu = commands_.BuildMenu(AtUnit(), state);
    const DcpMenuItem* item = menu.Find(c.id);
    EXPECT_EQ(item ? static_cast<int>(item->enabled) : -1, c.expect) << c.what;
    Facts() = saved;
    net_->id = 3;
    unit_->flags |= sysdef::kNodeLive;
    params_.unitVersionNumber = 204048;
  }
  // Outside detail mode, Image, Arec and firmware date are all absent.
  DcpCommandState normal = state;
  normal.detailMode = false;
  const DcpMenu outside = commands_.BuildMenu(AtUnit(), normal);
  EXPECT_EQ(outside.Find(kDcpCmdImage), nullptr);
  EXPECT_EQ(outside.Find(kDcpCmdArecInfo), nullptr);
  EXPECT_EQ(outside.Find(kDcpCmdFirmwareDate), nullptr);

  // The UI command item appears only once a command is stored; its text is "&TX: ", the command, a
  // space and the parameter.
  commands_.uiCommand = "show cfg";
  commands_.uiParameter = "host";
  ASSERT_NE(commands_.BuildMenu(AtUnit(), state).Find(kDcpCmdUiCommand), nullptr);
  EXPECT_EQ(commands_.BuildMenu(AtUnit(), state).Find(kDcpCmdUiCommand)->text, "&TX: show cfg host");
}

TEST_F(DcpUnitCommandsTest, IoMenusByKindWithOnAndOffOnlyForALiveEnabledOutputInTestMode) {
  DcpCommandState state{kDcpTabDigOuts, true, true, true};
  Facts().firmware = 800;
  const DcpMenu out = commands_.BuildMenu(AtEntry(2, 1), state);
  EXPECT_EQ(out.resource, kDcpMenuDigOut);
  EXPECT_EQ(Ids(out.items), (std::vector<int>{kDcpCmdDoPoll, kDcpCmdPollData, kDcpCmdOn, kDcpCmdOff, kDcpCmdImage,
                                             kDcpCmdSaveSnapshot}));
  EXPECT_TRUE(out.Find(kDcpCmdOn)->enabled);
  EXPECT_TRUE(out.Find(kDcpCmdOff)->enabled);
  const DcpMenu in = commands_.BuildMenu(AtEntry(1, 0), state);
  EXPECT_EQ(in.resource, kDcpMenuDigIn);
  EXPECT_EQ(Ids(in.items), (std::vector<int>{kDcpCmdDiPoll, kDcpCmdPollData, kDcpCmdImage, kDcpCmdSaveSnapshot}));

  // Three separate conditions gray On/Off: a disabled state, a non-live entry and test mode off.
  // Each is undone before the next is tried.
  host_.stateIndex = kDcpIoStateDisabled;
  EXPECT_FALSE(commands_.BuildMenu(AtEntry(2, 1), state).Find(kDcpCmdOn)->enabled);
  host_.stateIndex = 0;
  Entry(2, 1).flags &= ~sysdef::kNodeLive;
  EXPECT_FALSE(commands_.BuildMenu(AtEntry(2, 1), state).Find(kDcpCmdOff)->enabled);
  Entry(2, 1).flags |= sysdef::kNodeLive;
  state.testing = false;
  EXPECT_FALSE(commands_.BuildMenu(AtEntry(2, 1), state).Find(kDcpCmdOn)->enabled);
  // "Poll &Data" only for a data-collection unit from 3.21; "&Image" only
  // in detail mode.
  Facts().firmware = 788;
  state.detailMode = false;
  // Firmware 788 with detail mode off drops both Poll Data and Image.
  EXPECT_EQ(Ids(commands_.BuildMenu(AtEntry(2, 1), state).items),
            (std::vector<int>{kDcpCmdDoPoll, kDcpCmdOn, kDcpCmdOff, kDcpCmdSaveSnapshot}));
}

// ---- commands ----

TEST_F(DcpUnitCommandsTest, CommandsQueueTheirPrefixesThenTheMainCommand) {
  // Each command queues "net 3" and "unit 5" before its own text. An I/O address is slot.index+1,
  // so Entry(2,1) gives "do 2.2" and Entry(1,1) gives "di 1.2". The hurry event is set exactly
  // when something was queued.
  struct Case {
    const char* what;
    int id;
    std::function<DcpCommandContext()> at;
    std::vector<std::string> queued;
  };
  const std::vector<Case> cases = {
      {"Poll on a Dig Out", kDcpCmdDoPoll, [&] { return AtEntry(2, 1); }, {"net 3", "unit 5", "do 2.2", "get"}},
      {"Poll on a Dig In", kDcpCmdDiPoll, [&] { return AtEntry(1, 1); }, {"net 3", "unit 5", "di 1.2", "get"}},
      {"Poll on a unit", kDcpCmdUnitPoll, [&] { return AtUnit(); }, {"net 3", "unit 5", "rssi req"}},
      {"Poll Data", kDcpCmdPollData, [&] { return AtUnit(); }, {"net 3", "unit 5", "ldm poll"}},
      {"Reset", kDcpCmdResetUnit, [&] { return AtUnit(); }, {"net 3", "unit 5", "reset unit"}},
      {"firmware date", kDcpCmdFirmwareDate, [&] { return AtUnit(); },
       {"net 3", "unit 5", "net 3 unit 5 fw get 1"}},
      // The poll of the other I/O menus does nothing; neither do the
      // items that are taken out before a menu shows.
      {"An In poll", kDcpCmdIoPoll, [&] { return AtEntry(2, 1); }, {}},
      {"Hurry", kDcpCmdHurry, [&] { return AtNet(); }, {}},
      {"IVC", kDcpCmdAllIvcOn, [&] { return AtUnit(); }, {}},
  };
  const DcpCommandState state{1, true, true, true};
  for (const Case& c : cases) {
    // Cleared per case, so Wait(0) sees only this command's signal.
    hurry_->Reset();
    commands_.Run(c.id, c.at(), state);
    EXPECT_EQ(DrainRing(), c.queued) << c.what;
    EXPECT_EQ(hurry_->Wait(0), !c.queued.empty()) << c.what;
  }
  // Run returns false for an id it does not handle.
  EXPECT_FALSE(commands_.Run(3486, AtUnit(), state)) << "the dialog's own buttons pass through";
  commands_.Run(kDcpCmdSaveSnapshot, AtUnit(), state);
  EXPECT_EQ(host_.snapshots, 1);
}

// At firmware 700, On sets output word 0x02, refreshes the views once, sets the output's parameter
// 1 in the value image and marks it changed. It also queues a values frame for unit 5 and the text
// commands ("do 1.3" for Entry(1,2)).
TEST_F(DcpUnitCommandsTest, OnAtFirmware700ShowsThePendingStateAndQueuesAValuesFrame) {
  const DcpCommandState state{kDcpTabDigOuts, true, true, true};
  sysdef::TreeIoEntry& out = Entry(1, 2);
  ASSERT_EQ(out.kind, 1);
  const std::vector<uint8_t> before = record_->valueImage;
  uint8_t* desired = load_.model.LocateParam(record_, 1, 2, 1);
  ASSERT_NE(desired, nullptr);
  // The parameter's byte position inside the value image.
  const std::size_t offset = static_cast<std::size_t>(desired - record_->valueImage.data());

  ASSERT_TRUE(commands_.Run(kDcpCmdOn, AtEntry(1, 2), state));
  EXPECT_EQ(engine_->IoStatusOf(out).outputWord, 0x02);
  EXPECT_EQ(host_.refreshes, 1);
  EXPECT_NE(record_->valueImage[offset], before[offset]) << "the output's parameter 1 is set";
  // The changed marks start at 2 * valueImageSize, one bit per byte: offset 37 is bit 5 of mark
  // byte 4.
  const uint8_t mark = record_->valueImage[2 * record_->valueImageSize + offset / 8];
  EXPECT_TRUE(mark & (1u << (offset % 8))) << "its byte is marked changed";
  ASSERT_EQ(engine_->QueuedFrames(), 1u);
  EXPECT_EQ(engine_->HeadFrame(), sysdef::BuildUnitValuesFrame(*record_, 5));
  // A frame built from the unchanged image differs, so the frame carries the new parameter.
  EXPECT_NE(engine_->HeadFrame(), sysdef::BuildUnitValuesFrame([&] {
              sysdef::UnitRecord untouched = *record_;
              untouched.valueImage = before;
              return untouched;
            }(), 5));
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{"net 3", "unit 5", "do 1.3", "set 1"}));
  EXPECT_TRUE(host_.boxes.empty());

  // From firmware 3.19 the unit takes the text commands alone.
  Facts().firmware = 800;
  engine_->IoStatusOf(out).outputWord = 0x0081;
  ASSERT_TRUE(commands_.Run(kDcpCmdOff, AtEntry(1, 2), state));
  // Off from 0x0081 leaves 0x0001.
  EXPECT_EQ(engine_->IoStatusOf(out).outputWord, 0x0001) << "a word with 0x80 keeps only the off request";
  // Still one: no second frame is queued at firmware 800.
  EXPECT_EQ(engine_->QueuedFrames(), 1u);
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{"net 3", "unit 5", "do 1.3", "set 0"}));
  EXPECT_TRUE(host_.boxes.empty());

  // On a tab that has no such bit: the warning, and the commands still go.
  const DcpCommandState units{1, true, true, true};
  ASSERT_TRUE(commands_.Run(kDcpCmdOn, AtEntry(2, 1), units));
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, "Can't find bit in DCP unit");
  EXPECT_EQ(host_.boxes[0].style & platform::kMbIconMask, platform::kMbIconWarning);
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{"net 3", "unit 5", "do 2.2", "set 1"}));
}

// Levels {100, 110, 115, 125} reach the dialog reversed as {125, 115, 110, 100}. Only the changed
// warn level is queued, written in tenths (118 gives "11.8"), then "global". Afterwards the levels
// are zeroed, battery becomes 0x0811 and refreshNow becomes 1.
TEST_F(DcpUnitCommandsTest, BatteryThresholdsQueueOnlyWhatChanged) {
  Facts().batteryLevels = {100, 110, 115, 125};
  Facts().battery = 0x0066;
  host_.thresholds = [](DcpRadioSetupRequest& r) {
    r.thresholds.warn = 118;
    return true;
  };
  const DcpCommandState state{1, true, true, true};
  ASSERT_TRUE(commands_.Run(kDcpCmdBattery, AtUnit(), state));
  ASSERT_EQ(host_.setups.size(), 1u);
  const DcpRadioSetupRequest& asked = host_.setups[0];
  // versionWord is the unit's firmware, 700 here.
  EXPECT_EQ(asked.deviceType, 7);
  EXPECT_EQ(asked.role, 2);
  EXPECT_EQ(asked.versionWord, 700);
  EXPECT_EQ(asked.thresholds, (radio::Thresholds{125, 115, 110, 100}));
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{"net 3", "unit 5", "batt warn = 11.8", "global"}));
  EXPECT_EQ(Facts().batteryLevels, (std::array<uint8_t, 4>{}));
  EXPECT_EQ(Facts().battery, 0x0811);
  EXPECT_EQ(engine_->refreshNow.load(), 1);

  // Cancel, or no change: nothing.
  Facts().batteryLevels = {100, 110, 115, 125};
  // A cancelled dialog and an unchanged one both queue nothing and keep the levels.
  host_.thresholds = [](DcpRadioSetupRequest&) { return false; };
  commands_.Run(kDcpCmdBattery, AtUnit(), state);
  host_.thresholds = [](DcpRadioSetupRequest&) { return true; };
  commands_.Run(kDcpCmdBattery, AtUnit(), state);
  EXPECT_TRUE(DrainRing().empty());
  EXPECT_EQ(Facts().batteryLevels[0], 100);

  // Not known yet: no dialog, the sweep is asked to read them now.
  Facts().batteryLevels = {};
  Facts().battery = 0;
  engine_->refreshNow = 0;
  const std::size_t dialogs = host_.setups.size();
  commands_.Run(kDcpCmdBattery, AtUnit(), state);
  EXPECT_EQ(host_.setups.size(), dialogs);
  EXPECT_EQ(Facts().battery, 0x0811);
  EXPECT_EQ(engine_->refreshNow.load(), 1);
  EXPECT_GE(host_.refreshes, 1);
  EXPECT_TRUE(DrainRing().empty());

  // The re-fetch item sends the prefixes alone.
  commands_.Run(kDcpCmdRefetchOpenCircuit, AtUnit(), state);
  // The re-fetch sets battery to 0x0911.
  EXPECT_EQ(Facts().battery, 0x0911);
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{"net 3", "unit 5"}));
}

// Slot 2's card is given code 826 here. The names of captured Dig Outs from slot 2 on are
// NUL-separated and end with a second NUL. Their bits, 0 and 1, are the only ones not hidden, and
// the same two bits are the disabled ones.
TEST_F(DcpUnitCommandsTest, OpenCircuitNamesTheCapturedDigOutsOfSlotsFromTwo) {
  Facts().firmware = 800;
  Facts().outputCheck = 0x0001;
  unit_->FindCard(2)->codeAsCreated = 826;
  host_.openCircuit = [](DcpRadioSetupRequest& r) {
    r.ocMask = 5;
    return true;
  };
  const DcpCommandState state{1, true, true, true};
  ASSERT_TRUE(commands_.Run(kDcpCmdOpenCircuit, AtUnit(), state));
  ASSERT_EQ(host_.setups.size(), 1u);
  EXPECT_EQ(host_.setups[0].doutNames, std::string("Dout 2.1\0Dout 2.2\0\0", 19));
  EXPECT_EQ(host_.setups[0].masks.hiddenDout, 0xFFFFFFFCu);
  EXPECT_EQ(host_.setups[0].masks.disabledDout, 0x3u);
  // The dialog opens with outputCheck (1); the chosen mask 5 is queued. Afterwards outputCheck is
  // 0x8000, the value the menu test treats as "not known".
  EXPECT_EQ(host_.setups[0].ocMask, 1u) << "the dialog opens with the unit's mask";
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{"net 3", "unit 5", "octest = 5", "global"}));
  EXPECT_EQ(Facts().outputCheck, 0x8000);
  EXPECT_EQ(Facts().battery & 0x0F00, 0x0900);

  // A slot past the masks' 32 bits is named but has no bits.
  auto far = std::make_unique<sysdef::CardNode>(20, 758, false);
  bool add = true;
  far->FindOrAddIo(0, 1, add);
  far->Io(0).flags |= sysdef::kNodeCaptured;
  ASSERT_TRUE(unit_->InsertCard(far));
  Facts().outputCheck = 0x0001;
  commands_.Run(kDcpCmdOpenCircuit, AtUnit(), state);
  ASSERT_EQ(host_.setups.size(), 2u);
  EXPECT_EQ(host_.setups[1].doutNames, std::string("Dout 2.1\0Dout 2.2\0Dout 20.1\0\0", 29));
  EXPECT_EQ(host_.setups[1].masks.hiddenDout, 0xFFFFFFFCu);
  // Removed and drained so the last case sees only slot 2.
  ASSERT_TRUE(unit_->RemoveCard(unit_->FindCard(20)));
  DrainRing();

  // Without a captured Dig Out from slot 2 on there is nothing to test.
  Facts().outputCheck = 0x0001;
  // With neither slot-2 output captured, only the box shows: no dialog and nothing queued.
  for (int n = 0; n < 2; ++n) Entry(2, n).flags &= ~sysdef::kNodeCaptured;
  commands_.Run(kDcpCmdOpenCircuit, AtUnit(), state);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, "Unit has no Dig Outputs");
  EXPECT_EQ(host_.setups.size(), 2u);
  EXPECT_TRUE(DrainRing().empty());
}

TEST_F(DcpUnitCommandsTest, UiCommandsNowGoAloneAndNothingIsCut) {
  const DcpCommandState state{1, true, true, true};
  // " show cfg " is stored trimmed. With "now" on a network, only the command is queued, without
  // net/unit prefixes.
  host_.entries = {std::string(" show cfg "), std::string("now")};
  ASSERT_TRUE(commands_.Run(kDcpCmdUiCommand, AtNet(), state));
  EXPECT_EQ(host_.prompts, (std::vector<std::string>{"Enter Info for UI cmd|Enter UI Cmd|",
                                                     "Enter Info for UI cmd|Enter UI Params|"}));
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{"show cfg"}));
  EXPECT_EQ(commands_.uiCommand, "show cfg");
  EXPECT_EQ(commands_.uiParameter, "now");

  // Another parameter is kept for the unit menus, and sends nothing here.
  host_.entries = {std::string("hibernate"), std::string("1")};
  commands_.Run(kDcpCmdUiCommand, AtNet(), state);
  EXPECT_TRUE(DrainRing().empty());
  // The parameter prompt is pre-filled with the parameter stored last time.
  EXPECT_EQ(host_.prompts.back(), "Enter Info for UI cmd|Enter UI Params|now");
  // On a unit it goes as a text task to the unit.
  commands_.Run(kDcpCmdUiCommand, AtUnit(), state);
  // On a unit the stored command goes to the engine as one text task, not into the ring.
  EXPECT_EQ(engine_->QueuedTasks(), 1);
  EXPECT_TRUE(DrainRing().empty());

  // A Cancel, or a line end in the text, keeps what was there.
  host_.entries = {std::string("reset"), std::nullopt};
  // A Cancel on the parameter, then a command containing "\r\n", each leave the stored command as
  // "hibernate".
  commands_.Run(kDcpCmdUiCommand, AtNet(), state);
  host_.entries = {std::string("reset\r\nnet 1"), std::string("now")};
  commands_.Run(kDcpCmdUiCommand, AtNet(), state);
  EXPECT_EQ(commands_.uiCommand, "hibernate");
  EXPECT_TRUE(DrainRing().empty());

  // Forty characters on a unit with "host": queued whole, no prefixes.
  const std::string forty = "abcdefghij klmnopqrst uvwxyz0123 456789A";
  ASSERT_EQ(forty.size(), 40u);
  commands_.uiCommand = forty;
  commands_.uiParameter = "host";
  commands_.Run(kDcpCmdUiCommand, AtEntry(2, 1), state);
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{forty}));
}

// With arecCount 3 the dialog offers 1..3, starting at 3; the chosen 2 is queued after the
// prefixes as "net 3 unit 5 arec req 2". A count of 0 shows a box and opens no dialog.
TEST_F(DcpUnitCommandsTest, ArecRequestOffersOneToTheCountStartingAtTheCount) {
  const DcpCommandState state{1, true, true, true};
  engine_->StatusOf(*unit_)->arecCount = 3;
  host_.choose = [](DcpValueRequest& r) {
    r.value = 2;
    return true;
  };
  ASSERT_TRUE(commands_.Run(kDcpCmdArecInfo, AtUnit(), state));
  ASSERT_EQ(host_.values.size(), 1u);
  const DcpValueRequest& asked = host_.values[0];
  EXPECT_EQ(asked.title, "Request Arec from unit");
  EXPECT_EQ(asked.label, "Which Arec?");
  EXPECT_EQ(asked.rangeLabel, "(1-3)");
  EXPECT_EQ(asked.value, 3u);
  EXPECT_EQ(asked.low, 1u);
  EXPECT_EQ(asked.high, 3u);
  EXPECT_EQ(DrainRing(), (std::vector<std::string>{"net 3", "unit 5", "net 3 unit 5 arec req 2"}));

  engine_->StatusOf(*unit_)->arecCount = 0;
  commands_.Run(kDcpCmdArecInfo, AtUnit(), state);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, "Unit has no Arecs");
  EXPECT_EQ(host_.values.size(), 1u);
  EXPECT_TRUE(DrainRing().empty());
}

TEST_F(DcpUnitCommandsTest, DumpsStayInsideTheImageAndTasksGoToTheEngine) {
  const DcpCommandState state{1, true, true, true};
  ASSERT_GT(record_->valueImageSize, 16);
  record_->valueImage[0] = 0xAB;
  record_->valueImage[16] = 0x5C;
  commands_.Run(kDcpCmdImage, AtUnit(), state);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text.substr(0, 8), "\n000: AB");
  EXPECT_NE(host_.boxes[0].text.find("\n010: 5C"), std::string::npos);
  // Each row of 16 bytes starts with a 5-character "\nNNN:" in hex offsets, and each byte adds "
  // XX". A 40-byte image makes 3 rows: 15 + 120 = 135 characters.
  EXPECT_EQ(host_.boxes[0].text.size(), 5 * ((record_->valueImageSize + 15) / 16) + 3u * record_->valueImageSize);
  // An image length past the buffer, 0 or above 512 is refused, not read.
  for (uint16_t length : {uint16_t{0}, uint16_t{513}, static_cast<uint16_t>(record_->valueImage.size() + 1)}) {
    const uint16_t saved = record_->valueImageSize;
    record_->valueImageSize = length;
    commands_.Run(kDcpCmdImage, AtUnit(), state);
    record_->valueImageSize = saved;
    EXPECT_EQ(host_.boxes.back().text, "Invalid image") << length;
  }
  EXPECT_TRUE(DrainRing().empty());

  // "&Update Structure" by firmware, "&Read" as a text task.
  commands_.Run(kDcpCmdUpdateStructure, AtUnit(), state);
  Facts().firmware = 786;
  commands_.Run(kDcpCmdUpdateStructure, AtUnit(), state);
  EXPECT_EQ(engine_->QueuedTasks(), 2);
  EXPECT_TRUE(DrainRing().empty());
}

// The test thread holds modelLock as the worker would, and Run on a second thread must wait. After
// 100 ms nothing may be written; after unlocking, the On result appears in full.
TEST_F(DcpUnitCommandsTest, TheWordsACommandChangesWaitForTheModelLock) {
  // The worker holds the model lock while it folds a reading in; the
  // output word and the unit image must not change under it.
  const DcpCommandState state{kDcpTabDigOuts, true, true, true};
  const DcpCommandContext at = AtEntry(1, 2);
  sysdef::TreeIoEntry& out = Entry(1, 2);
  std::atomic<bool> done{false};
  std::unique_lock<std::mutex> worker(engine_->modelLock);
  std::thread ui([&] {
    commands_.Run(kDcpCmdOn, at, state);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done.load());
  EXPECT_EQ(engine_->IoStatusOf(out).outputWord, 0) << "written while the worker held the lock";
  EXPECT_EQ(engine_->QueuedFrames(), 0u);
  worker.unlock();
  ui.join();
  EXPECT_TRUE(done.load());
  // Read under the lock, as any reader of these words must.
  std::lock_guard<std::mutex> lock(engine_->modelLock);
  EXPECT_EQ(engine_->IoStatusOf(out).outputWord, 0x02);
  EXPECT_EQ(engine_->QueuedFrames(), 1u);
}

// ---- the stop ----

TEST_F(DcpUnitCommandsTest, ACommandDuringTheStopTouchesNoFreedEngine) {
  const DcpCommandState state{kDcpTabDigOuts, true, true, true};
  // Before the worker has made its engine: nothing.
  params_.engine = nullptr;
  EXPECT_FALSE(commands_.Run(kDcpCmdDoPoll, AtEntry(2, 1), state));
  EXPECT_TRUE(commands_.BuildMenu(AtUnit(), state).Empty());
  params_.engine = engine_;
  params_.stop = 1;
  // With the stop set, commands refuse and the snapshot host is never called.
  EXPECT_FALSE(commands_.Run(kDcpCmdOn, AtEntry(2, 1), state));
  EXPECT_FALSE(commands_.Run(kDcpCmdSaveSnapshot, AtUnit(), state));
  EXPECT_EQ(host_.snapshots, 0);
  EXPECT_TRUE(DrainRing().empty());
  params_.stop = 0;

  // The worker ends while the threshold dialog is open: as the worker
  // does, the stop is set, the trees cleared, the engine taken and deleted.
  Facts().batteryLevels = {100, 110, 115, 125};
  const DcpCommandContext unit = AtUnit();
  // The worker's end runs inside the dialog, so Run must check again after the dialog returns and
  // then refuse without queuing.
  host_.thresholds = [&](DcpRadioSetupRequest& r) {
    std::thread worker([&] {
      params_.stop = 1;
      DcpMonitorEngine* engine = params_.engine.load();
      engine->ClearTree(kCapturedView);
      engine->ClearTree(kLiveView);
      {
        // The pointer is cleared under engineLife before the delete; a command holding that lock
        // sees either the whole engine or null.
        std::lock_guard<std::mutex> life(params_.engineLife);
        params_.engine = nullptr;
      }
      delete engine;
    });
    worker.join();
    r.thresholds.warn = 118;
    return true;
  };
  EXPECT_FALSE(commands_.Run(kDcpCmdBattery, unit, state));
  // Nulled so nothing here uses the freed engine; TearDown then deletes a null pointer.
  engine_ = nullptr;
  EXPECT_TRUE(DrainRing().empty());
  EXPECT_TRUE(commands_.BuildMenu(unit, state).Empty());
  EXPECT_FALSE(commands_.Run(kDcpCmdUnitPoll, unit, state));
  EXPECT_TRUE(DrainRing().empty());
}


// Unit polls and snapshots run while the worker ends. The worker starts at round 2, so at least
// two polls succeed. Each success queues three entries, so the total must be exactly 3 per
// success.
TEST_F(DcpUnitCommandsTest, CommandsAndSnapshotsRacingTheWorkersEndTouchNoFreedEngine) {
  testsupport::TempFolder home;
  sysdeftest::ProgramFolderScope scope(home.Path());
  testsupport::ScriptedUi script;
  const DcpCommandState state{1, true, true, true};
  const DcpCommandContext unit = AtUnit();
  engine_->LogRecentContact(kEsn, kContactRssi);
  DcpSnapshotInput in;
  in.tabKind = 0;
  in.tabCaption = "Networks";
  std::atomic<bool> go{false};
  // The worker's end as it runs it: the stop word, then the engine taken
  // away under its lifetime lock and deleted.
  std::thread worker([&] {
    while (!go.load()) std::this_thread::yield();
    params_.stop = 1;
    DcpMonitorEngine* engine = params_.engine.load();
    {
      std::lock_guard<std::mutex> life(params_.engineLife);
      params_.engine = nullptr;
    }
    delete engine;
  });
  int ran = 0;
  std::size_t queued = 0;
  // Stops once the engine is gone, or after 400 rounds.
  for (int i = 0; i < 400 && params_.engine.load() != nullptr; ++i) {
    if (i == 2) go = true;
    ran += commands_.Run(kDcpCmdUnitPoll, unit, state) ? 1 : 0;
    (void)SaveSnapshot(in, params_);
    // Draining each round keeps the ring from filling over many rounds.
    queued += DrainRing().size();
  }
  // Set again so the worker's wait always ends before join.
  go = true;
  worker.join();
  engine_ = nullptr;
  EXPECT_GE(ran, 2);
  // Once the engine is gone, Run refuses.
  EXPECT_FALSE(commands_.Run(kDcpCmdUnitPoll, unit, state));
  EXPECT_EQ(queued + DrainRing().size(), 3u * static_cast<std::size_t>(ran)) << "every command went whole or not at all";
}
}  // namespace
}  // namespace monitor
