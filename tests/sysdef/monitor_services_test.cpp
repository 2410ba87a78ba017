// What the data-collection monitor asks of a loaded model: single parameter
// values in a unit's value image, and the base's route table against the
// loaded route.
#include "tests/sysdef/capture_fixture.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "devicelink/shared/problem_table.h"
#include "sysdef/catalogue/card_catalogue.h"

namespace sysdeftest {
namespace {

// One parameter's place (card slot, I/O on that card, parameter index) together with its entry and
// name, so both the place-based and the name-based calls can be aimed at it.
struct FoundParameter {
  int slot;
  int io;
  int index;
  const sysdef::IoEntry* entry;
  std::string name;
};

// The record's first parameter whose data type takes `size` bytes (-1: a
// bit).
std::optional<FoundParameter> FindParameter(const sysdef::UnitRecord& record, int size) {
  // Slots are walked in order, then each card's I/Os starting at firstIo in the record's entries,
  // then each entry's parameters checked against its I/O type's definitions; the first size match
  // wins.
  for (int slot = 0; slot < sysdef::kCardSlots; ++slot) {
    const sysdef::CardSlot& card = record.cards[static_cast<std::size_t>(slot)];
    for (int io = 0; io < card.ioCount; ++io) {
      const sysdef::IoEntry& entry = record.ioEntries.at(card.firstIo + static_cast<std::size_t>(io));
      const auto& defs = sysdef::IoType(entry.ioType).parameters;
      for (int k = 0; k < entry.parameterCount; ++k)
        if (sysdef::DataTypeSize(defs[static_cast<std::size_t>(k)].descriptor & sysdef::kDataTypeMask) == size)
          return FoundParameter{slot, io, k, &entry, defs[static_cast<std::size_t>(k)].name};
    }
  }
  // When no parameter has the size, nullopt is returned and the caller's has_value assertion stops
  // the test.
  return std::nullopt;
}

TEST(ParameterAccess, ValuesByPlaceAndByName) {
  Load load;
  CompileFixtureSystem(load);
  sysdef::SystemCompiler& m = load.model;
  sysdef::UnitRecord& unit = m.units.at(1);
  ASSERT_EQ(unit.name, "Pump North");

  const auto two = FindParameter(unit, 2);
  ASSERT_TRUE(two.has_value());
  // Only the low two bytes of 0x12345 fit, stored low byte first, so the value reads back as
  // 0x2345; the returned pointer is the same address LocateParam gives.
  uint8_t* at = m.SetParamValue(&unit, two->slot, two->io, two->index, 0x12345);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at, m.LocateParam(&unit, two->slot, two->io, two->index));
  EXPECT_EQ(at[0], 0x45);
  EXPECT_EQ(at[1], 0x23);
  EXPECT_EQ(m.GetParamByName(&unit, two->entry, two->name), 0x2345u);
  ASSERT_NE(m.locatedParameter, nullptr);
  EXPECT_GE(at, unit.valueImage.data());
  EXPECT_LE(at + 2, unit.valueImage.data() + unit.valueImageSize);

  const auto four = FindParameter(unit, 4);
  ASSERT_TRUE(four.has_value());
  uint8_t* value = m.LocateParam(&unit, four->slot, four->io, four->index);
  ASSERT_NE(value, nullptr);
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04};
  std::copy(bytes, bytes + 4, value);
  // The bytes 01 02 03 04 read back as 0x04030201, so values are little-endian; the name-based
  // write then stores 0xA1B2C3D4 with D4 first.
  EXPECT_EQ(m.GetParamByName(&unit, four->entry, four->name), 0x04030201u);
  EXPECT_TRUE(m.SetParamByName(&unit, four->entry, four->name, 0xA1B2C3D4));
  EXPECT_EQ(value[0], 0xD4);
  EXPECT_EQ(value[3], 0xA1);

  // A bit of Pump West: set for any value but 0, cleared for 0; its
  // neighbours stay.
  sysdef::UnitRecord& west = m.units.at(2);
  const auto bit = FindParameter(west, -1);
  ASSERT_TRUE(bit.has_value());
  uint8_t* holder = m.SetParamValue(&west, bit->slot, bit->io, bit->index, 7);
  ASSERT_NE(holder, nullptr);
  const uint8_t withBit = *holder;
  EXPECT_EQ(m.GetParamByName(&west, bit->entry, bit->name), 1u);
  m.SetParamValue(&west, bit->slot, bit->io, bit->index, 0);
  EXPECT_EQ(m.GetParamByName(&west, bit->entry, bit->name), 0u);
  EXPECT_EQ(std::popcount(static_cast<unsigned>(withBit ^ *holder)), 1) << "one bit changed";

  // Nothing outside the record is touched.
  const std::vector<uint8_t> image = unit.valueImage;
  EXPECT_EQ(m.LocateParam(nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(m.SetParamValue(&unit, 6, 0, 0, 1), nullptr) << "slot";
  EXPECT_EQ(m.SetParamValue(&unit, -1, 0, 0, 1), nullptr);
  // ioCount and parameterCount are each one past the last valid index, so these calls are refused.
  EXPECT_EQ(m.SetParamValue(&unit, two->slot, unit.cards[static_cast<std::size_t>(two->slot)].ioCount, 0, 1), nullptr)
      << "I/O";
  EXPECT_EQ(m.SetParamValue(&unit, two->slot, two->io, two->entry->parameterCount, 1), nullptr) << "index";
  EXPECT_FALSE(m.SetParamByName(nullptr, two->entry, two->name, 1));
  EXPECT_FALSE(m.SetParamByName(&unit, nullptr, two->name, 1));
  EXPECT_FALSE(m.SetParamByName(&unit, two->entry, "no such parameter", 1));
  EXPECT_FALSE(m.SetParamByName(&unit, two->entry, "", 1));
  // 0xFFFFFFFF is the read's failure value for an unknown name or a null entry.
  EXPECT_EQ(m.GetParamByName(&unit, two->entry, "no such parameter"), 0xFFFFFFFFu);
  EXPECT_EQ(m.GetParamByName(&unit, nullptr, two->name), 0xFFFFFFFFu);
  EXPECT_EQ(unit.valueImage, image);
}

TEST(RouteComparison, TheBasesTablesAgainstTheLoadedRoute) {
  devicelink::ProblemClearAll();
  sysdef::SystemCompiler m;
  sysdef::RouteTable& route = m.route;
  // The loaded route has two entries and a cycle of 8, with group 0 owned by the base and group
  // mask 1; the "all equal" case shows that 0xFF in the base's group table matches that owner.
  route.entryCount = 2;
  route.cycle = 8;
  route.slots[0] = 1;
  route.slots[1] = 2;
  route.groups[0] = sysdef::kGroupOwnedByBase;
  route.wakeupMask[0] = 0x3F;
  route.groupMask = 1;

  struct Case {
    const char* what;
    int slot, group, wakeup;
    uint32_t groupMask;
    int cycle;
    int result;
  };
  // Each difference adds its own bit to the result: cycle 1, slots 2, groups 4, group mask 8,
  // wakeup 16; once slots or groups differ, the later tables are not compared, but the cycle still
  // is.
  const Case cases[] = {
      {"all equal", 2, 0xFF, 0x3F, 1, 8, 0},
      {"another cycle", 2, 0xFF, 0x3F, 1, 16, 1},
      {"slots, nothing more compared", 9, 0x01, 0x00, 0, 8, 2},
      {"slots and cycle", 9, 0xFF, 0x3F, 1, 4, 3},
      {"groups", 2, 0x01, 0x00, 0, 8, 4},
      {"group mask", 2, 0xFF, 0x3F, 3, 8, 8},
      {"group mask and cycle", 2, 0xFF, 0x3F, 3, 9, 9},
      {"wakeup and group mask", 2, 0xFF, 0x7F, 0, 8, 24},
  };
  for (const Case& c : cases) {
    // Each case starts from copies of the loaded tables and changes only slot 1, group 0 and the
    // first wakeup byte.
    std::array<uint8_t, sysdef::kRouteSlots> slots = route.slots;
    std::array<uint8_t, sysdef::kRouteGroups> groups = route.groups;
    std::array<uint8_t, sysdef::kRouteSlots / 8> wakeup = route.wakeupMask;
    slots[1] = static_cast<uint8_t>(c.slot);
    groups[0] = static_cast<uint8_t>(c.group);
    wakeup[0] = static_cast<uint8_t>(c.wakeup);
    EXPECT_EQ(m.CompareWithHost(slots, groups, wakeup, c.groupMask, c.cycle), c.result) << c.what;
    // A non-zero result sets problem 1,1 and a match clears it, so each case sees only its own
    // result.
    EXPECT_EQ(devicelink::ProblemTest(1, 1), c.result != 0 ? 1 : 0) << c.what << ": needs to be updated";
  }

  // Never programmed: nothing compared.
  devicelink::ProblemSet(1, 0, 1);
  // While problem 1,0 is set, nothing is compared and the result is -1.
  EXPECT_EQ(m.CompareWithHost(route.slots, route.groups, route.wakeupMask, 0, 8), -1);
  devicelink::ProblemSet(1, 0, 0);
  // No route in the system: nothing to update.
  devicelink::ProblemSet(1, 1, 1);
  route.entryCount = 0;
  // With no route entries the result is 0 even for empty tables, and problem 1,1 is cleared.
  EXPECT_EQ(m.CompareWithHost({}, {}, {}, 5, 1), 0);
  EXPECT_EQ(devicelink::ProblemTest(1, 1), 0);
  devicelink::ProblemClearAll();
}

}  // namespace
}  // namespace sysdeftest
