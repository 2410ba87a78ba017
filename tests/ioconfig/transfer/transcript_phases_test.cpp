// The phases of the host transcript import, each over a small transcript
// text on the standard user database: the reader's line rules, the host and
// bus, the route table, the unit listing, the cards and the mappings.
#include <gtest/gtest.h>

#include <string>

#include "ioconfig/transfer/transcript/transcript_bus_phase.h"
#include "ioconfig/transfer/transcript/transcript_card_phase.h"
#include "ioconfig/transfer/transcript/transcript_host_phase.h"
#include "ioconfig/transfer/transcript/transcript_listing_phase.h"
#include "ioconfig/transfer/transcript/transcript_map_phase.h"
#include "ioconfig/transfer/transcript/transcript_route_phase.h"
#include "tests/ioconfig/transfer/transcript_rig.h"
#include "tests/support/userdb/standard_user_db.h"

namespace {

using testsupport::PhaseRig;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace sys = testsupport::userdb;

// Lines come back with trailing blanks, tabs and CR removed, and headers match in any case, so
// "show cfg  \t" answers "show cfg" and "SHOW MAP" answers "show map". A section runs to an "ok"
// line in any case or to the end of the text, and EndedByOk tells which of the two stopped it.
TEST(TranscriptReader, WholeTrimmedLinesAndSectionsToOkOrTheEnd) {
  // The tail of an overlong line must not end the section as an "ok" would.
  const std::string overlong = std::string(999, 'a') + "ok";
  ioconfig::TranscriptReader reader;
  reader.SetText("head\r\nshow cfg  \t\r\na1   \n" + overlong + "\nOK\nafter\nSHOW MAP\nlast");
  std::string line;
  ASSERT_TRUE(reader.FindSection("show cfg", false));
  ASSERT_TRUE(reader.NextInSection(line));
  EXPECT_EQ(line, "a1");
  ASSERT_TRUE(reader.NextInSection(line));
  EXPECT_EQ(line, std::string(999, 'a'));
  EXPECT_FALSE(reader.NextInSection(line));
  EXPECT_TRUE(reader.EndedByOk());
  // Once its section has been read, the header lies behind the cursor, and the search does not
  // wrap to the start of the text.
  EXPECT_FALSE(reader.FindSection("show cfg", false));  // only forward until a rewind
  reader.Rewind();
  int skipped = 0;
  // The six lines passed before "SHOW MAP" are counted: head, the cfg header, a1, the long line,
  // OK and after.
  ASSERT_TRUE(reader.FindSection("show map", true, &skipped));
  EXPECT_EQ(skipped, 6);
  ASSERT_TRUE(reader.NextInSection(line));
  // "last" has no "ok" after it, so the section ends with the text and EndedByOk turns false.
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(reader.NextInSection(line));
  EXPECT_FALSE(reader.EndedByOk());
  // Hex digits are taken in either case up to the first non-hex character, here the colon, so
  // "fA:" reads as 250.
  EXPECT_EQ(ioconfig::HexField("fA:", 0), 0xFA);
  // A field that does not start with a hex digit gives -1, not 0.
  EXPECT_EQ(ioconfig::HexField("g1", 0), -1);
  // Asking for a position past the end of a one-character string gives 0.
  EXPECT_EQ(ioconfig::IntAt("x", 5), 0);
}

TEST(TranscriptHostPhase, BusVersionAndHostFromTheHostConfiguration) {
  // Each case runs its text through the host phase alone. Bus, preDef and firmware are what the
  // rows must then hold, and message is the first one the owner received, written as "text /
  // caption".
  const struct {
    const char* text;
    const char* bus;  // "" when the import ends
    int preDef;
    const char* firmware;
    const char* message;
  } cases[] = {
      {"ExportV3\nshow cfg\n769 Tavix Radio Host v3.17 Jan 12\nctrl mbs\nok\n", "MODBUS", 3, "3.17", ""},
      {"ExportV1\nshow cfg\nctrl mbs\nTavix Radio Host\nok\n", "MODBUS", 1, "", ""},
      {"show cfg\nctrl mbs\nTavix Radio Host v.9\nok\n", "MODBUS", 3, "1.86", ""},  // unknown version; ".9" not written
      {"ExportV1\nshow cfg\nctrl elgal\nTavix Radio Host\nok\n", "ELGAL", 0, "", ""},
      {"ExportV3\nshow cfg\nctrl ps\nTavix Radio Host\nok\n", "Parallel Controller", 0, "", ""},
      {"ExportV3\nshow cfg\nctrl zzz\nTavix Radio Host\nok\n", "MODBUS", 3, "", ""},
      {"ExportV3\nshow cfg\nctrl ivc\nTavix Radio Host\nok\nivc show\nmux=on\ncontrol=ivc-64\nok\n", "IVC MUX", 0, "", ""},
      {"ExportV3\nshow cfg\nctrl ivc\nTavix Radio Host\nok\nivc show\ncontrol= ivc-64 \nok\n", "IVC 64", 0, "", ""},
      {"ExportV3\nshow cfg\nctrl ivc\nTavix Radio Host\nok\n", "IVC PRO", 0, "", ""},
      {"ExportV3\nshow cfg\nctrl ivc\nTavix Radio Host\nok\nivc show\ncontrol=x');DROP TABLE TempSystems;--\nok\n", "", 0,
       "", "Unknown bus type: X');DROP TABLE TEMPSYSTEMS;   / Import file problem"},
      {"ExportV3\nshow cfg\n2-Wire Host v1.0\nctrl mbs\nok\n", "", 0, "", "Cannot import 2-Wire systems yet! / Import file problem"},
      {"ExportV3\nshow cfg\nctrl mbs\nok\n", "", 0, "", "Host details are missing! / Import file problem"},
      {"ExportV3\nshow units\nok\n", "", 0, "", "Host details are missing! / Import file problem"},
  };
  // Read from the table: an "ExportV1" first line gives PreDef 1, while "ExportV3" or no export
  // line gives 3 for MODBUS; the other buses expect 0. Firmware comes from the "v3.17" in the host
  // line and falls back to "1.86" for "v.9". "ctrl" picks the bus, and an unknown value falls back
  // to MODBUS. For "ivc", the "ivc show" section decides between IVC MUX, IVC 64 and IVC PRO, with
  // the control value trimmed.
  testsupport::UserDbFixture fx;
  // Ids start at 101 and grow by one per case, so each case writes its own system and a refused
  // case can be checked for leaving no row.
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PhaseRig rig(fx, c.text, ++id);
    rig.state.systemName = "Host " + std::to_string(id);
    ioconfig::TranscriptHostPhase host(rig.context);
    const bool went = host.Run();
    // The phase must succeed exactly when the case names a bus; an empty bus marks a case that
    // ends the import.
    EXPECT_EQ(went, *c.bus != '\0');
    // Only the first message counts, and a case expecting "" requires that none was shown.
    EXPECT_EQ(rig.owner.messages.empty() ? "" : rig.owner.messages.front(), c.message);
    if (!went) {
      // A refused host must leave no TempSystems row behind, whichever check refused it.
      EXPECT_EQ(QueryInt(fx.User(), "SELECT COUNT(*) FROM TempSystems WHERE SystemID = " + std::to_string(id)), 0);
      continue;
    }
    const std::string sid = std::to_string(id);
    // SystemTypeID is 1 for every accepted case, and the name set on the state before Run is the
    // one written.
    EXPECT_EQ(QueryText(fx.User(), "SELECT BusType || '|' || SystemTypeID || '|' || SystemName FROM TempSystems "
                                   "WHERE SystemID = " + sid),
              std::string(c.bus) + "|1|Host " + sid);
    EXPECT_EQ(QueryInt(fx.User(), "SELECT PreDef FROM TempHost WHERE SystemID = " + sid), c.preDef);
    // '?' marks NULL here, so the cases expecting "" show the host unit's FirmwareVersion is an
    // empty string rather than NULL.
    EXPECT_EQ(QueryText(fx.User(), "SELECT IFNULL(FirmwareVersion, '?') FROM TempBaseUnit WHERE IsHost = 1 AND "
                                   "SystemID = " + sid),
              c.firmware);
    // The rig's statement log must hold no failure for any accepted case.
    EXPECT_FALSE(rig.sql.Failed());
  }
  // The case whose control value carries SQL statements is refused with an upper-cased message,
  // and the TempSystems table must still be there afterwards.
  EXPECT_TRUE(testsupport::TableExists(fx.User(), "TempSystems"));
}

TEST(TranscriptHostPhase, TheExportTimeIsLocalTimeTurnedIntoUtcByTheZoneRules) {
  // TZ is saved and restored around the test, with tzset called each time so the C library rereads
  // it. EXPECT_EQ does not return on failure, so the restore is always reached.
  const char* old = std::getenv("TZ");
  const std::string saved = old == nullptr ? "" : old;
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // "23-4-15" is read as 15 April 2023, which falls inside summer time under this rule, so two
  // hours are taken off: 10:15:30 local becomes 08:15:30 UTC.
  EXPECT_EQ(ioconfig::TranscriptHostPhase::ExportTimeUtc("23-4-15", "10:15:30"), "2023-04-15 08:15:30");
  // The compact forms without separators are read the same way. 15 January falls in winter time,
  // one hour off, giving 09:15:30.
  EXPECT_EQ(ioconfig::TranscriptHostPhase::ExportTimeUtc("230115", "101530"), "2023-01-15 09:15:30");
  // Without a date no time is produced, and an empty string comes back.
  EXPECT_EQ(ioconfig::TranscriptHostPhase::ExportTimeUtc("", "10:15:30"), "");
  if (old == nullptr) unsetenv("TZ"); else setenv("TZ", saved.c_str(), 1);
  tzset();
}

TEST(TranscriptBusPhase, ElgalCardsErrorReportAndParallelPlayback) {
  testsupport::UserDbFixture fx;
  {
    // As the expected rows show, card numbers are stored one higher as slots, so cards 0 and 2
    // land in slots 1 and 3. "nonsense" gets no row, and the types are written as "Digital24" and
    // "Analog" whatever their case in the text.
    PhaseRig rig(fx, "elgal card list\ncard 0 digital24\ncard 1 nonsense\ncard 2 ANALOG\nok\n", 50);
    rig.state.busType = "ELGAL";
    ioconfig::TranscriptBusPhase(rig.context).ReadBusSection();
    EXPECT_EQ(QueryRows(fx.User(), "SELECT Slot, CardType FROM TempELGALCards WHERE SystemID = 50 ORDER BY Slot"),
              (std::vector<std::string>{"1|Digital24", "3|Analog"}));
    // The card list ended with "ok", so the ELGAL point list is flagged as still to be read.
    EXPECT_TRUE(rig.state.elgalListDue);
  }
  {
    // Cut off by the end of the file: cards, but no point list.
    PhaseRig rig(fx, "elgal card list\ncard 0 digital\n", 51);
    rig.state.busType = "ELGAL";
    ioconfig::TranscriptBusPhase(rig.context).ReadBusSection();
    // The card before the end of the file is still stored, but without an "ok" the list is not
    // marked as due.
    EXPECT_EQ(QueryInt(fx.User(), "SELECT COUNT(*) FROM TempELGALCards WHERE SystemID = 51"), 1);
    EXPECT_FALSE(rig.state.elgalListDue);
  }
  {
    // No bus type is set on this state. The expected error report address is 40100, the value in
    // the "mbs show" section, and "Cards 788" in the parallel card section turns playback on.
    PhaseRig rig(fx, "show esn mbs show\nerror_report=1\nok\nmbs show\nerror_report=40100\nok\nSHOW PS CARDS\nCards 788\nok\n",
                 52);
    ioconfig::TranscriptBusPhase bus(rig.context);
    bus.ReadBusSection();
    bus.ReadParallelCards();
    EXPECT_EQ(rig.state.errorReportAddress, 40100);
    EXPECT_TRUE(rig.state.playback);
  }
  {
    // Under IVC MUX the expected address is 7, the later error_report value, not the 5 on the mux
    // line. "Cards 787" leaves playback off.
    PhaseRig rig(fx, "ivc show\nmux=on error_report=5\nerror_report=7\nok\nshow ps cards\nCards 787\nok\n", 53);
    rig.state.busType = "IVC MUX";
    ioconfig::TranscriptBusPhase bus(rig.context);
    bus.ReadBusSection();
    bus.ReadParallelCards();
    EXPECT_EQ(rig.state.errorReportAddress, 7);
    EXPECT_FALSE(rig.state.playback);
  }
}

// The route phase's units, as "ESN|RID|parent's ESN|group|IsBase|CreatedBy|FirmwareName".
std::vector<std::string> RouteUnits(sqlite3* db, int systemId) {
  // The parent column falls back to the raw ParentID when no unit row matches, so "0" is a
  // ParentID of 0 and "~" shows a NULL ParentID, as on the base.
  return QueryRows(db, "SELECT u.ESN, u.RID, IFNULL(p.ESN, u.ParentID), IFNULL(u.RouteGroupNum, '-'), u.IsBase, "
                       "u.CreatedBy, u.FirmwareName FROM TempBaseUnit u LEFT JOIN TempBaseUnit p ON p.UnitID = "
                       "u.ParentID WHERE u.SystemID = " + std::to_string(systemId) + " ORDER BY u.ESN");
}

TEST(TranscriptRoutePhase, UnitsParentsTablesAndCycle) {
  testsupport::UserDbFixture fx;
  // Each "Net" line makes a unit: the number after Net becomes the RID, the 764 ESN becomes the
  // base with RID -1, and the 753 ESNs become remotes, all with CreatedBy 4. Each dump line gives
  // eight route slots starting at its hex address, and also sets the groupParents entry of its
  // block of eight slots, as entries 0, 1, 2 and 31 show.
  const std::string text =
      "check route\n"
      "Net   2     002 ESN=7530000000000002\n"
      "Net   1     001 ESN=7640000000000001\n"
      "Net   3     003 ESN=7530000000000003\n"
      "Net   4     004 ESN=7530000000000004\n"
      "Net   5     005 ESN=7530000000000005\n"
      "Route unit   003 via 002 hops 2\n"
      "Route unit   004 via base hops 1\n"
      "Route unit   005 via 004\n"
      "00: 01 02 03 FF FF FF FF FF < 00 00\n"
      "08: 04 05 FF FF FF FF FF FF < 05 01\n"
      "10: 06 FF FF FF FF FF FF FF < 01 00\n"
      "FA: 09 0A 0B 0C 0D 0E 0F 10 < 05 01\n"
      "ok\n"
      "has cycle: x = 16\n";
  PhaseRig rig(fx, text, 60);
  ioconfig::TranscriptRoutePhase route(rig.context);
  // CreateUnits and the dump must come before FixParents, which relinks units through the route
  // slots the dump filled.
  route.CreateUnits();
  // The "has cycle: x = 16" line after the ok gives Cycle 16 with Optimisation 1.
  route.RecordCycle();
  // Before the fix-ups: the remote listed ahead of the base has no parent
  // yet, the via lines have linked 3 to 2, "via base" and a via without a
  // following blank leave theirs.
  EXPECT_EQ(RouteUnits(fx.User(), 60),
            (std::vector<std::string>{"7530000000000002|2|0|-|0|4|TavixRemote",
                                      "7530000000000003|3|7530000000000002|-|0|4|TavixRemote",
                                      "7530000000000004|4|7640000000000001|-|0|4|TavixRemote",
                                      "7530000000000005|5|7640000000000001|-|0|4|TavixRemote",
                                      "7640000000000001|-1|~|-|1|4|TavixBase"}));
  EXPECT_EQ(rig.state.groupParents[0], 0xFE);
  EXPECT_EQ(rig.state.groupParents[1], 0x01);
  EXPECT_EQ(rig.state.groupParents[2], 0xFF);
  // A dump line near the end of the table keeps to its 256 slots.
  EXPECT_EQ(rig.state.routeSlots[250], 0x09);
  // Address 0xFA is slot 250, so 09 to 0E fill slots 250 to 255 and the last two values, 0F and
  // 10, are dropped.
  EXPECT_EQ(rig.state.routeSlots[255], 0x0E);
  // Line FA sets group 31, the block that holds slots 248 to 255.
  EXPECT_EQ(rig.state.groupParents[31], 0x01);
  EXPECT_EQ(QueryText(fx.User(), "SELECT Cycle || '|' || Optimisation FROM TempRouteCycles WHERE SystemID = 60"),
            "16|1");
  // Group 1 covers slots 8 to 15. routeSlots[8] and [9] hold RIDs 4 and 5, and slot 1 holds RID 2,
  // so units 4 and 5 lose the base parent the via lines left them, while unit 3 keeps its via
  // parent.
  route.FixParents();
  // Slots 8 and 9 (RIDs 4, 5) hang off the unit in slot 1 (RID 2); the
  // remote without a parent hangs off the base.
  EXPECT_EQ(RouteUnits(fx.User(), 60),
            (std::vector<std::string>{"7530000000000002|2|7640000000000001|-|0|4|TavixRemote",
                                      "7530000000000003|3|7530000000000002|-|0|4|TavixRemote",
                                      "7530000000000004|4|7530000000000002|-|0|4|TavixRemote",
                                      "7530000000000005|5|7530000000000002|-|0|4|TavixRemote",
                                      "7640000000000001|-1|~|-|1|4|TavixBase"}));
  // The whole route phase must have run without a failed statement.
  EXPECT_FALSE(rig.sql.Failed());

  // A V1 transcript with no cycle line is expected to record Cycle 8 with Optimisation 0.
  PhaseRig v1(fx, "ExportV1\n", 61);
  v1.state.version = ioconfig::TranscriptVersion::kV1;
  ioconfig::TranscriptRoutePhase(v1.context).RecordCycle();
  EXPECT_EQ(QueryText(fx.User(), "SELECT Cycle || '|' || Optimisation FROM TempRouteCycles WHERE SystemID = 61"), "8|0");
}

// In these cases the firmware field's leading digits pick the kind. "32.75" and "22.75" give the
// 848 two-by-two remotes, "132.75" and "12.75" the totaliser remote, "2.75" the plain remote, and
// "3.34" a DCP, or the base for a base unit. The version keeps one digit before the point, so
// "132.75" gives "2.75". "?" yields "Unknown" with no platform.
TEST(TranscriptListingPhase, KindOfAListedUnit) {
  const struct {
    bool base;
    const char* field;
    const char* platform;
    const char* name;
    const char* version;
    int script;
    int saf;
  } cases[] = {
      {false, "32.75", "848", "TavixRemote2x2Tot", "2.75", 0, 0},
      {false, "22.75", "848", "TavixRemote2x2", "2.75", 0, 0},
      {false, "132.75", "753", "TavixRemoteTot", "2.75", 0, 1},
      {false, "12.75", "753", "TavixRemoteTot", "2.75", 0, 1},
      {false, "2.75", "753", "TavixRemote", "2.75", 0, 1},
      {false, "3.34", "776", "TavixDCP", "3.34", 1, 0},
      {true, "3.34", "764", "TavixBase", "3.34", 0, 0},
      {false, "?", "", "Unknown", "?", 0, 0},
  };
  // The five values are joined into one string so a mismatch shows them all at once, with the
  // field text streamed after.
  for (const auto& c : cases) {
    const ioconfig::ListedUnitKind kind = ioconfig::ListedKindOf(c.base, c.field);
    EXPECT_EQ(kind.platform + "|" + kind.firmwareName + "|" + kind.firmwareVersion + "|" +
                  std::to_string(kind.scriptSupport) + std::to_string(kind.canBeSaf),
              std::string(c.platform) + "|" + c.name + "|" + c.version + "|" + std::to_string(c.script) +
                  std::to_string(c.saf))
        << c.field;
  }
}

TEST(TranscriptListingPhase, ListedUnitsAreMadeOrUpdatedAndTakeTheirParentsFromV3) {
  testsupport::UserDbFixture fx;
  // Giving UnitID 2 this ESN makes one listed line name a unit that already exists.
  fx.Exec("UPDATE TempBaseUnit SET ESN = '7420000000000002' WHERE UnitID = 2");
  const std::string text =
      "show units\n"
      "Net   1 Unit 001= Radio Base Gtwy (7640000000000001:01) FW=1.20 state=10\n"
      "Net   1 Unit 001= Radio Base Gtwy (7640000000000009:01) FW=1.21 state=200\n"
      "Net   1 Unit 001= Radio Base Gtwy (7640000000000008:01) FW=1.22 state=5\n"
      "Net   2 Unit 002= Radio Data Acqn (7530000000000002:1A) FW=32.75 via 003\n"
      "Net   3 Unit 003= Radio Data Acqn (7530000000000003:1B) FW=2.75\n"
      "Net   4 Unit 004= Radio Data Acqn (7530000000000004:1B) state=1\n"
      "Net   5 Unit 005= Radio Data Acqn (7420000000000002:1B) state=1\n"
      "short line Unit\n"
      "ok\n";
  // V1 runs on kModbusDefault and V3 on kModbusV1. The "id == 1" choice below takes kModbusDefault
  // to be system 1.
  for (const auto version : {ioconfig::TranscriptVersion::kV1, ioconfig::TranscriptVersion::kV3}) {
    const int id = version == ioconfig::TranscriptVersion::kV1 ? sys::kModbusDefault : sys::kModbusV1;
    // The V3 system gets the same ESN on its UnitID 4, so both runs meet one existing remote.
    if (id == sys::kModbusV1) fx.Exec("UPDATE TempBaseUnit SET ESN = '7420000000000002' WHERE UnitID = 4");
    PhaseRig rig(fx, text, id);
    rig.state.version = version;
    // In the expected rows, all three base lines become TavixBase units with their own FW values.
    // Unit 004 has no FW field and is not made, while the existing 742 remote without one becomes
    // "Unknown" at "?". "via 003" links unit 002 to 003 only under V3. New units get CreatedBy 8
    // and cards in slots 0 and 1, slot 1 taking 848 for the two-by-two totaliser.
    ASSERT_TRUE(ioconfig::TranscriptListingPhase(rig.context).Run());
    const std::string sid = std::to_string(id);
    EXPECT_EQ(QueryRows(fx.User(), "SELECT u.ESN, IFNULL(u.RID, '-'), IFNULL(p.ESN, u.ParentID), u.UnitType, "
                                   "u.FirmwareName, u.FirmwareVersion, u.CanBeSAF, u.CreatedBy, (SELECT "
                                   "group_concat(CardNumber || ':' || CardType, ',') FROM TempCards c WHERE c.UnitID "
                                   "= u.UnitID) FROM TempBaseUnit u LEFT JOIN TempBaseUnit p ON p.UnitID = u.ParentID "
                                   "WHERE u.SystemID = " + sid + " AND u.IsHost = 0 ORDER BY u.ESN"),
              (std::vector<std::string>{
                  // The existing remote: no firmware field, so "Unknown" and "?".
                  "7420000000000002|-|~|742|Unknown|?|0|8|1:753",
                  id == 1 ? "7530000000000002|2|0|753|TavixRemote2x2Tot|2.75|0|8|0:753,1:848"
                          : "7530000000000002|2|7530000000000003|753|TavixRemote2x2Tot|2.75|0|8|0:753,1:848",
                  "7530000000000003|3|0|753|TavixRemote|2.75|1|8|0:753,1:753",
                  "7640000000000001|-|0|764|TavixBase|1.20|0|8|0:764,1:764",
                  "7640000000000008|-|0|764|TavixBase|1.22|0|8|0:764,1:764",
                  "7640000000000009|-|0|764|TavixBase|1.21|0|8|0:764,1:764"}))
        << sid;
    // The base line of state 128 or more is the last that may say which unit is the base.
    EXPECT_EQ(QueryText(fx.User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(rig.state.seenBaseUnit)),
              "7640000000000009");
    // The newly made plain remote also gets I/O rows.
    EXPECT_GT(QueryInt(fx.User(), "SELECT COUNT(*) FROM TempIOs i JOIN TempBaseUnit u ON u.UnitID = i.UnitID WHERE "
                                  "u.ESN = '7530000000000003' AND u.SystemID = " + sid),
              0);
    // Neither run may leave a failed statement in the rig's log.
    EXPECT_FALSE(rig.sql.Failed());
  }
}

TEST(TranscriptCardPhase, CaptureAndCardListsMakeUnitsAndAcceptedCards) {
  testsupport::UserDbFixture fx;
  fx.Exec("UPDATE TempBaseUnit SET ESN = '7420000000000002' WHERE UnitID = 2");
  // The DCP gets an ESN that appears in the show cards list, a 776 card in slot 1 and a 758 card
  // in slot 3, so the phase meets cards that already exist.
  const int dcp = fx.AddRemoteUnit(sys::kModbusDefault, "Dcp");
  fx.Exec("UPDATE TempBaseUnit SET ESN = '7760000000000040', UnitType = '776' WHERE UnitID = " + std::to_string(dcp));
  fx.Exec("UPDATE TempCards SET CardType = '776', Version = '0' WHERE CardNumber = 1 AND UnitID = " +
          std::to_string(dcp));
  fx.AddCard(dcp, 3, "758", "2");
  const std::string text =
      "show capture\n"
      "Unit 7530000000000031   753   753\n"
      "Unit 7330000000000032   733   733   758\n"
      "ok\n"
      "show cards\n"
      "Net   2 Unit 033 (ESN=7760000000000033) Cards 776|776|782|   |???|   \n"
      "Net   2 Unit 034 (ESN=7760000000000034) Cards 776|776|758|815\n"
      "Net   2 Unit 035 (ESN=7760000000000035) Cards 776|776|758\n"
      "Net   2 Unit 036 (ESN=7760000000000036) Cards 776|???|782\n"
      "Net   2 Unit 037 (ESN=7530000000000037) Cards 753|753|782\n"
      "Net   2 Unit 040 (ESN=7760000000000040) Cards 776|776|   |782\n"
      "Net   2 Unit 041 (ESN=7420000000000002) Cards 733|733|758\n"
      "ok\n";
  PhaseRig rig(fx, text, sys::kModbusDefault);
  // RID 34 sits in route slot 9, the only slot filled, and unit 034 is the only one expected with
  // a RouteGroupNum, 2.
  rig.state.routeSlots[9] = 34;
  ioconfig::TranscriptCardPhase(rig.context).Run();
  EXPECT_EQ(QueryRows(fx.User(), "SELECT u.ESN, u.RID, IFNULL(u.RouteGroupNum, '-'), u.UnitType, u.FirmwareName, "
                                 "u.CanBeSAF, u.ScriptSupport, u.CreatedBy, (SELECT group_concat(CardNumber || ':' || "
                                 "CardType || ':' || Description || ':' || Version, ',') FROM (SELECT * FROM TempCards "
                                 "c WHERE c.UnitID = u.UnitID ORDER BY CardNumber)) FROM TempBaseUnit u WHERE "
                                 "u.SystemID = 1 AND u.IsHost = 0 ORDER BY u.ESN"),
            (std::vector<std::string>{
                // Model 733 only marks the unit that exists.
                "7420000000000002|~|-|742|TavixRemote|1|0|16|1:753:Radio remote with IO:2",
                "7530000000000031|-1|-|753|TavixRemote|1|0|2|0:753:Unit 00031:0,1:753:Radio remote with IO:3",
                "7530000000000037|37|-|753|TavixRemote|1|0|16|0:753:Unit 00037:0,1:753:Radio remote with IO:3",
                "7760000000000033|33|-|776|TavixDCP|0|1|16|0:776:Unit 00033:0,1:776:Radio data acquisition:0,"
                "2:782:Card782:0",
                "7760000000000034|34|2|776|TavixDCP|0|1|16|0:776:Unit 00034:0,1:776:Radio data acquisition:0,"
                "2:758:Card758:1,3:815:Card815:0",
                "7760000000000035|35|-|776|TavixDCP|0|1|16|0:776:Unit 00035:0,1:776:Radio data acquisition:0,"
                "2:758:Card758:2",
                // A card already in slot 3 keeps its type; the missing base card is added.
                "7760000000000040|~|-|776|TavixRemote|0|1|16|0:776:Unit 00040:0,1:776:Radio remote with IO:0,3:758::2"}));
  // The whole card phase must have run without a failed statement.
  EXPECT_FALSE(rig.sql.Failed());
}

// The map rows of a parameter as "Access|ADDR" plus the bus's own columns.
TEST(TranscriptMapPhase, AddressesByBus) {
  testsupport::UserDbFixture fx{testsupport::UserDbFixture::WithAddressLists{}};
  struct Bus {
    int system;
    int unit;
    const char* busType;
  };
  const Bus mux{sys::kIvcMux, 8, "IVC MUX"};
  const Bus elgal{sys::kElgal, 14, "ELGAL"};
  const Bus parallel{sys::kParallel, 16, "Parallel Controller"};
  // Each mapped unit gets a 16-digit ESN made of "753", zeros to pad, then the UnitID. Unit 8, for
  // example, becomes 7530000000000008, which is the ESN the map lines name.
  for (const Bus& b : {mux, elgal, parallel}) {
    const std::string number = std::to_string(b.unit);
    fx.Exec("UPDATE TempBaseUnit SET ESN = '753" + std::string(13 - number.size(), '0') + number + "' WHERE UnitID = " +
            number);
  }
  // Each run wraps its lines in a SHOW MAP section and returns whether the phase turned playback
  // on.
  const auto run = [&](const Bus& b, const std::string& lines) {
    PhaseRig rig(fx, "SHOW MAP\n" + lines + "ok\n", b.system);
    rig.state.busType = b.busType;
    ioconfig::TranscriptMapPhase(rig.context).Run();
    EXPECT_FALSE(rig.sql.Failed());
    return rig.state.playback;
  };
  // IVC input 260 becomes a single read row on channel 2 at address 16404, and playback stays off.
  EXPECT_FALSE(run(mux, "I/O  7530000000000008 card1/1 -> IVC Input 260\n"));
  EXPECT_EQ(QueryRows(fx.User(), "SELECT m.Access, m.Channel, m.ADDR FROM TempIVC_MUXMap m JOIN IOParams_View v ON "
                                 "v.IOParamID = m.IOParamID WHERE v.UnitID = 8"),
            (std::vector<std::string>{"R|2|16404"}));
  // Type DI, class 7, slot field 2, point 5; then class 3, point 9; then
  // address 0 and 65537, which name no point type.
  run(elgal, "I/O  7530000000000014 card1/1 -> Elgal Input 14854\n"
             "I/O  7530000000000014 card1/2 -> Elgal Input 6666\n"
             "I/O  7530000000000014 card1/3 -> Elgal Output 0\n"
             "I/O  7530000000000014 card1/3 -> Elgal Output 65537\n");
  // Only the first two lines leave rows, both on CardID 3 as DI: unit 1 at address 6 and unit 3 at
  // address 2. The outputs at 0 and 65537 write nothing.
  EXPECT_EQ(QueryRows(fx.User(), "SELECT v.IONumber, m.Access, m.CardID, m.IOType, m.Unit, m.ADDR FROM TempELGALMap m "
                                 "JOIN IOParams_View v ON v.IOParamID = m.IOParamID WHERE v.UnitID = 14 ORDER BY "
                                 "v.IONumber"),
            (std::vector<std::string>{"1|R|3|DI|1|6", "2|R|3|DI|3|2"}));
  // "playback 7" turns playback on. Input 1 maps value to 12561 and count to 50001, and output 1
  // maps actual and desired both to 10001. The "card;/3" line adds no row.
  EXPECT_TRUE(run(parallel, "I/O  7530000000000016 card1/1 -> Parallel Input 1   playback 7\n"
                            "I/O  7530000000000016 card1/3 -> Parallel Output 1\n"
                            "I/O  7530000000000016 card;/3 -> Parallel Output 2\n"));
  EXPECT_EQ(QueryRows(fx.User(), "SELECT v.IONumber, v.Paramname, m.Access, m.ADDR FROM TempParallel_ControllerMap m "
                                 "JOIN IOParams_View v ON v.IOParamID = m.IOParamID WHERE v.UnitID = 16 ORDER BY "
                                 "v.IONumber, v.Paramname"),
            (std::vector<std::string>{"1|count|R|50001", "1|value|R|12561", "3|actual|R|10001", "3|desired|R|10001"}));
  // The playback address from the input line is stored against that input's I/O.
  EXPECT_EQ(QueryRows(fx.User(), "SELECT p.Addr FROM TempPlayback p JOIN TempIOs i ON i.IOID = p.IOID WHERE i.UnitID = 16"),
            (std::vector<std::string>{"7"}));
  // The playback found while mapping is also recorded on the system row.
  EXPECT_EQ(QueryInt(fx.User(), "SELECT Playback FROM TempSystems WHERE SystemID = 8"), 1);
  // A unit that received mappings is marked with the kByMapping bit in CreatedBy.
  EXPECT_EQ(QueryInt(fx.User(), "SELECT CreatedBy FROM TempBaseUnit WHERE UnitID = 16") & ioconfig::kByMapping, 1);
}

}  // namespace
