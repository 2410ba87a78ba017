// The rules of Replace ESN: the card comparison with a connected unit's
// card table, the manual-replacement instructions and the name proposal.
#include "ioconfig/editor/commands/esn_replace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ioconfig;

// Tests of the Replace ESN helpers: the note comparing a unit's card slots with its replacement's,
// the model number read from a card entry, the numbered manual-replacement instructions and the
// unit name proposed for the new ESN. Each test runs a table of cases through one helper and
// compares whole strings, or finds fixed passages in them. The two ESNs share their first digits
// and differ only at the end, which the name cases rely on.
const CString kOld = "7421000000000003";
const CString kNew = "7421000000000088";
// Every non-empty comparison note starts with this heading; identical cards give an empty note.
const std::string kHead = "Unit 7421000000000088 is not currently an exact\n replacement for 7421000000000003 !\n\n";

TEST(EsnReplace, CardComparisonNamesEveryDifference) {
  struct Case {
    const char* what;
    CardModels oldCards;
    CardModels newCards;
    std::string note;
  };
  // Slots count from 0, with the radio card in slot 0 and the platform in slot 1. In the radio and
  // platform cases later slots differ too, yet only one line is expected, so a mismatch there is
  // the whole note. A card found in another slot gives two lines: one calling it extra, one naming
  // the slot it belongs in.
  const Case cases[] = {
      {"same cards", {742, 753, 758, 0, 0, 0, 0, 0}, {742, 753, 758, 0, 0, 0, 0, 0}, ""},
      {"radio", {742, 753, 758, 0, 0, 0, 0, 0}, {743, 776, 0, 826, 0, 0, 0, 0},
       kHead + "Incompatible radio cards ! (743 vs 742)\n"},
      {"platform", {742, 753, 758, 0, 0, 0, 0, 0}, {742, 776, 0, 826, 0, 0, 0, 0},
       kHead + "Incompatible platforms ! (776 vs 753)\n"},
      {"missing", {742, 753, 758, 0, 0, 0, 0, 0}, {742, 753, 0, 0, 0, 0, 0, 0},
       kHead + "758 card is missing in slot 2\n"},
      {"extra", {742, 753, 0, 0, 0, 0, 0, 0}, {742, 753, 0, 826, 0, 0, 0, 0},
       kHead + "826 card in slot 3 of unit 7421000000000088 is an extra card\n"},
      {"other model", {742, 753, 758, 0, 0, 0, 0, 0}, {742, 753, 826, 0, 0, 0, 0, 0},
       kHead + "826 card in slot 2 of unit 7421000000000088 should be a 758 card\n"},
      {"moved", {742, 753, 758, 0, 0, 0, 0, 0}, {742, 753, 0, 0, 758, 0, 0, 0},
       kHead + "758 card in slot 4 of unit 7421000000000088 is an extra card\n" +
           "758 card in slot 4 of unit 7421000000000088 should be in slot 2\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CardComparisonNote(c.oldCards, c.newCards, kNew, kOld).str(), c.note) << c.what;
  }
  // The model is the leading number of the entry; an empty entry, or one not starting with digits,
  // gives 0.
  EXPECT_EQ(CardModel("758 00012345678901"), 758);
  EXPECT_EQ(CardModel(""), 0);
  EXPECT_EQ(CardModel("ab1"), 0);
}

TEST(EsnReplace, ManualInstructionsAreNumberedOnWithAndWithoutPlayback) {
  const std::string plain = ManualReplacementText(kNew, "Unit 7421000000000003    Pump", false).str();
  EXPECT_EQ(plain.find("Unit 7421000000000088 is not a direct replacement\n for Unit 7421000000000003    Pump!\n\n"), 0u);
  EXPECT_NE(plain.find("2. Similarly, record any Direct I/O Mapping for the original unit\n3. Delete the original "
                       "Unit 7421000000000003    Pump\n4. Save and Exit the editor\n5. Add the new unit "
                       "7421000000000088 to the system\n   (Click \"Disconnect\" then click \"Connect\"\n    then "
                       "choose \"Add Unit to Activated system.)\n6. Map the replacement unit's I/Os as desired\n7. "
                       "Route the new unit as required"),
            std::string::npos);
  // Without playback the list stops at step 7.
  EXPECT_EQ(plain.find("8."), std::string::npos);
  EXPECT_EQ(plain.find("Playback"), std::string::npos);

  const std::string playback = ManualReplacementText(kNew, "Unit 7421000000000003    Pump", true).str();
  // Playback adds step 3, shifting each later step down by one.
  EXPECT_NE(playback.find("\n3. If necessary, record any Playback Mapping for the original unit\n4. Delete the "
                          "original"),
            std::string::npos);
  EXPECT_NE(playback.find("\n7. Map the replacement unit's I/Os and playback as desired\n8. Route the new unit as "
                          "required"),
            std::string::npos);
  const std::string last = "8. Route the new unit as required";
  EXPECT_EQ(playback.substr(playback.size() - last.size()), last);
}

TEST(EsnReplace, TheNameTakesTheTrailingCharactersItSharesWithTheEsn) {
  struct Case {
    const char* name;
    const char* oldEsn;
    const char* newEsn;
    const char* proposed;
  };
  // Only the trailing characters the name shares with the old ESN are replaced. "Pump 0003" shares
  // four and gets a proposal; "Pump 003" shares three and gets an empty one, as does "RTU1", which
  // shares none.
  const Case cases[] = {
      {"Tank 000003", "7421000000000003", "7421000000000088", "Tank 000088"},
      // The new ESN's character before the shared ones is above "0": one more.
      {"Tank 000003", "7421000000000003", "7421000001234567", "Tank 1234567"},
      {"Pump 0003", "7421000000000003", "7421000000000077", "Pump 0077"},
      {"Pump 003", "7421000000000003", "7421000000000077", ""},
      {"RTU1", "7421000000000003", "7421000000000077", ""},
      {"7421000000000003", "7421000000000003", "7421000000000077", "7421000000000077"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProposedUnitName(c.name, c.oldEsn, c.newEsn).str(), c.proposed) << c.name << " " << c.newEsn;
  }
}

}  // namespace
