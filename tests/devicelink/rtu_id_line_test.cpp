/*
 * Checks the parser of a unit's ID line, which reads "ID:", "IDa:" or "IDb:" followed by
 * comma-separated id, preempt, version, ESN and, for the lettered forms, fitted and in-use masks.
 * ParseRtuIdLine fills an RtuIdLine and returns complete, incomplete, missing or malformed.
 * ApplyRtuIdLine also writes the parsed record into the global ConnectedRtu and the given unit
 * info, so an incomplete line clears what a complete one left.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicelink/dialect.h"
#include "devicelink/unit/rtu_id_line.h"
#include "devicelink/unit/unit_identity.h"

namespace {

using devicelink::ParseRtuIdLine;
using devicelink::RtuIdLine;

// Text before "ID" and the trailing carriage return are ignored; the version field "0134" becomes
// "v1.34". With no masks the layout is one id fitted and in use, mask 1.
TEST(RtuIdLine, PlainRtu) {
  RtuIdLine line;
  ASSERT_EQ(ParseRtuIdLine("junk ID:5,18,0134,733123456\r", line), devicelink::kRtuIdComplete);
  EXPECT_EQ(line.record.rtuId, 5);
  EXPECT_EQ(line.record.preempt, 18);
  EXPECT_EQ(line.versionText, "v1.34");
  EXPECT_EQ(line.record.versionCode, 733);
  // Platform and version code come out as 733, the first three digits of the ESN 733123456.
  EXPECT_EQ(line.platform, 733);
  EXPECT_FALSE(line.rtuX8);
  EXPECT_EQ(line.esnText, "733123456");
  EXPECT_EQ(line.layout.idsInUse, 1);
  EXPECT_EQ(line.layout.idsFitted, 1);
  EXPECT_EQ(line.layout.inUseMask, 1);
}

// The lettered form marks the unit as RtuX8. Though the first mask is 3F, both expected masks are
// 0x0F, whose four bits give four ids fitted and four in use.
TEST(RtuIdLine, RtuX8MasksAndIds) {
  RtuIdLine line;
  ASSERT_EQ(ParseRtuIdLine("IDa:10,0,0210,862000777,3F/0F,00", line), devicelink::kRtuIdComplete);
  EXPECT_EQ(line.versionText, "v2.10");
  EXPECT_TRUE(line.rtuX8);
  EXPECT_EQ(line.platform, 862);
  EXPECT_EQ(line.layout.fittedMask, 0x0F);
  EXPECT_EQ(line.layout.inUseMask, 0x0F);
  EXPECT_EQ(line.layout.idsFitted, 4);
  EXPECT_EQ(line.layout.idsInUse, 4);
  EXPECT_EQ(line.record.fittedMask, 0x0F);
  // Two digits before the point, and a code from the third digit on.
  ASSERT_EQ(ParseRtuIdLine("ID:1,0,1201,733000001", line), devicelink::kRtuIdComplete);
  EXPECT_EQ(line.versionText, "v12.01");
  // A letter after the digits stays in the version text, and the leading zero is dropped.
  ASSERT_EQ(ParseRtuIdLine("IDb:1,0,0311x,862000001,1/1,0", line), devicelink::kRtuIdComplete);
  EXPECT_EQ(line.versionText, "v3.11x");
  EXPECT_TRUE(line.rtuX8);
}

struct Refusal {
  const char* text;
  int result;
};

// Each row pairs a line with the result code expected for it; an ESN of zero or an empty fitted
// mask count as incomplete, not as malformed.
TEST(RtuIdLine, IncompleteAndMalformedLines) {
  const Refusal cases[] = {
      {"ID:5,18,0134", devicelink::kRtuIdIncomplete},             // nothing after the version
      {"ID:5,18,0134,000123", devicelink::kRtuIdIncomplete},      // ESN digits read 0
      {"IDa:5,0,0210,862000001,3F/00,0", devicelink::kRtuIdIncomplete},  // nothing fitted
      {"status St=0", devicelink::kRtuIdMissing},
      {"IDa5,0,0210", devicelink::kRtuIdMalformed},
      {"ID", devicelink::kRtuIdMalformed},
      {"ID:", devicelink::kRtuIdIncomplete},
      {"ID:-", devicelink::kRtuIdIncomplete},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE adds the line to any failure in this iteration.
    SCOPED_TRACE(c.text);
    RtuIdLine line;
    EXPECT_EQ(ParseRtuIdLine(c.text, line), c.result);
  }
}

// The first call leaves four ids in use in ConnectedRtu. The incomplete line then clears both
// masks, the ESN and the variant, while the id 7 and the version it did give are kept.
TEST(RtuIdLine, AnIncompleteLineKeepsNothingOfTheUnitBefore) {
  devicelink::ConnectedUnitInfo unit;
  ASSERT_EQ(devicelink::ApplyRtuIdLine("IDa:10,0,0210,862000777,3F/0F,00", unit), devicelink::kRtuIdComplete);
  EXPECT_EQ(devicelink::ConnectedRtu().layout.inUseMask, 0x0F);
  EXPECT_EQ(unit.unitVariant, devicelink::kVariantRtuX8);
  ASSERT_EQ(devicelink::ApplyRtuIdLine("ID:7,1,0160", unit), devicelink::kRtuIdIncomplete);
  EXPECT_EQ(devicelink::ConnectedRtu().layout.inUseMask, 0);
  EXPECT_EQ(devicelink::ConnectedRtu().layout.fittedMask, 0);
  EXPECT_EQ(devicelink::ConnectedRtu().rtuId, 7);
  EXPECT_EQ(unit.unitVersion, "v1.60");
  EXPECT_EQ(unit.unitEsn, "");
  EXPECT_EQ(unit.unitVariant, 0);
}

// Sixty sevens follow "01"; the expected text keeps only forty of them after "v1.", and the line
// is incomplete because no ESN follows.
TEST(RtuIdLine, ALongVersionFieldIsCutAtFortyCharacters) {
  RtuIdLine line;
  const std::string tail(60, '7');
  EXPECT_EQ(ParseRtuIdLine("ID:1,0,01" + tail, line), devicelink::kRtuIdIncomplete);
  EXPECT_EQ(line.versionText, "v1." + std::string(40, '7'));
}

}  // namespace
