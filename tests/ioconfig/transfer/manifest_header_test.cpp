// The manifest of the shaped fixture systems and the register-type header
// of the built catalogue.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "ioconfig/transfer/export/manifest.h"
#include "ioconfig/transfer/export/reg_io_header.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using namespace ioconfig;
namespace userdb = testsupport::userdb;

// Tests WriteManifest on the fixture systems and GenerateRegIoTypesHeader on a writable copy of
// the built catalogue. ManifestTest::Manifest writes one system's manifest into a temporary
// folder, expects no problem and a file named from system and date, and returns the text. Count
// tallies overlapping hits by stepping one byte past each, which the tests use to count repeated
// lines. RegHeaderTest copies the fixture's catalogue so inserts into its type tables touch only
// the copy. The header test ends by compiling the output with a C compiler against stub macros.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ManifestTest : public generatortest::GeneratorTest {
protected:
  std::string Manifest(testsupport::UserDbFixture& db, const std::string& system, const std::string& bus) {
    ManifestRequest request;
    request.db = {db.Catalogue(), db.User(), db.Scratch()};
    request.folder = out_.Path();
    request.systemName = system;
    request.busType = bus;
    request.date = "20260101";
    CString problem;
    const std::string path = WriteManifest(request, &problem);
    EXPECT_EQ(problem.str(), "");
    // The file name is the system name, an underscore, the request's date and .TXT, inside the
    // output folder.
    EXPECT_EQ(path, out_.File(system + "_20260101.TXT"));
    return testsupport::ReadFileText(path);
  }
  testsupport::TempFolder out_;
};

TEST_F(ManifestTest, ModbusAndMuxLinesNameTheirAddresses) {
  const std::string modbus = Manifest(db_, "Modbus Default", "MODBUS");
  // rfind at position 0 checks that the text starts with the title line; every line ends in CR LF.
  EXPECT_EQ(modbus.rfind("Tavix  config\r\n", 0), 0u) << modbus;
  EXPECT_NE(modbus.find("\r\nI/O 1 [DI] =  Input 10017\r\n"), std::string::npos) << modbus;
  EXPECT_NE(modbus.find("\r\nI/O 2 [DI] = Unused\r\n"), std::string::npos);
  EXPECT_NE(modbus.find("\r\nNetwork 1\r\nUnit "), std::string::npos);
  EXPECT_NE(modbus.find("\r\nNetwork 2 (from Network 1, Unit "), std::string::npos);
  EXPECT_EQ(modbus.substr(modbus.size() - 5), "End\r\n");

  // A DO at 517 is point 5 of channel 3; a DI in the input block keeps its
  // channel and point.
  db_.Exec("UPDATE TempIVC_MUXMap SET ADDR = 517, Channel = 3 WHERE ADDR = 5");
  // The mux manifest has its own title and labels each point IVC<channel> Input or Output <point>.
  const std::string mux = Manifest(db_, "IVC Mux", "IVC MUX");
  EXPECT_EQ(mux.rfind("Tavix IVC config\r\n", 0), 0u) << mux;
  EXPECT_NE(mux.find("[DO] = IVC3 Output 5\r\n"), std::string::npos) << mux;
  EXPECT_NE(mux.find("[DI] = IVC1 Input 6\r\n"), std::string::npos) << mux;
}

TEST_F(ManifestTest, BitListsStopAtTheCountAndNamesStayInTheFolder) {
  // The fixture with address lists gives 2560 output and 2560 input lines, and no input 2561, so
  // each list stops at its count.
  testsupport::UserDbFixture lists{testsupport::UserDbFixture::WithAddressLists{}};
  const std::string text = Manifest(lists, "Modbus Default", "MODBUS");
  EXPECT_EQ(Count(text, "\r\nMODBUS Output "), 2560u);
  EXPECT_EQ(Count(text, "\r\nMODBUS Input "), 2560u);
  EXPECT_NE(text.find("\r\nMODBUS Output 2560 = "), std::string::npos);
  // Small numbers are padded, so input 1 appears as "Input   1".
  EXPECT_NE(text.find("\r\nMODBUS Input   1 = "), std::string::npos);
  EXPECT_NE(text.find("\r\nMODBUS Input 2560 = "), std::string::npos);
  EXPECT_EQ(text.find("\r\nMODBUS Input 2561 = "), std::string::npos);

  // A selector text that would leave the folder is made a plain file name.
  lists.Exec("UPDATE TempSystems SET SystemName = '../up' WHERE SystemID = 1");
  ManifestRequest request;
  request.db = {lists.Catalogue(), lists.User(), lists.Scratch()};
  request.folder = out_.Path();
  request.systemName = "../up";
  request.busType = "MODBUS";
  request.date = "20260101";
  CString problem;
  const std::string path = WriteManifest(request, &problem);
  ASSERT_FALSE(path.empty()) << problem.str();
  // The path must start with the output folder and contain no "/../", so the name "../up" cannot
  // place the file elsewhere.
  EXPECT_EQ(path.rfind(out_.Path() + "/", 0), 0u) << path;
  EXPECT_EQ(path.find("/../"), std::string::npos) << path;
}

// The register header on a writable copy of the built catalogue.
class RegHeaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The catalogue is copied without overwriting and opened read-write, so the inserts below
    // change only the copy.
    ASSERT_TRUE(platform::CopyFile(source_.CataloguePath(), out_.File("catalogue.db"), false));
    ASSERT_EQ(sqlite3_open(out_.File("catalogue.db").c_str(), &db_), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(db_); }
  // Any failing statement fails the test and prints the statement.
  void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

  testsupport::UserDbFixture source_;
  testsupport::TempFolder out_;
  sqlite3* db_ = nullptr;
};

TEST_F(RegHeaderTest, HeaderCompilesWrapsEnumsAndStopsASelfNestingStruct) {
  // An enumeration of twelve long members, and a structure whose member
  // holds the structure itself.
  for (int m = 1; m <= 12; ++m) {
    // Member 2 gets a NULL value, so the header writes it with no value and C gives it one more
    // than the member before.
    Exec("INSERT INTO REG_IO_Enums (EnumID, Member, Value, enumOrder) VALUES (990, 'LONG_MEMBER_" + std::to_string(m) +
         "', " + (m == 2 ? std::string("NULL") : std::to_string(m)) + ", " + std::to_string(m) + ")");
  }
  Exec("INSERT INTO REG_IO_TYPES (KeyWord, VarName, EnumID) VALUES ('enum', 'Long members', 990)");
  // TopHolder holds an int and a SelfLoop, and SelfLoop's only member is SelfLoop, so its
  // expansion never ends without a depth limit.
  Exec("INSERT INTO REG_IO_TYPES (KeyWord, VarName, Type, Value, StructOrder) VALUES ('struct', 'TopHolder', 'int', "
       "'count', 1), ('struct', 'TopHolder', 'struct', 'SelfLoop', 2), ('struct', 'SelfLoop', 'struct', 'SelfLoop', 1)");
  CString problem;
  const std::string path = GenerateRegIoTypesHeader(db_, out_.Path(), &problem);
  ASSERT_EQ(path, out_.File("reg_io_types.h")) << problem.str();
  const std::string text = testsupport::ReadFileText(path);

  // The enumeration wraps after six members onto a new tab-indented line, and the NULL member
  // appears with no "= value".
  EXPECT_NE(text.find("//Long members\r\nenum \r\n{\r\n\tLONG_MEMBER_1 = 1, LONG_MEMBER_2, LONG_MEMBER_3 = 3, LONG_MEMBER_4 = "
                      "4, LONG_MEMBER_5 = 5, LONG_MEMBER_6 = 6,\r\n\tLONG_MEMBER_7 = 7"),
            std::string::npos)
      << text;
  // Each nested struct is written inline, one tab deeper per level.
  EXPECT_NE(text.find("typedef struct TopHolder\r\n{\r\n\tint\tcount;\r\n\tstruct\r\n\t{\r\n\t\tstruct\r\n"),
            std::string::npos);
  // Past eight levels, a note naming SelfLoop replaces further nesting, and TopHolder is still
  // closed.
  EXPECT_NE(text.find("SelfLoop nests deeper than 8 levels"), std::string::npos);
  EXPECT_NE(text.find("} TopHolder;\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n#define SysDBVersion\t\""), std::string::npos);
  EXPECT_GT(Count(text, "\r\nIO_DEF( "), 10u);
  EXPECT_GT(Count(text, "\r\nCARD_DEF( CARD_"), 10u);

  // The header is C: it compiles, and every table line gives its macro the
  // right number of arguments.
  const std::string user = out_.File("user.c");
  // The stub macros fix each table macro's argument count, and a table line with a different count
  // is a preprocessor error.
  ASSERT_TRUE(platform::WriteFileAtomic(
      user, "#define IO_DEF(t, v)\n#define IO_PAR(n, d, a, s, v)\n#define IO_END\n#define CARD_DEF(c, v)\n"
            "#define CARD_PAR(t, v)\n#define CARD_END\n#define RESERVE(n, v)\n#include \"reg_io_types.h\"\n"));
  // A C compiler named cc must be on the path, and its error output is shown on failure.
  const auto run = platform::RunProcess({"cc", "-fsyntax-only", "-I", out_.Path(), user}, "", 60000);
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
