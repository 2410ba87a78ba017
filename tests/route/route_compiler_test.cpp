// The route layout compiler on layouts worked out by hand: the route file's
// bytes, the summary, the warning and the error of each.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "platform/files.h"
#include "route/route_compile_file.h"
#include "tests/support/temp_folder.h"

namespace routetest {
namespace {

std::string Data(const std::string& name) {
  std::string text;
  // A read failure fails the test but still returns what text holds, so the comparison that
  // follows fails too, instead of the test stopping here.
  EXPECT_TRUE(platform::ReadWholeFile(std::string(ROUTE_TEST_DATA) + "/" + name, text)) << name;
  return text;
}

class RouteCompilerTest : public ::testing::Test {
protected:
  // Compiles the layout text as a file; the route file's bytes ("" none).
  std::string Compile(const std::string& layout, int baseVersion = route::kSubIdBaseVersion) {
    // The same name is used on every call, so each compile overwrites the last layout. The route
    // file is read from the matching .rte name.
    const std::string path = folder_.File("Riverside_route.txt");
    EXPECT_TRUE(platform::WriteFileAtomic(path, layout));
    // A layout error still returns true; only a file that cannot be opened returns false. Error
    // cases therefore go through this helper as well.
    EXPECT_TRUE(route::CompileRouteFile(path, baseVersion));
    return testsupport::ReadFileText(folder_.File("Riverside_route.rte"));
  }
  // The compiler's result texts are read here after each compile, so they must be checked before
  // the next Compile.
  const route::RouteCompiler& Result() { return route::TheRouteCompiler(); }

  testsupport::TempFolder folder_;
};

// One hand-worked layout: the base name of its files under layouts/ and expected/, its summary,
// and its warning text ("" when none).
struct Golden {
  const char* name;
  const char* summary;
  const char* warning;
};

TEST_F(RouteCompilerTest, HandWorkedLayoutsGiveTheirRouteFiles) {
  const Golden cases[] = {
      {"empty", "Units:0 (0,0), Max Depth:1, Cycle: 8s", ""},
      {"nine_units", "Units:9 (8,2), Max Depth:1, Cycle: 4s", ""},
      {"sub_id", "Units:1 (4,1), Max Depth:1, Cycle: 8s", ""},
      {"no_product_id", "Units:1 (4,1), Max Depth:1, Cycle: 8s", "Warning: Product ID Recommended for Unit 12 on line 1\n"},
      {"range", "Units:3 (4,1), Max Depth:1, Cycle: 8s", "Warning: Product ID Recommended for Unit 10 on line 1\n"},
      {"range_blanks", "Units:3 (4,1), Max Depth:1, Cycle: 8s", "Warning: Product ID Recommended for Unit 10 on line 1\n"},
      // A line feed inside a range separates; no empty line reaches the file.
      {"range_line_feed", "Units:3 (4,1), Max Depth:1, Cycle: 8s",
       "Warning: Product ID Recommended for Unit 10 on line 2\n"},
      {"reopened_group", "Units:3 (16,3), Max Depth:2, Cycle: 8s", "Warning: Product ID Recommended for Unit 7 on line 4\n"},
      {"empty_group", "Units:1 (10,2), Max Depth:2, Cycle: 8s", "Warning: Product ID Recommended for Unit 5 on line 1\n"},
      {"comments_and_wakeup", "Units:1 (4,1), Max Depth:1, Cycle: 8s", "Warning: #wk only valid for units on line 6\n"},
      {"wakeup_after_brace", "Units:2 (10,2), Max Depth:2, Cycle: 8s", "Warning: #wk only valid for units on line 1\n"},
  };
  // For each layout: no error, the .rte equal to the expected file byte for byte, the summary, the
  // warning, and the written-line count.
  for (const Golden& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rte = Compile(Data(std::string("layouts/") + c.name + ".txt"));
    EXPECT_EQ(Result().RouteErrorText, "");
    EXPECT_EQ(rte, Data(std::string("expected/") + c.name + ".rte"));
    EXPECT_EQ(Result().RouteSummaryText, c.summary);
    EXPECT_EQ(Result().RouteWarningText, c.warning);
    int lines = 0;
    // Each route line ends in CRLF, so counting line feeds counts lines.
    for (char ch : rte) lines += ch == '\n' ? 1 : 0;
    EXPECT_EQ(Result().RouteLinesWritten, lines);
  }
}

TEST_F(RouteCompilerTest, ErrorsNameTheirLineAndState) {
  // The state after a failure on the first line, before any unit was taken. Most of the errors
  // below report this same tail.
  const std::string start = " on line 1 (d:0;u:0;b:0;s:0;c:8;u:0;i:-1)\n";
  // Units 1..254 fill 32 buckets; unit 254 (key 1019) probes to radio id 3.
  const std::string full = "ESN Table Full on line 1 (d:0;u:254;b:32;s:128;c:8;u:3;i:1019)\n";
  // The expected error for a layout at a base version: 571 refuses ESNs over 9999 and sub IDs,
  // which 572 accepts.
  struct Case {
    std::string layout;
    int baseVersion;
    std::string error;
  } cases[] = {
      {"1208\n", 572, "Product ID Required for Unit 1208" + start},
      {"12..10\n", 572, "Reverse Ranges Unhandled" + start},
      // Ranges whose ends differ in eight-digit high parts.
      {"742010000000001..742000010001\n", 572, "Reverse Ranges Unhandled" + start},
      // A range is walked until the table runs out: the counts show where.
      {"1..255\n", 572, full},
      {"742000000001..7420002147483647\n", 572, full},
      // Lengths past what the compile counts are refused whole.
      {"742000000001..7420002147483648\n", 572, "Range 7420000000000001..7420002147483648 Longer Than ESN Table" + start},
      {"742000000001..742020000000001\n", 572, "Range 7420000000000001..7420020000000001 Longer Than ESN Table" + start},
      {"12345\n", 572, "Syntax Error" + start},
      {"12a\n", 572, "Syntax Error" + start},
      {"12", 572, "Syntax Error" + start},
      {"12\r", 572, "Syntax Error" + start},
      {"Cycle 8\n", 572, "Syntax Error" + start},
      {"cycle 8 # a note\n", 572, "Syntax Error" + start},
      {"#", 572, "Syntax Error" + start},
      {"12:5\n", 572, "Invalid Sub ID 5" + start},
      {"742000011234\n", 571, "Base must be upgraded to handle ESNs > 9999" + start},
      {"12:1\n", 571, "Base must be upgraded to use Sub IDs" + start},
      {"{ {\n", 572, "No SAF Master Defined on line 1 (d:0;u:0;b:0;s:0;c:8;u:-1;i:0)\n"},
      {"}\n", 572, "Mismatched Braces" + std::string(" on line 1 (d:-1;u:0;b:0;s:0;c:8;u:0;i:0)\n")},
      {"10..742000000012\n", 572, "Mismatched Product IDs in Range" + start},
      {"74200012\n\n74200012\n", 572, "Duplicate Unit or colliding ESN on line 3 (d:0;u:1;b:1;s:4;c:8;u:52;i:51)\n"},
      {"74201234567890123456\n", 572, "Syntax Error" + start},
      {"10..\n", 572, "Unfinished Range at EOF\n"},
      {"10 .. \n 12\n", 572, "Syntax Error on line 2 (d:0;u:0;b:0;s:0;c:8;u:0;i:-1)\n"},
      {"5 {\n", 572, "Mismatched Braces at EOF\n"},
      {"74200001 {\n}\n0 #2up\n", 572, "Can't use #2up when Base is Master on line 3 (d:0;u:1;b:2;s:10;c:8;u:0;i:-1)\n"},
      {"0 #wk\n", 572, "Can't use #wk for spot fillers on line 1 (d:0;u:0;b:1;s:4;c:8;u:0;i:-1)\n"},
      // Still too long with the product id cut to its lowest digit.
      {"7420123456785678\n", 572,
       "Unit 00000000123456785678 not allowed on the system on line 1 (d:0;u:0;b:1;s:4;c:8;u:17;i:22713)\n"},
  };
  // Only the error text is checked; the route file each case leaves behind is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    Compile(c.layout, c.baseVersion);
    EXPECT_EQ(Result().RouteErrorText, c.error);
  }
}

TEST_F(RouteCompilerTest, TwoHundredFiftyFourUnitsFitAndTheNextFillsTheTable) {
  std::string layout;
  // Every ESN is 16 digits: "742000", six zeros, then n as four digits. For n = 7, 10007 minus its
  // leading 1 gives "0007", so the ESN is "7420000000000007".
  for (int n = 1; n <= 254; ++n) layout += "742000" + std::string(6, '0') + std::to_string(10000 + n).substr(1) + "\n";
  const std::string rte = Compile(layout);
  EXPECT_EQ(Result().RouteErrorText, "");
  EXPECT_EQ(Result().RouteSummaryText, "Units:254 (128,32), Max Depth:1, Cycle: 32s");
  // Every radio id is given once.
  std::set<std::string> routes;
  for (std::size_t at = rte.find("route unit "); at != std::string::npos; at = rte.find("route unit ", at + 1)) {
    // Keeps "route unit <id>", cut at the blank that follows the radio id. The search starts at at
    // + 11, just past "route unit ", so it cannot hit the blank inside that prefix.
    routes.insert(rte.substr(at, rte.find(' ', at + 11) - at));
  }
  EXPECT_EQ(routes.size(), 254u);

  Compile(layout + "742000000000" "0255\n");
  EXPECT_EQ(Result().RouteErrorText.rfind("ESN Table Full on line 255 (d:0;u:254;b:32;s:128;c:8;", 0), 0u)
      << Result().RouteErrorText;

  // The same units as one range too long by one: the lines up to the full
  // table stay in the route file, and nothing after them.
  const std::string ranged = Compile("1..255\n");
  EXPECT_NE(Result().RouteErrorText, "");
  // The range names the same 254 units, so its file is the full file without the closing "cycle"
  // line. That makes 508 lines: an add line and a route line per unit.
  EXPECT_EQ(ranged, rte.substr(0, rte.rfind("cycle ")));
  EXPECT_EQ(Result().RouteLinesWritten, 2 * 254);
}

TEST_F(RouteCompilerTest, AFifteenthLevelExceedsTheDepth) {
  std::string layout;
  // Thirteen units each open a group on their own line, so the units 1 to 13 nest 13 deep.
  for (int n = 1; n <= 13; ++n) layout += std::to_string(n) + " {\n";
  std::string closing;
  for (int n = 1; n <= 13; ++n) closing += "}\n";
  // Unit 14 as a plain member on level 14 fits: 14 units, Max Depth 14.
  Compile(layout + "14\n" + closing);
  EXPECT_EQ(Result().RouteErrorText, "");
  EXPECT_EQ(Result().RouteSummaryText.rfind("Units:14 (238,14), Max Depth:14", 0), 0u) << Result().RouteSummaryText;
  Compile(layout + "14 {\n");
  EXPECT_EQ(Result().RouteErrorText.rfind("Exceeded Maximum Depth on line 14 (d:14;", 0), 0u)
      << Result().RouteErrorText;
}

TEST_F(RouteCompilerTest, TwoUpGivesEachBucketOneDuSlot) {
  // The layout and its expected route file are compared inline here, so the DU slot lines can be
  // seen.
  const std::string rte = Compile(Data("layouts/two_up.txt"));
  EXPECT_EQ(Result().RouteErrorText, "");
  // The first "#2up" is on a line of its own: warned, no DU slot; the
  // second follows its "{" and gives the reopened group's bucket one.
  EXPECT_EQ(Result().RouteWarningText, "Warning: #2up only valid at start of bucket group on line 2\n");
  EXPECT_EQ(rte,
            "add unit 1 7420\r\nroute unit 8 0\r\nadd unit 2 7420\r\nroute unit 12 8\r\n"
            "route unit 0 8\r\nroute unit 0 8\r\nroute unit 0 8\r\nroute unit 0 8\r\nroute unit 0 8\r\n"
            "route unit 0 8\r\nroute unit 0 8\r\nadd unit 3 7420\r\nroute unit 16 8\r\nroute unit 255 8\r\n"
            "cycle 8\r\n");
  EXPECT_EQ(Result().RouteSummaryText, "Units:3 (17,3), Max Depth:2, Cycle: 8s");
}

TEST_F(RouteCompilerTest, CommentsOptionsAndLongTokens) {
  // "#" and a blank start a comment; "#" and a line feed swallow the next line.
  EXPECT_EQ(Compile("# 74200003\n#\n74200004\n74200005\n"), "add unit 5 7420\r\nroute unit 24 0\r\ncycle 8\r\n");
  // Only the first unknown option is reported, cut to 30 characters.
  Compile("#" + std::string(40, 'z') + "\n#other\n");
  EXPECT_EQ(Result().RouteWarningText, "Warning: Unknown option #" + std::string(29, 'z') + " on line 1\n");
  // A megabyte comment compiles like a short one.
  EXPECT_EQ(Compile("# " + std::string(1 << 20, 'x') + "\n74200005\n"),
            "add unit 5 7420\r\nroute unit 24 0\r\ncycle 8\r\n");
  // NULs and binary bytes are syntax errors.
  Compile(std::string("74200005\n\0\xff", 11));
  EXPECT_EQ(Result().RouteErrorText, "Syntax Error on line 2 (d:0;u:1;b:1;s:4;c:8;u:24;i:23)\n");
}

TEST_F(RouteCompilerTest, CrLfLayoutsCompileAsLf) {
  for (const char* name : {"nine_units", "reopened_group", "comments_and_wakeup"}) {
    std::string lf;
    // Removing every CR gives a pure LF text, even from a data file that already has CRLF endings.
    for (char c : Data(std::string("layouts/") + name + ".txt")) {
      if (c != '\r') lf.push_back(c);
    }
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string fromLf = Compile(lf);
    const std::string summary = Result().RouteSummaryText;
    // Adding a CR before every LF must change neither the route file nor the summary. The route
    // file itself uses CRLF either way.
    EXPECT_EQ(Compile(crlf), fromLf) << name;
    EXPECT_EQ(Result().RouteSummaryText, summary);
    EXPECT_NE(fromLf.find("\r\n"), std::string::npos);
  }
}

TEST_F(RouteCompilerTest, EveryKeyProbesAllEntriesBeforeItsFirstAgain) {
  // Keys from 0 to 39999 give steps from 0 to 156 (key >> 8) and every low byte as the start.
  for (int key = 0; key < 40000; ++key) {
    const int step = key >> 8;
    const int first = route::NextEsnEntry(key & 0xFF, step);
    std::array<bool, 257> seen{};
    seen[static_cast<std::size_t>(first)] = true;
    int i = first;
    // From the first entry, 253 further steps must each land in 1..254 on an entry not seen
    // before, so the 254 steps cover all 254 entries.
    for (int n = 1; n < 254; ++n) {
      i = route::NextEsnEntry(i, step);
      ASSERT_TRUE(i >= 1 && i <= 254) << key;
      ASSERT_FALSE(seen[static_cast<std::size_t>(i)]) << "key " << key << " came back early to " << i;
      seen[static_cast<std::size_t>(i)] = true;
    }
    // The next step must then return to the first entry, closing the cycle.
    ASSERT_EQ(route::NextEsnEntry(i, step), first) << key;
  }
}

TEST_F(RouteCompilerTest, FilesThatCannotBeOpenedReadOrWritten) {
  const std::string missing = folder_.File("none.txt");
  // A missing layout returns false, with both texts set and no trailing newline on the error.
  EXPECT_FALSE(route::CompileRouteFile(missing, 572));
  EXPECT_EQ(Result().RouteErrorText, "Error opening file " + missing);
  EXPECT_EQ(Result().RouteSummaryText, "Problem opening Route file");

  ASSERT_TRUE(platform::WriteFileAtomic(folder_.File("blocked.txt"), "12\n"));
  // A folder where the route file would go makes the output unopenable, which also returns false.
  ASSERT_TRUE(std::filesystem::create_directories(folder_.File("blocked.rte")));
  EXPECT_FALSE(route::CompileRouteFile(folder_.File("blocked.txt"), 572));
  EXPECT_EQ(Result().RouteErrorText, "Error opening temporary file " + folder_.File("blocked.rte"));

  // A folder reads as a read failure: nothing compiled, no route file.
  ASSERT_TRUE(std::filesystem::create_directories(folder_.File("folder.txt")));
  // A folder as the layout opens but cannot be read. That returns true like a layout error, with a
  // newline-ended message and no route file.
  EXPECT_TRUE(route::CompileRouteFile(folder_.File("folder.txt"), 572));
  EXPECT_EQ(Result().RouteErrorText, "Error reading file " + folder_.File("folder.txt") + "\n");
  EXPECT_FALSE(platform::FileExists(folder_.File("folder.rte")));
}

TEST_F(RouteCompilerTest, TheRouteFileIsCutOnlyInTheFileName) {
  // Only the last extension of the file name is replaced. The dot in the folder "v1.2" is
  // untouched, a name with no extension gets ".rte" appended, and "a.b.txt" keeps "a.b".
  EXPECT_EQ(route::RouteFilePath("/srv/v1.2/Riverside_route.txt"), "/srv/v1.2/Riverside_route.rte");
  EXPECT_EQ(route::RouteFilePath("/srv/v1.2/Riverside_route"), "/srv/v1.2/Riverside_route.rte");
  EXPECT_EQ(route::RouteFilePath("a.b.txt"), "a.b.rte");
}

}  // namespace
}  // namespace routetest
