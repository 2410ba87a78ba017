// The route export on real working copies: the layout text line by line,
// the route file compiled beside it and read back by the system model, and
// every failure reported through the dialog's message box.
#include <filesystem>
#include <map>

#include <sqlite3.h>

#include "platform/files.h"
#include "route/route_compile_file.h"
#include "route/route_export.h"
#include "route/unit_queries.h"
#include "sysdef/model/system_compiler.h"
#include "tests/route/route_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/query.h"

namespace routetest {
namespace {

constexpr char kA[] = "7420000000000101";
constexpr char kB[] = "7420000000000102";
constexpr char kC[] = "7420000000000103";
constexpr char kD[] = "7420000000010104";  // a high part: written in full

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
}

class RouteExportTest : public RouteTest {
protected:
  // Base with A and B in group 1, C in group 2, and D under A.
  int Example() {
    const int system = NewSystem("Riverside");
    const int a = Unit(system, Base(system), kA);
    const int b = Unit(system, Base(system), kB);
    const int c = Unit(system, Base(system), kC);
    const int d = Unit(system, a, kD);
    for (const auto& [unit, group] : std::map<int, int>{{a, 1}, {b, 1}, {c, 2}, {d, 1}}) {
      EXPECT_TRUE(testsupport::userdb::SetRouteGroup(User(), unit, group));
    }
    StoreCycle(system, 8, 0);
    return system;
  }
  route::RouteExportResult Export(const std::string& systemName, route::RouteExportRequest request = {}) {
    request.systemName = CString(systemName);
    if (request.folder.IsEmpty()) request.folder = CString(folder_.Path());
    return route::ExportRouteFile(User(), db_.Catalogue(), link_, request);
  }
  std::string Layout(const std::string& name = "Riverside_route.txt") {
    return testsupport::ReadFileText(folder_.File(name));
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (const ShownBox& box : link_.boxes) captions.push_back(box.caption);
    return captions;
  }

  testsupport::TempFolder folder_;
};

TEST_F(RouteExportTest, TheExampleWritesItsTwelveLinesAndARouteFileTheModelReads) {
  Example();
  const route::RouteExportResult result = Export("Riverside");
  EXPECT_TRUE(result.compiled);
  EXPECT_TRUE(link_.boxes.empty());
  EXPECT_EQ(result.layoutPath, folder_.File("Riverside_route.txt"));
  // Asked to, it names what it wrote.
  route::RouteExportRequest told;
  told.reportWritten = true;
  EXPECT_TRUE(Export("Riverside", told).compiled);
  ASSERT_EQ(link_.boxes.size(), 1u);
  EXPECT_EQ(link_.boxes[0].text, "The route of Riverside was written to\n" + folder_.File("Riverside_route.txt") +
                                     "\nand compiled into\n" + folder_.File("Riverside_route.rte"));
  link_.boxes.clear();
  EXPECT_EQ(Layout(),
            "# Optimised for lowest SAF energy\r\ncycle 8\r\n{\r\n  74200101\r\n  {\r\n    7420000000010104\r\n"
            "  }\r\n  74200102\r\n}\r\n{\r\n  74200103\r\n}\r\n");

  // The model finds every unit under its parent.
  sysdef::SystemCompiler model;
  model.loadFolder = folder_.Path();
  for (const char* esn : {kA, kB, kC, kD}) {
    model.units.emplace_back();
    model.units.back().esnText = esn;
  }
  ASSERT_EQ(model.ReadRouteFile("Riverside_route.rte"), 0);
  ASSERT_EQ(model.route.entryCount, 4);
  auto entryOf = [&](int unit) { return model.route.entries[model.units[static_cast<std::size_t>(unit)].routeSlot]; };
  EXPECT_EQ(entryOf(0).parentRoute, 0);
  EXPECT_EQ(entryOf(1).parentRoute, 0);
  EXPECT_EQ(entryOf(2).parentRoute, 0);
  EXPECT_EQ(entryOf(3).parentRoute, entryOf(0).routeNumber);
  EXPECT_EQ(entryOf(3).depth, 1);
  EXPECT_EQ(model.route.cycle, 8);
}

TEST_F(RouteExportTest, CyclesGroupsAndEsnForms) {
  const int system = Example();
  // No stored cycle: no cycle line, the compiler chooses.
  StoreCycle(system, std::nullopt, 1);
  Export("Riverside");
  EXPECT_EQ(Layout().rfind("# Optimised for fastest response\r\n{\r\n", 0), 0u) << Layout();
  // Every group NULL: each parent's children form one block. The second
  // export replaced the first.
  Exec(User(), "UPDATE TempBaseUnit SET RouteGroupNum = NULL");
  EXPECT_TRUE(Export("Riverside").compiled);
  EXPECT_EQ(Layout(),
            "# Optimised for fastest response\r\n{\r\n  74200101\r\n  {\r\n    7420000000010104\r\n  }\r\n"
            "  74200102\r\n  74200103\r\n}\r\n");
  EXPECT_EQ(route::RouteEsnText("7420000000001234"), "74201234");
  EXPECT_EQ(route::RouteEsnText("7420000000011234"), "7420000000011234");
  EXPECT_EQ(route::RouteEsnText("7420100000001234"), "7420100000001234");
}

TEST_F(RouteExportTest, APendingExtractionWritesBesideTheExportFile) {
  Example();
  const std::string exportFolder = folder_.File("site.v3");
  std::filesystem::create_directories(exportFolder);
  route::RouteExportRequest request;
  request.autoMode = route::kAutoLoadRouteTableMode;
  request.autoText = exportFolder + "/Riverside";  // no extension: only the folder has a dot
  const route::RouteExportResult result = Export("Riverside", request);
  EXPECT_TRUE(result.storeAutoText);
  EXPECT_EQ(result.layoutPath, exportFolder + "/Riverside_route.txt");
  EXPECT_TRUE(platform::FileExists(exportFolder + "/Riverside_route.rte"));

  request.autoText = exportFolder + "/Riverside.expv3";
  EXPECT_EQ(Export("Riverside", request).layoutPath, exportFolder + "/Riverside_route.txt");
  EXPECT_FALSE(platform::FileExists(folder_.File("Riverside_route.txt")));
}

TEST_F(RouteExportTest, NamesComeFromTheComboAndStaySafe) {
  // No system anywhere.
  EXPECT_EQ(Export("").layoutPath, "");
  ASSERT_EQ(link_.boxes.size(), 1u);
  EXPECT_EQ(link_.boxes[0].text, "You must specify a System");
  EXPECT_EQ(link_.boxes[0].caption, "Which System?");

  // The combo's system; a name that would leave the folder stays inside it.
  NewSystem("../North/Yard");
  link_.boxes.clear();
  link_.comboText = "../North/Yard";
  const route::RouteExportResult result = Export("");
  EXPECT_EQ(result.layoutPath, folder_.File(".._North_Yard_route.txt"));
  EXPECT_EQ(Layout(".._North_Yard_route.txt"), "# Optimised for lowest SAF energy\r\n");
  EXPECT_TRUE(result.compiled);
}

TEST_F(RouteExportTest, FailuresAreReportedAndLeaveNoRouteFile) {
  const int system = Example();
  // A folder that does not exist: the layout cannot be created.
  route::RouteExportRequest request;
  request.folder = CString(folder_.File("missing"));
  EXPECT_EQ(Export("Riverside", request).layoutPath, "");
  EXPECT_EQ(Captions(), std::vector<std::string>{"Route Export"});

  // A unit whose parent chain never reaches the base is left out and named.
  link_.boxes.clear();
  Exec(User(), "UPDATE TempBaseUnit SET ParentID = NULL WHERE ESN = '" + std::string(kC) + "'");
  EXPECT_TRUE(Export("Riverside").compiled);
  ASSERT_EQ(link_.boxes.size(), 1u);
  EXPECT_EQ(link_.boxes[0].text.rfind("1 units of Riverside have no route to the base", 0), 0u) << link_.boxes[0].text;

  // A circle in imported data (a unit below one with its own ESN in another
  // case) ends with a message; the compile then finds the duplicate, and
  // no route file is left.
  link_.boxes.clear();
  const int a = route::UnitIdByEsn(User(), kA, system);
  const int x = Unit(system, a, "7420000000000105");
  Exec(User(), "UPDATE TempBaseUnit SET ESN = '742a000000000101' WHERE UnitID = " + std::to_string(a));
  Exec(User(), "UPDATE TempBaseUnit SET ESN = '742A000000000101' WHERE UnitID = " + std::to_string(x));
  const route::RouteExportResult result = Export("Riverside");
  EXPECT_FALSE(result.compiled);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Route Export", "Route Export", "Invalid Route file"}));
  EXPECT_EQ(link_.boxes[0].text.rfind("Unit 742A000000000101 is routed through itself", 0), 0u) << link_.boxes[0].text;
  EXPECT_EQ(link_.boxes[2].text.rfind("Syntax Error on line 4", 0), 0u) << link_.boxes[2].text;
  EXPECT_FALSE(platform::FileExists(folder_.File("Riverside_route.rte")));
}

}  // namespace
}  // namespace routetest
