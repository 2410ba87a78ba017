// The sequence editor's rules on its working copy, without a window.
#include <gtest/gtest.h>

#include "hostcfg/logic/irrigation/sequence_editor.h"

namespace {

using namespace hostcfg;

// Builds a valve on net 1 with the given unit, output 0, water 10 and fertiliser 0. The name
// defaults to "V" plus the unit, so Valve(2) is "V2". Valves made from different units therefore
// never share net, unit and output.
ValveBlock Valve(int unit, const std::string& name = "") {
  return ValveBlock{name.empty() ? "V" + std::to_string(unit) : name, 1, static_cast<uint8_t>(unit), 0, 10, 0};
}

// A sequence on Mondays at 06:00 with the given valves in its slots.
SequenceBlock Sequence(int number, std::vector<int> slots) {
  SequenceBlock b;
  b.number = static_cast<uint8_t>(number);
  // Ticking Monday alone is enough to get past the weekday check. Each slot holds an index into
  // the editor's valve list.
  b.weekdays[0] = 1;
  for (std::size_t i = 0; i < slots.size(); ++i) b.slots[i] = slots[i];
  return b;
}

// An editor loaded with sequences 2 and 5 and valves 0..count-1; sequence 2
// uses valves 0 and 1, sequence 5 valve 1 then 2.
struct Loaded {
  // The valves go in first, so the slots of the loaded sequences point at real entries. The use
  // counts are set by hand to match the slots: valve 0 is used by sequence 2, valve 1 by both
  // sequences, and valve 2 by sequence 5.
  explicit Loaded(int valveCount = 3) {
    for (int v = 0; v < valveCount; ++v) editor.Valves().emplace_back(Valve(v));
    editor.AddLoaded(Sequence(2, {0, 1}));
    editor.AddLoaded(Sequence(5, {1, 2}));
    editor.Valves()[0].useCount = 1;
    editor.Valves()[1].useCount = 2;
    editor.Valves()[2].useCount = 1;
    // After loading finishes, the editor shows its last sequence, here sequence 5, with nothing
    // marked as changed.
    editor.FinishLoading();
  }
  // The range 01/01 to 31/12 is the whole year, so the date checks pass and the other checks
  // decide the result.
  EditorCheck Check() const { return editor.Validate("01/01", "31/12"); }
  SequenceEditor editor;
};

TEST(SequenceEditor, OpensOnTheLastSequenceOrANewOne) {
  {
    Loaded l;
    EXPECT_EQ(l.editor.Position(), 2);
    EXPECT_EQ(l.editor.Count(), 2);
    EXPECT_EQ(l.editor.Work().number, 5);
    EXPECT_FALSE(l.editor.Changed());
    EXPECT_TRUE(l.Check().Ok());
  }
  // The inner block destroys the first editor before this one is made. Sequence numbers come from
  // one mask shared by all records, so this matters.
  SequenceEditor empty;
  empty.FinishLoading();
  EXPECT_EQ(empty.Count(), 1);
  EXPECT_TRUE(empty.Changed());
  EXPECT_EQ(empty.Work().modified, 1);
  EXPECT_EQ(empty.Work().number, 0) << "the numbers of the first editor were freed";
  // A new sequence has no weekday ticked, so it fails at the weekday check even though its dates
  // are valid.
  EXPECT_EQ(empty.Validate("01/01", "31/12").message, kNoDaysSelected);
}

TEST(SequenceEditor, ChecksInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(SequenceBlock&)> change;
    std::string start, end, message;
    EditorField focus = EditorField::None;
  };
  // Each case breaks exactly one thing in a Loaded editor that otherwise passes every check, so
  // the message shows which check caught it. The date cases pass no change, and only the date
  // texts differ. Day 257 is refused rather than wrapped to 1. 29/02 is refused as an end date.
  // "1/1" without leading zeros is accepted. Slot 0 holds the master, so emptying it alone gives
  // kMasterValveInvalid.
  const std::vector<Case> cases = {
      {"31 April", nullptr, "31/04", "31/12", kInvalidStartDate, EditorField::StartDate},
      {"month 13", nullptr, "01/13", "31/12", kInvalidStartDate, EditorField::StartDate},
      {"a day past a byte", nullptr, "01/01", "257/01", kInvalidEndDate, EditorField::EndDate},
      {"29 February", nullptr, "01/01", "29/02", kInvalidEndDate, EditorField::EndDate},
      {"no weekday", [](SequenceBlock& b) { b.weekdays = {}; }, "01/01", "31/12", kNoDaysSelected},
      {"interval 0", [](SequenceBlock& b) { b.dayMethod = kEveryNDays; b.interval = 0; }, "1/1", "31/12", kInvalidInterval},
      {"no Start 1", [](SequenceBlock& b) { b.timeMethod = kStartTimesMethod; b.startSet = {0, 1, 0}; }, "1/1", "31/12",
       kNoStartTimes},
      {"no valve", [](SequenceBlock& b) { b.slots.fill(kNoValve); }, "1/1", "31/12", kNoValvesSelected},
      {"no master", [](SequenceBlock& b) { b.slots[0] = kNoValve; }, "1/1", "31/12", kMasterValveInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l;
    if (c.change) c.change(l.editor.Work());
    const EditorCheck check = l.editor.Validate(c.start, c.end);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.focus, c.focus);
  }
}

TEST(SequenceEditor, ValveSlots) {
  // Sequence 5, the one being edited, holds valves 1 and 2. Ticking valves 3 to 16 fills slots 2
  // to 15, which is all 16 slots.
  Loaded l(20);
  SequenceEditor& e = l.editor;
  // Ticking fills the first empty slots, up to 16; the 17th is refused.
  for (int v = 3; v < 17; ++v) EXPECT_EQ(e.Tick(v, true), TickResult::Changed) << v;
  // The refused tick leaves valve 17's use count and its membership unchanged. Ticking valve 5,
  // already in the sequence, again changes nothing.
  EXPECT_EQ(e.Tick(17, true), TickResult::Refused);
  EXPECT_EQ(e.Valves()[17].useCount, 0);
  EXPECT_FALSE(e.InSequence(17));
  EXPECT_EQ(e.Tick(5, true), TickResult::Unchanged);
  EXPECT_TRUE(e.Changed());
  EXPECT_EQ(e.Work().modified, 1);

  // Removing the master's tick makes the next valve the master.
  EXPECT_EQ(e.MasterValve(), 1);
  // Valve 1 sat in slot 0. Removing it shifts the later slots up, so slots 0 to 14 now hold valves
  // 2 to 16 and slot 15 is empty. Its use count drops from 2 to 1 because sequence 2 still uses
  // it.
  EXPECT_EQ(e.Tick(1, false), TickResult::Changed);
  EXPECT_EQ(e.MasterValve(), 2);
  EXPECT_EQ(e.Valves()[1].useCount, 1);
  EXPECT_EQ(e.Work().slots[14], 16);
  EXPECT_EQ(e.Work().slots[15], kNoValve);
  const std::vector<ValveLine> lines = e.ValveLines();
  // A line starts with " * " for the master and three spaces otherwise. The output is shown one
  // higher than stored: 0 becomes O:1.
  EXPECT_EQ(lines[2].text, " * V2 (N:1, U:2, O:1, Water:10, Fert:0)");
  EXPECT_TRUE(lines[2].ticked);
  EXPECT_EQ(lines[1].text.substr(0, 5), "   V1");
  EXPECT_FALSE(lines[1].ticked);
  EXPECT_EQ(e.MasterName(), "V2");

  // The spin and the master number field.
  EXPECT_TRUE(e.MasterStep(true));
  EXPECT_EQ(e.MasterValve(), 3);
  EXPECT_TRUE(e.MasterStep(false));
  EXPECT_EQ(e.MasterValve(), 2);
  EXPECT_FALSE(e.MasterStep(false)) << "no lower valve in this sequence";
  // There are 20 valves, indices 0 to 19, so 20 is too large. Valve 1 exists but is no longer in
  // the sequence.
  EXPECT_EQ(e.SetMaster(20).message, kNumberTooLarge);
  EXPECT_EQ(e.SetMaster(1).message, kSelectValveFirst);
  EXPECT_TRUE(e.SetMaster(16).Ok());
  EXPECT_EQ(e.MasterValve(), 16);
}

TEST(SequenceEditor, DefinedValves) {
  Loaded l;
  SequenceEditor& e = l.editor;
  // A valve is refused when its net, unit and output match an existing one, here valve 2's 1, 2
  // and 0, whatever its name and durations.
  EXPECT_FALSE(e.AddValve(ValveBlock{"Again", 1, 2, 0, 1, 0})) << "net, unit and output of valve 2";
  EXPECT_TRUE(e.AddValve(Valve(7)));
  // The edit is refused because the new values would clash with valve 0's net, unit and output.
  EXPECT_FALSE(e.EditValve(3, Valve(0, "Clash")));
  EXPECT_TRUE(e.EditValve(3, Valve(8, "Renamed")));
  EXPECT_EQ(e.Valves()[3].Name(), "Renamed");

  // Editing a valve's durations marks every sequence that opens it.
  e.ClearChanged();
  EXPECT_TRUE(e.EditValve(0, ValveBlock{"V0", 1, 0, 0, 99, 0}));
  ASSERT_TRUE(e.Step(-1));
  EXPECT_EQ(e.Work().modified, 1) << "sequence 2 opens valve 0";

  // Deleting the valve that is sequence 5's master leaves it without one.
  ASSERT_TRUE(e.Step(1));
  // Deleting valve 1 empties the slots that held it and lowers every higher index by one. Sequence
  // 5 goes from {1, 2} to {none, 1}, and sequence 2 from {0, 1} to {0, none}.
  e.DeleteValve(1);
  EXPECT_EQ(e.Work().slots[0], kNoValve);
  EXPECT_EQ(e.Work().slots[1], 1) << "valve 2 is now valve 1";
  EXPECT_EQ(l.Check().message, kMasterValveInvalid);
  ASSERT_TRUE(e.Step(-1));
  EXPECT_EQ(e.Work().slots[0], 0);
  EXPECT_EQ(e.Work().slots[1], kNoValve);
  EXPECT_EQ(e.Valves().size(), 3u);
}

TEST(SequenceEditor, SequencesAddAndDelete) {
  Loaded l;
  SequenceEditor& e = l.editor;
  // A new sequence takes the lowest free number and its place among them.
  ASSERT_TRUE(e.AddSequence().Ok());
  EXPECT_EQ(e.Work().number, 0);
  EXPECT_EQ(e.Position(), 1);
  EXPECT_EQ(e.Count(), 3);
  for (int i = 3; i < 16; ++i) ASSERT_TRUE(e.AddSequence().Ok()) << i;
  EXPECT_EQ(e.AddSequence().message, kOnly16Sequences);
  EXPECT_EQ(e.Count(), 16);
  // Sixteen sequences numbered 0 to 15 fill every number, and the list stays in number order.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(e.Sequence(i).Number(), i);

  // Deleting a sequence gives its valves back and shows its neighbour.
  Loaded two;
  SequenceEditor& d = two.editor;
  ASSERT_TRUE(d.Step(-1));
  // The delete returns the deleted sequence's number and lowers the use counts of its valves:
  // valve 0 goes from 1 to 0, and valve 1 from 2 to 1.
  EXPECT_EQ(d.DeleteSequence(), 2);
  EXPECT_EQ(d.Valves()[0].useCount, 0);
  EXPECT_EQ(d.Valves()[1].useCount, 1);
  EXPECT_EQ(d.Work().number, 5);
  EXPECT_EQ(d.DeleteSequence(), 5);
  EXPECT_EQ(d.Count(), 0);
  // With no sequence left there is nothing to delete.
  EXPECT_EQ(d.DeleteSequence(), std::nullopt);
}

TEST(SequenceEditor, FieldsLeft) {
  Loaded l;
  SequenceEditor& e = l.editor;
  e.Work().timeMethod = kStartTimesMethod;
  // LeaveStart takes all three texts because emptying one start moves the later texts up in this
  // array.
  std::array<std::string, 3> texts = {"", "", ""};
  for (int k = 0; k < 3; ++k) {
    texts[static_cast<std::size_t>(k)] = std::to_string(6 + k) + ":15";
    ASSERT_TRUE(e.LeaveStart(k, texts).Ok());
  }
  // Start 1 emptied while Start 2 and 3 are set: both move up.
  texts[0] = "";
  EXPECT_TRUE(e.LeaveStart(0, texts).Ok());
  EXPECT_EQ(texts, (std::array<std::string, 3>{"7:15", "8:15", ""}));
  EXPECT_EQ(e.Work().startSet, (std::array<uint8_t, 3>{1, 1, 0}));
  EXPECT_EQ(e.Work().startTimes[1], (HourMinute{8, 15}));
  // Entering Start 3 is allowed while Start 2 is set, so the field to enter stays 2. The index is
  // 0-based.
  EXPECT_EQ(e.StartFieldToEnter(2), 2);
  texts[1] = "";
  EXPECT_TRUE(e.LeaveStart(1, texts).Ok());
  EXPECT_EQ(e.StartFieldToEnter(2), 1) << "entering Start 3 while Start 2 is unset";
  texts[0] = "24:00";
  // 24:00 is past the last minute of the day, so the focus goes back to Start 1.
  EXPECT_EQ(e.LeaveStart(0, texts).focus, EditorField::Start1);
  EXPECT_EQ(e.LeaveStart(0, texts).message, kInvalidTime);

  // A minute of 60 is refused. The true form sets the period, as the next check shows.
  EXPECT_EQ(e.LeaveTime(false, "12:60").message, kInvalidTime);
  EXPECT_TRUE(e.LeaveTime(true, "02:45").Ok());
  EXPECT_EQ(e.Work().period, (HourMinute{2, 45}));
  // 31 June does not exist. A single-digit month such as "30/6" is accepted.
  EXPECT_EQ(e.LeaveDate(true, "31/06").message, kInvalidStartDate);
  EXPECT_TRUE(e.LeaveDate(false, "30/6").Ok());
  EXPECT_EQ(e.Work().endDay, 30);
  EXPECT_EQ(e.Work().endMonth, 6);
}

TEST(SequenceEditor, UpdateClearsTheMarksOnlyWhenTheHostKeptTheSequences) {
  Loaded l;
  SequenceEditor& e = l.editor;
  // MarkChanged marks the sequence on show, number 5, which is at position 1 of the list.
  e.MarkChanged();  // sequence 5
  std::vector<int> written;
  const auto write = [&](const SequenceBlock& b) {
    written.push_back(b.number);
    return true;
  };
  int steps = 0;
  // The host's list lacks sequence 5: nothing counts as saved.
  EXPECT_EQ(e.Save(write, [] { return std::optional<uint16_t>(1u << 2); }, [&] { ++steps; }),
            SequenceEditor::SaveResult::NotKept);
  EXPECT_EQ(written, (std::vector<int>{5}));
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(e.Changed());
  EXPECT_EQ(e.Sequence(1).Block().modified, 1);
  // A write that fails ends the update.
  EXPECT_EQ(e.Save([](const SequenceBlock&) { return false; }, [] { return std::optional<uint16_t>(); }, nullptr),
            SequenceEditor::SaveResult::WriteFailed);
  EXPECT_EQ(e.Sequence(1).Block().modified, 1);
  written.clear();
  // The mask now holds bits 2 and 5, which is 36. Sequence 5's write is confirmed and every mark
  // is cleared.
  EXPECT_EQ(e.Save(write, [] { return std::optional<uint16_t>((1u << 2) | (1u << 5)); }, nullptr),
            SequenceEditor::SaveResult::Saved);
  EXPECT_EQ(written, (std::vector<int>{5}));
  EXPECT_FALSE(e.Changed());
  EXPECT_EQ(e.Sequence(1).Block().modified, 0);
}

}  // namespace
