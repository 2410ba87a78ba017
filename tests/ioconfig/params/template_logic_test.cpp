// The template rules without windows: kind labels and tables, the list
// statements, delete and rename, the import's plan and copy, the viewer's
// value texts and the IO Configuration dialog's template writes, over a real
// working copy and the built catalogue.
#include <gtest/gtest.h>

#include "ioconfig/params/templates/template_edits.h"
#include "ioconfig/params/templates/template_kinds.h"
#include "ioconfig/params/templates/template_lists.h"
#include "ioconfig/params/templates/template_viewer.h"
#include "ioconfig/params/templates/template_writes.h"
#include "tests/ioconfig/params/template_fixture.h"

using namespace ioconfig;
using namespace templatetest;
using Strings = std::vector<std::string>;

namespace {

// Collects each entry's label in table order, so a whole table compares against one list of
// strings.
std::vector<std::string> Labels(const TemplateKindTable& table) {
  std::vector<std::string> labels;
  for (int i = 0; i < table.Count(); ++i) labels.push_back(table.Label(i).str());
  return labels;
}

// Joins each template's name with its linked-I/O count, so name and count are checked in one
// comparison.
std::vector<std::string> Names(const std::vector<TemplateRow>& rows) {
  std::vector<std::string> names;
  for (const TemplateRow& row : rows) names.push_back(row.name.str() + "|" + row.linkedIos.str());
  return names;
}

// The part in brackets depends on the type. AI shows its variation. DI maps version 0 to DCP and 1
// to NonDCP, while DO maps 1 to DCP and 2 to NonDCP. Other types show the version as it is.
TEST(TemplateKinds, Labels) {
  struct Case {
    TemplateKind kind;
    const char* label;
  };
  for (const Case& c : {Case{{"AI", "0", "776"}, "AI (776)"}, Case{{"DI", "0", ""}, "DI (DCP)"},
                        Case{{"DI", "1", ""}, "DI (NonDCP)"}, Case{{"DO", "1", ""}, "DO (DCP)"},
                        Case{{"DO", "2", ""}, "DO (NonDCP)"}, Case{{"SER_IO", "BLOCK_READ1", ""}, "SER_IO (BLOCK_READ1)"}}) {
    EXPECT_EQ(TemplateKindLabel(c.kind), c.label);
  }
}

TEST(TemplateKinds, SystemAndCatalogueTablesGrow) {
  TemplateFixture f;
  // Passing true puts "All types" first even when no template exists; passing false on the same
  // empty table gives no entries.
  EXPECT_EQ(Labels(SystemTemplateKinds(f.User(), kSystem, true)), Strings{"All types"});
  EXPECT_EQ(SystemTemplateKinds(f.User(), kSystem, false).Count(), 0);
  f.Import(kAi776);
  f.Import(kAi782);
  f.Import(kAi782Milli5);
  const TemplateKindTable kinds = SystemTemplateKinds(f.User(), kSystem, true);
  // The two 782 imports give a single "AI (782)" entry, so three templates make only two kinds.
  EXPECT_EQ(Labels(kinds), (Strings{"All types", "AI (776)", "AI (782)"}));
  EXPECT_EQ(kinds.Kind(2).variation, "782");
  // The catalogue's kinds start with "All" and include SER_IO, which no template imported here
  // has.
  EXPECT_EQ(Labels(CatalogueTemplateKinds(f.User())), (Strings{"All", "AI (776)", "AI (782)", "SER_IO (BLOCK_READ1)"}));

  // More kinds than a fixed table of 25 would hold.
  for (int i = 0; i < 40; ++i) {
    // Each SCRIPT template has its own version, so every one is a separate kind. That gives 1 + 2
    // + 40 = 43 entries.
    f.Db().Exec("INSERT INTO TempTemplates (SystemID, TemplateID, TemplateName, TemplateType, Version) VALUES (" +
                std::to_string(kSystem) + ", " + std::to_string(100 + i) + ", 'k" + std::to_string(i) +
                "', 'SCRIPT', 'v" + std::to_string(i) + "')");
  }
  const TemplateKindTable many = SystemTemplateKinds(f.User(), kSystem, true);
  ASSERT_EQ(many.Count(), 43);
  EXPECT_EQ(many.Kind(42).type, "SCRIPT");
  // Filtering by the last kind matches on both type and version, so only the one template with
  // that version is listed.
  EXPECT_EQ(ListSystemTemplates(f.User(), kSystem, &many.Kind(42)).size(), 1u);
}

TEST(TemplateLists, KindFilterCountsAndLinkedIos) {
  TemplateFixture f;
  const int a = f.Import(kAi782);
  f.Import(kAi776);
  f.Import(kProbe6, "Probe 'north'");
  f.Link(f.Ai1(), a);
  f.Link(f.Ai2(), a);
  // Listed in the order the templates were imported here. The count after the bar is how many I/Os
  // link to each template.
  EXPECT_EQ(Names(ListSystemTemplates(f.User(), kSystem, nullptr)),
            (Strings{std::string(kAi782) + "|2", std::string(kAi776) + "|0", "Probe 'north'|0"}));
  const TemplateKind ai782{"AI", "0", "782"};
  EXPECT_EQ(Names(ListSystemTemplates(f.User(), kSystem, &ai782)), Strings{std::string(kAi782) + "|2"});
  // A kind of type kAllTemplateTypes filters nothing out, so the result is the same as passing
  // nullptr.
  const TemplateKind all{kAllTemplateTypes, "", ""};
  EXPECT_EQ(ListSystemTemplates(f.User(), kSystem, &all).size(), 3u);
  EXPECT_TRUE(ListSystemTemplates(f.User(), testsupport::userdb::kIvcMux, nullptr).empty());

  EXPECT_EQ(TemplateIdByName(f.User(), kSystem, kAi782), a);
  EXPECT_GT(TemplateIdByName(f.User(), kSystem, "Probe 'north'"), 0);
  // The name lookup is case-sensitive: the same name in lower case finds no template and returns
  // 0.
  EXPECT_EQ(TemplateIdByName(f.User(), kSystem, "probe 'north'"), 0);
  EXPECT_EQ(CountOtherLinkedIos(f.User(), a, f.Ai1()), 1);
  // The I/O passed in is left out of the count; 0 leaves none out, giving both links.
  EXPECT_EQ(CountOtherLinkedIos(f.User(), a, 0), 2);

  // The remote unit's ESN and description sort the other way round once a
  // second unit is linked too.
  const int other = f.Db().AddRemoteUnit(kSystem, "AAA first");
  const int otherCard = f.Db().AddCard(other, 2, "782", "0");
  f.Link(static_cast<int>(f.Int("SELECT IOID FROM TempIOs WHERE CardID = " + std::to_string(otherCard) +
                                " AND IONumber = 2")),
         a);
  const std::string remoteEsn = f.Text("SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(f.RemoteUnit()));
  const std::string otherEsn = f.Text("SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(other));
  const std::string remoteName =
      f.Text("SELECT Description FROM TempBaseUnit WHERE UnitID = " + std::to_string(f.RemoteUnit()));
  // These preconditions put the two units at opposite ends: the remote unit first by ESN, the
  // other unit first by description.
  ASSERT_LT(remoteEsn, otherEsn);
  ASSERT_LT(std::string("AAA first"), remoteName);
  const std::vector<LinkedIoRow> byEsn = ListLinkedIos(f.User(), a, true);
  ASSERT_EQ(byEsn.size(), 3u);
  EXPECT_EQ(byEsn[0].unit, remoteEsn.c_str());
  EXPECT_EQ(byEsn[2].unit, otherEsn.c_str());
  EXPECT_EQ(byEsn[1].unit, remoteEsn.c_str());
  EXPECT_EQ(byEsn[0].card, "2");
  // The remote unit's two I/Os share an ESN, so their relative order is not fixed; only the pair
  // is checked.
  const CString ios = byEsn[0].io + byEsn[1].io;  // the same unit's two I/Os, in either order
  EXPECT_TRUE(ios == "12" || ios == "21") << ios.str();
  const std::string ai1Name = f.Text("SELECT IOName FROM TempIOs WHERE IOID = " + std::to_string(f.Ai1()));
  EXPECT_EQ((byEsn[0].io == "1" ? byEsn[0] : byEsn[1]).ioName, ai1Name.c_str());
  const std::vector<LinkedIoRow> byName = ListLinkedIos(f.User(), a, false);
  ASSERT_EQ(byName.size(), 3u);
  EXPECT_EQ(byName[0].unit, "AAA first");
  EXPECT_EQ(byName[2].unit, remoteName.c_str());
  // Template a + 1 is the 776 template, which has no linked I/Os.
  EXPECT_TRUE(ListLinkedIos(f.User(), a + 1, true).empty());
}

TEST(TemplateEdits, DeleteUnlinksEveryIo) {
  TemplateFixture f;
  const int a = f.Import(kAi782);
  const int b = f.Import(kAi776);
  f.Link(f.Ai1(), a);
  f.Link(f.Ai2(), a);
  // A result of 0 means success. The delete clears every I/O link to the template and removes its
  // parameter rows, leaving the other template's eight rows untouched.
  EXPECT_EQ(DeleteTemplate(f.User(), a), 0);
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempIOs WHERE TemplateID IS NOT NULL"), 0);
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempTemplates"), 1);
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempTemplateParams WHERE TemplateID = " + std::to_string(a)), 0);
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempTemplateParams WHERE TemplateID = " + std::to_string(b)), 8);

  // A failing statement takes the whole delete back.
  f.Link(f.Ai1(), b);
  // Refuses any change to TemplateID on TempIOs, so unlinking fails. The non-zero result and the
  // unchanged counts show the delete is undone as a whole.
  f.Db().Exec("CREATE TRIGGER no_unlink BEFORE UPDATE OF TemplateID ON TempIOs BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_NE(DeleteTemplate(f.User(), b), 0);
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempTemplates"), 1);
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempTemplateParams WHERE TemplateID = " + std::to_string(b)), 8);
}

TEST(TemplateEdits, Rename) {
  TemplateFixture f;
  f.Import(kAi782, "Tank");
  f.Import(kAi776, "Pump");
  // Moves Pump to another system, so its name no longer counts as taken in kSystem.
  f.Db().Exec("UPDATE TempTemplates SET SystemID = " + std::to_string(testsupport::userdb::kIvcMux) +
              " WHERE TemplateName = 'Pump'");
  struct Case {
    const char* newName;
    RenameResult result;
  };
  // Empty or blank names are refused as empty. "Tank", with or without spaces, is refused as taken
  // even though it is the template's own current name.
  for (const Case& c : {Case{"", RenameResult::kEmptyName}, Case{" \t ", RenameResult::kEmptyName},
                        Case{"Tank", RenameResult::kNameTaken}, Case{" Tank ", RenameResult::kNameTaken}}) {
    EXPECT_EQ(RenameTemplate(f.User(), kSystem, "Tank", c.newName, "d"), c.result) << c.newName;
  }
  EXPECT_EQ(f.Text("SELECT TemplateName FROM TempTemplates WHERE SystemID = 1"), "Tank");
  // Another system's name is free here; quotes are kept as typed.
  EXPECT_EQ(RenameTemplate(f.User(), kSystem, "Tank", "  Pump ", "  new 'desc'  "), RenameResult::kRenamed);
  // The description is trimmed as well as the name: "  new 'desc'  " is stored as "new 'desc'".
  EXPECT_EQ(f.Rows("SELECT TemplateName, Description FROM TempTemplates WHERE SystemID = 1"),
            Strings{"Pump|new 'desc'"});
  EXPECT_EQ(RenameTemplate(f.User(), kSystem, "Pump", "O'Brien's", ""), RenameResult::kRenamed);
  EXPECT_EQ(f.Text("SELECT TemplateName FROM TempTemplates WHERE SystemID = 1"), "O'Brien's");
  // A template no longer in the table is not reported as renamed.
  EXPECT_EQ(RenameTemplate(f.User(), kSystem, "Gone", "Other", ""), RenameResult::kFailed);
}

TEST(TemplateImport, ConflictsAskAgainSkipAndRepeat) {
  TemplateFixture f;
  f.Import(kAi782);
  f.Import(kAi776);
  f.Import(kProbe6, "Taken");
  ScriptedConflicts conflicts;
  // Each answer is skip, new name, repeat, as the later skipping case shows. The first answer
  // "Taken" clashes again, so a second question is asked; "  Fresh  " is then accepted trimmed.
  conflicts.answers = {{false, "Taken", false}, {false, "  Fresh  ", false}};
  std::vector<configdb::IdText> plan = PlanTemplateImport(f.User(), kSystem, {CString(kAi782) + " "}, conflicts);
  EXPECT_EQ(conflicts.asked, (Strings{kAi782, "Taken"}));
  ASSERT_EQ(plan.size(), 1u);
  // 2 is the catalogue id of kAi782, matching the lookup in the viewer test below.
  EXPECT_EQ(plan[0].id, 2);
  EXPECT_EQ(plan[0].text, "Fresh");

  // Skip with Repeat at the first conflict: the second passes unasked, a free name still goes in.
  ScriptedConflicts skipping;
  skipping.answers = {{true, "", true}};
  // After Skip with Repeat, kAi776 also conflicts but is skipped unasked. kAi782Milli5 goes in
  // under its own name, and the unknown name is dropped without a question.
  plan = PlanTemplateImport(f.User(), kSystem, {kAi782, kAi776, kAi782Milli5, "not in the catalogue"}, skipping);
  EXPECT_EQ(skipping.asked, Strings{kAi782});
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].text, kAi782Milli5);

  // Two new names alike within one import are a conflict as well.
  ScriptedConflicts alike;
  // The first conflict is renamed "Same". kAi776's answer "Same" clashes with that planned name,
  // so the third answer, "Other", is asked for.
  alike.answers = {{false, "Same", false}, {false, "Same", false}, {false, "Other", false}};
  plan = PlanTemplateImport(f.User(), kSystem, {kAi782, kAi776}, alike);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[1].text, "Other");
}

TEST(TemplateImport, SameTemplateTwiceGetsConsecutiveIdsAndFullParameterSets) {
  TemplateFixture f;
  // Each entry is a catalogue id and the new name. Catalogue template 1 copied twice gets
  // consecutive ids 1 and 2, each with the full parameter set.
  const TemplateCopyResult result = CopyTemplates(f.User(), kSystem, {{1, "One"}, {1, "Two"}, {7, "Probe"}});
  EXPECT_EQ(result.copied, 3);
  EXPECT_EQ(result.errors, 0);
  EXPECT_EQ(f.Rows("SELECT TemplateID, TemplateName, TemplateType, Version, Variation FROM TempTemplates ORDER BY "
                   "TemplateID"),
            (Strings{"1|One|AI|0|776", "2|Two|AI|0|776", "3|Probe|SER_IO|BLOCK_READ1|~"}));
  const long long catalogueParams = f.Int("SELECT COUNT(*) FROM SysDB.SysTemplateParams WHERE TemplateID = 1");
  ASSERT_GT(catalogueParams, 0);
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempTemplateParams WHERE TemplateID = 1"), catalogueParams);
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempTemplateParams WHERE TemplateID = 2"), catalogueParams);
  EXPECT_EQ(f.Rows("SELECT ParamName, Value FROM TempTemplateParams WHERE TemplateID = 2 AND ParamName = 'port_cfg'"),
            Strings{"port_cfg|ai4_20mA"});
  // The next id runs over every system's templates.
  f.Db().Exec("UPDATE TempTemplates SET SystemID = 4 WHERE TemplateID = 3");
  EXPECT_EQ(CopyCatalogueTemplate(f.User(), kSystem, 7, "Probe"), 0);
  EXPECT_EQ(f.Int("SELECT MAX(TemplateID) FROM TempTemplates WHERE SystemID = 1"), 4);
}

TEST(TemplateImport, TemplateWithoutParametersAndAFailureInTheMiddle) {
  TemplateFixture f;
  // Catalogue template 8 loses all its parameters, and the trigger refuses any parameter row for
  // working id 2.
  f.Db().Exec("DELETE FROM SysDB.SysTemplateParams WHERE TemplateID = 8");
  f.Db().Exec(
      "CREATE TRIGGER refuse_one BEFORE INSERT ON TempTemplateParams WHEN NEW.TemplateID = 2 BEGIN "
      "SELECT RAISE(ABORT, 'refused'); END");
  const TemplateCopyResult result = CopyTemplates(f.User(), kSystem, {{1, "A"}, {2, "B"}, {8, "Bare"}});
  // A and Bare are counted as copied. B's refused parameter insert takes its template row back as
  // well, so Bare receives id 2 and, having no parameters, never meets the trigger.
  EXPECT_EQ(result.copied, 2);
  EXPECT_GT(result.errors, 0);
  // B went back whole; the id it would have had goes to the next one.
  EXPECT_EQ(f.Rows("SELECT TemplateID, TemplateName FROM TempTemplates ORDER BY TemplateID"),
            (Strings{"1|A", "2|Bare"}));
  EXPECT_EQ(f.Int("SELECT COUNT(*) FROM TempTemplateParams WHERE TemplateID = 2"), 0);
}

TEST(TemplateViewer, RawValueSuffix) {
  struct Case {
    const char* value;
    const char* config;
    const char* suffix;
  };
  // The mA configurations give two decimals and the volt configurations three, each in brackets
  // after a leading space.
  for (const Case& c : {Case{"2730", "ai4_20mA", " (20.00mA)"}, Case{"546", "ai4_20mA", " (4.00mA)"},
                        Case{"4095", "ai0_5mA", " (29.99mA)"}, Case{"2048", "5_V", " (2.500V)"},
                        Case{"2048", "ai0_12V", " (0.000V)"}}) {
    EXPECT_EQ(TemplateRawValueSuffix(c.value, c.config), c.suffix) << c.value << " " << c.config;
  }
}

TEST(TemplateViewer, ColumnsAndRowsOfCatalogueTemplates) {
  TemplateFixture f;
  std::vector<std::string> headings;
  std::vector<int> widths;
  for (const TemplateViewerColumn& column : TemplateViewerColumns(f.User())) {
    headings.push_back(column.heading.str());
    widths.push_back(column.width);
  }
  EXPECT_EQ(headings, (Strings{"ParamName", "Value", "Unit", "Description/Comment"}));
  EXPECT_EQ(widths, (std::vector<int>{110, 120, 50, 120}));

  // The worked example's calibration and bus address, in this test's copy of the catalogue.
  f.Db().Exec("UPDATE SysDB.SysTemplateParams SET Value = '2730' WHERE TemplateID = 2 AND ParamName = 'cal_hi_raw'");
  f.Db().Exec("UPDATE SysDB.SysTemplateParams SET Value = '546' WHERE TemplateID = 2 AND ParamName = 'cal_lo_raw'");
  f.Db().Exec("UPDATE SysDB.SysTemplateParams SET Value = '3' WHERE TemplateID = 7 AND ParamName = 'function'");
  f.Db().Exec("UPDATE SysDB.SysTemplateParams SET Value = '1' WHERE TemplateID = 7 AND ParamName = 'addr'");
  const CatalogueTemplateRef ai = CatalogueTemplateByName(f.User(), kAi782);
  ASSERT_EQ(ai.id, 2);
  std::map<std::string, TemplateViewerRow> rows;
  for (const TemplateViewerRow& row : TemplateViewerRows(f.User(), ai.id, ai.type, ai.version)) rows[row.name.str()] = row;
  // Raw calibration values gain a bracketed suffix from the template's ai4_20mA configuration,
  // while the user-scale value 1000 is shown bare.
  EXPECT_EQ(rows["cal_hi_raw"].value, "2730 (20.00mA)");
  EXPECT_EQ(rows["cal_lo_raw"].value, "546 (4.00mA)");
  EXPECT_EQ(rows["cal_hi_user"].value, "1000");
  EXPECT_EQ(rows["cal_hi_raw"].description, "Raw reading at scale high");
  EXPECT_EQ(rows["voltage"].unit, "V");
  EXPECT_NE(rows["port_cfg"].value, "ai4_20mA");  // its value-list description

  const CatalogueTemplateRef probe = CatalogueTemplateByName(f.User(), kProbe6);
  std::vector<std::string> names;
  std::map<std::string, std::string> values;
  for (const TemplateViewerRow& row : TemplateViewerRows(f.User(), probe.id, probe.type, probe.version)) {
    names.push_back(row.name.str());
    values[row.name.str()] = row.value.str();
  }
  // The address appears with a bracketed register number, the function code is replaced by its
  // description, and the baud rate has its unit appended.
  EXPECT_EQ(values["addr"], "1 (40001)");
  EXPECT_EQ(values["function"], "Read Holding Registers");
  EXPECT_EQ(values["baudrate"], "9600 baud");
  // In the I/O type's parameter order, "function" before "addr".
  ASSERT_GE(names.size(), 2u);
  EXPECT_LT(std::find(names.begin(), names.end(), "function"), std::find(names.begin(), names.end(), "addr"));
  // The type and version must match the template's own; asking for template 7 as AI/0 gives no
  // rows.
  EXPECT_TRUE(TemplateViewerRows(f.User(), probe.id, "AI", "0").empty());
  EXPECT_EQ(CatalogueTemplateByName(f.User(), "no such template").id, 0);
}

class TemplateWrites : public ::testing::Test {
protected:
  // Builds three AI values in which only cal_hi_raw's value and description change between calls.
  std::vector<TemplateValue> Values(const std::string& hiRaw, const std::string& description) {
    return {{"port_cfg", "ai4_20mA", "Input mode"},
            {"cal_hi_raw", hiRaw.c_str(), description.c_str()},
            {"cal_lo_raw", "546", "low"}};
  }
  // Returns the value and description joined by a bar, with a null description shown as empty.
  std::string Param(int ioId, const std::string& name) {
    return f_.Text("SELECT Value || '|' || ifnull(Description, '') FROM TempIOParams WHERE IOID = " +
                   std::to_string(ioId) + " AND ParamName = '" + name + "'");
  }
  TemplateFixture f_;
};

TEST_F(TemplateWrites, CreateTakesNextIdsAndTheCardTypeAsVariation) {
  f_.Import(kProbe6);
  // A parameter row with id 41 under template 1 forces the new template's parameter ids to start
  // at 42.
  f_.Db().Exec("INSERT INTO TempTemplateParams (TemplateID, TemplateParamID, ParamName) VALUES (1, 41, 'x')");
  const std::string cardType = f_.Text("SELECT CardType FROM TempCards WHERE CardID = " + std::to_string(f_.AiCard()));
  NewTemplate request{kSystem, "  Tank 'A'  ", " level ", "AI", "0", cardType.c_str()};
  int id = 0;
  // The template id follows the imported Probe's 1. Name and description are trimmed, quotes are
  // kept, and the card's type becomes the AI variation.
  ASSERT_EQ(CreateTemplate(f_.User(), request, f_.Ai1(), Values("2730", "it's high"), &id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(f_.Rows("SELECT SystemID, TemplateName, TemplateType, Description, Version, Variation FROM TempTemplates "
                    "WHERE TemplateID = 2"),
            Strings{"1|Tank 'A'|AI|level|0|782"});
  // DataType, Access and Storage are not part of the values passed in; CreateTemplate fills them
  // in.
  EXPECT_EQ(f_.Rows("SELECT TemplateParamID, ParamName, DataType, Access, Storage, Value, Description FROM "
                    "TempTemplateParams WHERE TemplateID = 2 ORDER BY TemplateParamID"),
            (Strings{"42|port_cfg|u16|W|EE|ai4_20mA|Input mode", "43|cal_hi_raw|u16|W|EE|2730|it's high",
                     "44|cal_lo_raw|u16|W|EE|546|low"}));

  // Not an AI: no variation.
  NewTemplate di{kSystem, "Door", "", "DI", "0", "753"};
  // A DI template gets a null variation even though card type 753 is passed.
  ASSERT_EQ(CreateTemplate(f_.User(), di, f_.Di1(), {{"debounce", "10", ""}}, &id), 0);
  EXPECT_EQ(f_.Text("SELECT ifnull(Variation, 'NULL') FROM TempTemplates WHERE TemplateID = 3"), "NULL");
}

TEST_F(TemplateWrites, AFailedCreateLeavesNothing) {
  f_.Db().Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON TempTemplateParams WHEN NEW.ParamName = 'cal_lo_raw' BEGIN "
      "SELECT RAISE(ABORT, 'refused'); END");
  int id = 0;
  // Refusing the third value makes the create fail as a whole: no template row, no parameter rows,
  // and the output id stays 0.
  EXPECT_NE(CreateTemplate(f_.User(), {kSystem, "Tank", "", "AI", "0", "782"}, f_.Ai1(), Values("1", ""), &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(f_.Int("SELECT COUNT(*) FROM TempTemplates"), 0);
  EXPECT_EQ(f_.Int("SELECT COUNT(*) FROM TempTemplateParams"), 0);
}

TEST_F(TemplateWrites, UpdateRewritesTheOtherLinkedIosOnly) {
  const int t = f_.Import(kAi782);
  f_.Link(f_.Ai1(), t);
  f_.Link(f_.Ai2(), t);
  const std::string before = Param(f_.Ai1(), "cal_hi_raw");
  // The description holds SQL-like text to show it is stored verbatim. Only the other linked I/O,
  // Ai2, takes the new values; the I/O passed in keeps its own.
  ASSERT_EQ(UpdateTemplate(f_.User(), t, f_.Ai1(), Values("3000", "x'); DROP TABLE TempIOs; --")), 0);
  EXPECT_EQ(f_.Text("SELECT Value || '|' || Description FROM TempTemplateParams WHERE TemplateID = " +
                    std::to_string(t) + " AND ParamName = 'cal_hi_raw'"),
            "3000|x'); DROP TABLE TempIOs; --");
  EXPECT_EQ(Param(f_.Ai2(), "cal_hi_raw"), "3000|x'); DROP TABLE TempIOs; --");
  EXPECT_EQ(Param(f_.Ai2(), "cal_lo_raw"), "546|low");
  EXPECT_EQ(Param(f_.Ai1(), "cal_hi_raw"), before);

  // A failure in the second half takes the template's own rows back too.
  f_.Db().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON TempIOParams BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_NE(UpdateTemplate(f_.User(), t, f_.Ai1(), Values("1234", "")), 0);
  EXPECT_EQ(f_.Text("SELECT Value FROM TempTemplateParams WHERE TemplateID = " + std::to_string(t) +
                    " AND ParamName = 'cal_hi_raw'"),
            "3000");
}

TEST_F(TemplateWrites, LinkAndValueRows) {
  const int t = f_.Import(kAi782);
  // An I/O with no link reports template id 0. Saving a link of 0 stores a null TemplateID.
  EXPECT_EQ(LinkedTemplateOf(f_.User(), f_.Ai1()).templateId, 0);
  ASSERT_EQ(SaveTemplateLink(f_.User(), f_.Ai1(), t), 0);
  const TemplateLink link = LinkedTemplateOf(f_.User(), f_.Ai1());
  EXPECT_EQ(link.templateId, t);
  EXPECT_EQ(link.name, kAi782);
  ASSERT_EQ(SaveTemplateLink(f_.User(), f_.Ai1(), 0), 0);
  EXPECT_EQ(f_.Text("SELECT ifnull(TemplateID, 'NULL') FROM TempIOs WHERE IOID = " + std::to_string(f_.Ai1())), "NULL");
  // A link to a template that went: not linked.
  f_.Link(f_.Ai2(), 99);
  EXPECT_EQ(LinkedTemplateOf(f_.User(), f_.Ai2()).templateId, 0);

  const std::vector<TemplateValueRow> rows = TemplateValueRows(f_.User(), f_.Ai1(), t);
  ASSERT_FALSE(rows.empty());
  std::map<std::string, TemplateValueRow> byName;
  for (const TemplateValueRow& row : rows) byName[row.paramName.str()] = row;
  // The template values come from the imported template's rows, so cal_hi_raw shows 4095 rather
  // than anything from the I/O. The parameter named "value" is not among the rows, and template 0
  // yields none.
  EXPECT_EQ(byName["cal_hi_raw"].templateValue, "4095");
  EXPECT_EQ(byName["cal_hi_raw"].templateDescription, "Raw reading at scale high");
  EXPECT_EQ(byName["cal_hi_raw"].ioType, "AI");
  EXPECT_EQ(byName.count("value"), 0u);
  EXPECT_TRUE(TemplateValueRows(f_.User(), f_.Ai1(), 0).empty());
}

}  // namespace
