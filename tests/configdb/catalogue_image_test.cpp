// The catalogue image the program carries: file properties, schema, row
// counts, views and the address ranges readers rely on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "configdb/connections/db_connections.h"
#include "configdb/sql_helpers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "resources/catalogue/catalogue_image.h"
#include "tests/support/temp_folder.h"

using namespace configdb;

namespace {

// Each test writes the embedded image to its own temporary file and opens that file read-only with
// SQLite. A test therefore sees only the image as shipped and cannot change it for the next test;
// TearDown closes the handle.
class CatalogueImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string_view image = resources::CatalogueImage();
    path_ = dir_.File("TavixIOSys.TVXSYS");
    // SQLite opens a file by path, so the bytes are written to disk first.
    ASSERT_TRUE(platform::WriteFileAtomic(path_, std::string(image)));
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(db_); }

  // Both helpers run a query that yields one value and pass the caller's line along with it.
  int Int(const std::string& sql) { return SqlQueryInt(db_, sql.c_str(), __LINE__); }
  std::string Text(const std::string& sql) { return SqlQueryText(db_, sql.c_str(), __LINE__).str(); }

  testsupport::TempFolder dir_;
  std::string path_;
  sqlite3* db_ = nullptr;
};

// The raw bytes are checked against the SQLite file format, and the opened database against them.
// 0x27400 is 160768 bytes, which is 157 pages of 1024 bytes. page_count × page_size equal to the
// size means no bytes follow the last page.
TEST_F(CatalogueImageTest, FilePropertiesAndVersion) {
  const std::string_view image = resources::CatalogueImage();
  // The SQLite header takes the first 100 bytes; this guard keeps the substring and byte 47 inside
  // the image.
  ASSERT_GE(image.size(), 100u);
  EXPECT_EQ(std::string(image.substr(0, 16)), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(image.size(), 0x27400u);  // 157 pages of 1024 bytes
  EXPECT_EQ(Int("PRAGMA page_size"), 1024);
  EXPECT_EQ(static_cast<std::size_t>(Int("PRAGMA page_count")) * 1024, image.size());
  EXPECT_EQ(Int("PRAGMA schema_version") > 0, true);
  EXPECT_EQ(Text("PRAGMA encoding"), "UTF-8");
  EXPECT_EQ(Text("PRAGMA journal_mode"), "delete");
  // Offset 44 holds the 4-byte big-endian schema format number, so its low byte is at 47.
  EXPECT_EQ(static_cast<unsigned char>(image[44 + 3]), 4);  // schema format 4
  EXPECT_EQ(Text("SELECT SysDBVersion FROM Version"), "1.12");
  EXPECT_EQ(Text("SELECT AppVersion FROM Version"), "3.26.42");
}

TEST_F(CatalogueImageTest, PassesTheCommandLineIntegrityCheck) {
  // The external sqlite3 tool checks the same file independently. A start error of 0 means the
  // tool was found, and exactly "ok\n" is its output when it finds no problem.
  const platform::RunResult run = platform::RunProcess({"sqlite3", path_, "PRAGMA integrity_check"}, "", 20000);
  ASSERT_EQ(run.startError, 0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "ok\n");
}

// The whole map is compared at once, so a missing table, an extra table or a changed row count
// each fail the test.
TEST_F(CatalogueImageTest, TablesAndRowCounts) {
  const std::map<std::string, int> expected = {
      {"Tavix", 28}, {"Version", 1}, {"BusTypes", 6}, {"BusParams", 7}, {"BusParamsCombinations", 12},
      {"MapIOType", 18}, {"IVCMap", 21}, {"ELGALCard", 4}, {"ELGALMap", 1}, {"MODBUS_CompatMode", 12},
      {"MODBUS_PredefMode", 7}, {"SystemTypes", 2}, {"UnitTypes", 4}, {"BaseUnit", 2}, {"HostUnit", 2},
      {"Platform", 5}, {"Cards", 15}, {"PlatformBaseunitCombinations", 5}, {"PlatformCardCombinations", 16},
      {"HardwareVersion", 17}, {"CardIO", 86}, {"IOTypes", 18}, {"IOVersions", 13}, {"IOTypesTot", 37},
      {"IOParamNames", 64}, {"IOParam_Access", 2}, {"IOParam_Storage", 2}, {"DataTypes", 44}, {"MeasureUnit", 5},
      {"IOParameters", 204}, {"IOValues", 69}, {"IOTypeValueCombinations", 300}, {"IOParamProperties", 8},
      {"TargetConst", 4}, {"Firmwares", 152}, {"FirmwarePlatformCombinations", 148}, {"Firmware_CardSupport", 274},
      {"FirmwareBaseunitCombinations", 1}, {"FirmwareHostCombinations", 2}, {"HostParams", 29},
      {"HostParam_Bus", 78}, {"HostOptions", 30}, {"W2SHostParams", 8}, {"Region", 5}, {"RadioCompliance", 5},
      {"RadioOffset", 10}, {"RadioChannelBandWidth", 10}, {"RadioNetworkID", 3}, {"RadioSchemes", 5},
      {"CountrySchemes", 8}, {"RadioCycles", 4}, {"RouteOptimise", 2}, {"UnitSettingsTab", 6},
      {"UnitSettingComb", 14}, {"UnitSettingItems", 14}, {"SysTemplates", 8}, {"SysTemplateParams", 84},
      {"AutoMapGroups", 16}, {"REG_IO_TYPES", 176}, {"REG_IO_Enums", 73}, {"REG_IO_ReserveTypes", 13},
      {"sqlite_sequence", 27}, {"sqlite_stat1", 6}};
  std::map<std::string, int> actual;
  // SQLite's own tables are included, so sqlite_sequence and sqlite_stat1 appear in the expected
  // map.
  SqlRows tables(db_, "SELECT name FROM sqlite_master WHERE type='table'", __LINE__);
  while (tables.Next()) {
    const std::string name = tables.Text(0).str();
    // The name is double-quoted as an identifier so that any table name can be counted.
    actual[name] = Int("SELECT COUNT(*) FROM \"" + name + "\"");
  }
  EXPECT_EQ(actual, expected);
}

// The catalogue's 63 tables minus the two sqlite_ ones give the 61 counted here.
TEST_F(CatalogueImageTest, EveryTableStartsWithItsIdKey) {
  SqlRows tables(db_, "SELECT name, sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", __LINE__);
  int count = 0;
  while (tables.Next()) {
    const std::string sql = tables.Text(1).str();
    // The search runs over the CREATE statement as written, so ID must be the first column,
    // directly after the opening parenthesis.
    EXPECT_NE(sql.find("(ID INTEGER PRIMARY KEY"), std::string::npos) << tables.Text(0).str();
    ++count;
  }
  EXPECT_EQ(count, 61);
  // Declared types are kept as written, including the quoted column names.
  SqlRows columns(db_, "SELECT name, type FROM pragma_table_info('DataTypes')", __LINE__);
  std::string list;
  while (columns.Next()) list += columns.Text(0).str() + " " + columns.Text(1).str() + ";";
  // Column names with spaces, such as "IVC 64", come back as declared.
  EXPECT_EQ(list,
            "ID INTEGER;DataType CHAR(20);MODBus CHAR(20);Enum INTEGER;IVC 64 CHAR(20);IVC PRO CHAR(20);"
            "IVC MUX CHAR(20);ELGAL CHAR(20);Parallel Controller CHAR(20);TypeID INTEGER;Minimum INTEGER;"
            "Maximum INTEGER;Bits INTEGER;");
}

// Preparing a view fails if it names a table or column that does not exist. Stepping to the end
// must finish with SQLITE_DONE and not an error, and must give at least one row. Ordering by name
// keeps the failure messages in a stable order.
TEST_F(CatalogueImageTest, EveryViewSelectsRows) {
  SqlRows views(db_, "SELECT name FROM sqlite_master WHERE type='view' ORDER BY name", __LINE__);
  int count = 0;
  while (views.Next()) {
    const std::string name = views.Text(0).str();
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << name << ": " << sqlite3_errmsg(db_);
    int rc = 0;
    int rows = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ++rows;
    sqlite3_finalize(stmt);
    EXPECT_EQ(rc, SQLITE_DONE) << name;
    EXPECT_GT(rows, 0) << name;
    ++count;
  }
  EXPECT_EQ(count, 27);
}

// Equal counts mean the view's joins neither drop nor duplicate a parameter. 204 distinct IDs
// against 204 rows in IOParameters means every IOParamID is unique.
TEST_F(CatalogueImageTest, ParameterViewHasOneRowPerParameter) {
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IOParameters_View"), Int("SELECT COUNT(*) FROM IOParameters"));
  EXPECT_EQ(Int("SELECT COUNT(DISTINCT IOParamID) FROM IOParameters"), 204);
  // DI version "0": value, count and period with their groups.
  EXPECT_EQ(Text("SELECT DataType || ',' || Access || ',' || Storage || ',' || UniqueMapAddress FROM "
                 "IOParameters_View WHERE IOType='DI' AND IOVersion='0' AND ParamName='value'"),
            "bit,R,RAM,1");
  // This reads the table and joins only the name table, not the view, so AutoMapID is checked by
  // numeric IDs.
  EXPECT_EQ(Int("SELECT AutoMapID FROM IOParameters p JOIN IOParamNames n ON p.ParamNameID=n.ParamNameID "
                "WHERE IOTypeID=3 AND IOVersionID=1 AND n.ParamName='count'"),
            7);
  EXPECT_EQ(Text("SELECT DataType FROM IOParameters_View WHERE IOType='DI' AND IOVersion='0' AND ParamName='period'"),
            "union32");
}

// Each row becomes DataType, Access, a space, then Start-End. For example, BIT, W, 1 and 10000
// give "BITW 1-10000;". The query has no ORDER BY, so the expected text follows the order in which
// each view returns its rows.
TEST_F(CatalogueImageTest, AddressRanges) {
  auto ranges = [&](const std::string& view) {
    std::string text;
    SqlRows rows(db_, ("SELECT DataType, Access, Start, End FROM " + view).c_str(), __LINE__);
    while (rows.Next()) {
      text += rows.Text(0).str() + rows.Text(1).str() + " " + rows.Text(2).str() + "-" + rows.Text(3).str() + ";";
    }
    return text;
  };
  EXPECT_EQ(ranges("MODBUSMapAddressRangeView"),
            "BITW 1-10000;BITR 10001-20000;BYTEW 20001-30000;BYTER 30001-40000;WORDW 40001-50000;WORDR 50001-60000;");
  EXPECT_EQ(ranges("IVC_MUXMAPAddressRangeView"), "BITW 1-2048;BITR 10001-12048;");
  EXPECT_EQ(ranges("IVC_64MapAddressRangeView"), "BITW 1-64;BITR 10001-10064;");
  EXPECT_EQ(ranges("Parallel_ControllerMAPAddressRangeView"), "BITW 1-48;BITR 10001-10048;");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM MapAddressRangeView"), 18);
  // Four ELGAL rows, each spanning 0-255, are part of the 18 rows in the combined view.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM MapAddressRangeView WHERE BusType='ELGAL' AND Start=0 AND End=255"), 4);
}

// A plain text sort would place "12V" before "5V", because '1' sorts before '5'. The value list
// must instead come in numeric order.
TEST_F(CatalogueImageTest, ValueListOrderIsNumericAfterTheVoltageSuffix) {
  std::string order;
  SqlRows rows(db_, "SELECT DISTINCT Value FROM IOValuesView WHERE IOType='AI' AND Version='0' AND ParamName='voltage'",
               __LINE__);
  while (rows.Next()) order += rows.Text(0).str() + ";";
  // Without values both searches would fail to match, so an empty list is reported on its own.
  EXPECT_FALSE(order.empty());
  EXPECT_LT(order.find("5V;"), order.find("12V;")) << order;
}

// The assembled tables agree with the vocabulary and with each other.
TEST_F(CatalogueImageTest, AssembledRowsAgreeWithTheVocabulary) {
  // Each query counts the rows that break one rule between the tables; the description is printed
  // beside any count that is not zero.
  const struct {
    const char* what;
    const char* countSql;
  } orphans[] = {
      {"card I/O without an I/O type row",
       "SELECT COUNT(*) FROM CardIO c WHERE NOT EXISTS (SELECT 1 FROM IOTypesTot t WHERE t.IOTypeID = c.IOTypeID AND "
       "t.IOVersionID = c.IOVersionID)"},
      {"I/O type row without parameters",
       "SELECT COUNT(*) FROM IOTypesTot t WHERE NOT EXISTS (SELECT 1 FROM IOParameters p WHERE p.IOTypeID = "
       "t.IOTypeID AND p.IOVersionID = t.IOVersionID)"},
      {"parameter of an unknown I/O type",
       "SELECT COUNT(*) FROM IOParameters p WHERE NOT EXISTS (SELECT 1 FROM IOTypesTot t WHERE t.IOTypeID = "
       "p.IOTypeID AND t.IOVersionID = p.IOVersionID) OR p.ParamNameID NOT IN (SELECT ParamNameID FROM IOParamNames) "
       "OR p.DataTypeID NOT IN (SELECT TypeID FROM DataTypes)"},
      {"value offered to a type without that parameter",
       "SELECT COUNT(*) FROM IOTypeValueCombinations c JOIN IOValues v ON c.IOValueID = v.IOValueID WHERE NOT EXISTS "
       "(SELECT 1 FROM IOParameters_View p JOIN IOTypes t ON t.IOType = p.IOType JOIN IOVersions r ON r.Version = "
       "p.IOVersion WHERE t.IOTypeID = c.IOTypeID AND r.IOVersionID = c.IOVersionID AND p.ParamName = v.ParamName)"},
      {"enumerated default outside its value list",
       "SELECT COUNT(*) FROM IOParameters_View p WHERE p.DefaultValue IS NOT NULL AND p.ParamName IN (SELECT "
       "ParamName FROM IOValues) AND NOT EXISTS (SELECT 1 FROM IOValuesView v WHERE v.IOType = p.IOType AND "
       "v.Version = p.IOVersion AND v.ParamName = p.ParamName AND v.Value = p.DefaultValue)"},
      {"template parameter unlike the I/O type's parameter",
       "SELECT COUNT(*) FROM SysTemplateParams s JOIN SysTemplates t ON s.TemplateID = t.TemplateID WHERE NOT EXISTS "
       "(SELECT 1 FROM IOParameters_View p WHERE p.IOType = t.TemplateType AND p.IOVersion = t.Version AND "
       "p.ParamName = s.ParamName AND p.DataType = s.DataType AND p.Access = s.Access AND p.Storage = s.Storage)"},
      {"template value outside its value list",
       "SELECT COUNT(*) FROM SysTemplateParams s JOIN SysTemplates t ON s.TemplateID = t.TemplateID WHERE s.ParamName "
       "IN (SELECT ParamName FROM IOValues) AND NOT EXISTS (SELECT 1 FROM IOValuesView v WHERE v.IOType = "
       "t.TemplateType AND v.Version = t.Version AND v.ParamName = s.ParamName AND v.Value = s.Value)"},
      {"platform firmware without exactly one platform",
       "SELECT COUNT(*) FROM Firmwares f WHERE f.Name LIKE 'Tavix%' AND f.Name <> 'TavixHost' AND (SELECT COUNT(*) "
       "FROM FirmwarePlatformCombinations c WHERE c.FirmwareID = f.FirmwareID) <> 1"},
      {"card support outside the firmware's platform",
       "SELECT COUNT(*) FROM Firmware_CardSupport s JOIN FirmwarePlatformCombinations f ON f.FirmwareID = "
       "s.FirmwareID WHERE NOT EXISTS (SELECT 1 FROM PlatformCardCombinations p WHERE p.PlatformID = f.PlatformID AND "
       "p.CardID = s.CardID)"},
      {"host limits of an unknown parameter or bus",
       "SELECT COUNT(*) FROM HostParam_Bus WHERE ParamID NOT IN (SELECT ParamID FROM HostParams) OR BusTypeID NOT IN "
       "(SELECT BusTypeID FROM BusTypes)"},
      {"enumeration title without members",
       "SELECT COUNT(*) FROM REG_IO_TYPES r WHERE KeyWord = 'enum' AND NOT EXISTS (SELECT 1 FROM REG_IO_Enums e "
       "WHERE e.EnumID = r.EnumID)"},
      {"reserved name of an unknown group",
       "SELECT COUNT(*) FROM REG_IO_TYPES WHERE KeyWord = 'RESERVE' AND Type NOT IN (SELECT Type FROM "
       "REG_IO_ReserveTypes)"},
  };
  for (const auto& check : orphans) EXPECT_EQ(Int(check.countSql), 0) << check.what;

  // Examples and rules stated for these tables.
  EXPECT_EQ(Text("SELECT Name || ' ' || Version || ' ' || ReleaseDate FROM Firmwares WHERE FirmwareID = 1"),
            "TavixHost 1.86 2012-05-10");
  // Firmware rows by ID, with the SAF flag, and the per-platform views that join firmware to card
  // types.
  EXPECT_EQ(Text("SELECT Name || ' ' || Version || ' ' || ReleaseDate || ' ' || SAF FROM Firmwares WHERE "
                 "FirmwareID = 5"),
            "TavixRemote 2.51 2011-08-06 1");
  EXPECT_EQ(Int("SELECT SAF FROM FirmwarePlatform_View WHERE Name = 'TavixRemote' AND FirmwareVersion = '2.75' AND "
                "CardType = '753'"),
            1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM FirmwarePlatform_View WHERE Name = 'TavixRemote2x2Tot' AND FirmwareVersion = "
                "'2.75' AND CardType = '848'"),
            1);
  EXPECT_EQ(Int("SELECT ScriptSupport FROM FirmwarePlatform_View WHERE Name = 'TavixDCP' AND FirmwareVersion = "
                "'3.34' AND CardType = '776'"),
            1);
  EXPECT_EQ(Text("SELECT UnitType FROM FirmwareHost_View WHERE Name = 'TavixHost'"), "769");
  EXPECT_EQ(Text("SELECT UnitType FROM FirmwareBaseunit_View WHERE Name = '2-WireRTU'"), "797");
  // Default is bracket-quoted because DEFAULT is an SQL keyword.
  EXPECT_EQ(Text("SELECT [Default] || ' ' || Minimum || '-' || Maximum || '/' || Step FROM HostBusView WHERE "
                 "ParamName = 'BusID' AND BusType = 'MODBUS'"),
            "1 1-247/1");
  EXPECT_EQ(Text("SELECT [Default] FROM HostBusView WHERE ParamName = 'Interface' AND BusType = 'MODBUS'"), "RS485");
  EXPECT_EQ(Text("SELECT [Default] FROM HostBusView WHERE ParamName = 'Speed' AND BusType = 'MODBUS'"), "19200");
  // The shipped host rows: which bus types have how many, and a sample.
  EXPECT_EQ(Text("SELECT group_concat(BusType || ':' || n, ' ') FROM (SELECT BusType, COUNT(*) AS n FROM HostBusView "
                 "GROUP BY BusType ORDER BY BusType)"),
            "ELGAL:8 IVC 64:13 IVC MUX:9 IVC PRO:13 MODBUS:28 Parallel Controller:7");
  // When any of Minimum, Maximum or Step is NULL, the whole ' ' || … expression is NULL, so
  // COALESCE leaves only the default, as in "Yes" for ReverseBitOrder.
  struct HostRow {
    const char* param;
    const char* bus;
    const char* row;  // [Default], then Minimum-Maximum/Step when it has a range
  } hostRows[] = {
      {"TxDelay", "MODBUS", "4 0-50/1"},          {"TxDelay", "IVC 64", "6 0-50/1"},
      {"ErrorTimeOut", "IVC MUX", "10 0-600/1"},  {"ReverseBitOrder", "MODBUS", "Yes"},
      {"Speed", "IVC PRO", "9600"},               {"RefreshRemotes", "ELGAL", "0 0-255/15"},
      {"DoutDelay", "Parallel Controller", "0 0-1008/16"}, {"MaximumPeriod", "IVC PRO", "2 0-7/1"},
      {"alias30000", "MODBUS", "10001 0-60000/1"}, {"CoilOffset2", "MODBUS", "0 0-7680/1"},
      {"BusID", "IVC MUX", ""},                   {"MaximumPeriod", "Parallel Controller", ""},
  };
  for (const HostRow& r : hostRows) {
    EXPECT_EQ(Text(std::string("SELECT [Default] || COALESCE(' ' || Minimum || '-' || Maximum || '/' || Step, '') FROM "
                               "HostBusView WHERE ParamName = '") +
                   r.param + "' AND BusType = '" + r.bus + "'"),
              r.row)
        << r.param << " " << r.bus;
  }
  // PreDef has two MODBUS rows, joined in ID order: "2 1-7/1", then "1 0-1/1".
  EXPECT_EQ(Text("SELECT group_concat(r, ' ') FROM (SELECT [Default] || ' ' || Minimum || '-' || Maximum || '/' || "
                 "Step AS r FROM HostBusView WHERE ParamName = 'PreDef' ORDER BY ID)"),
            "2 1-7/1 1 0-1/1");
  // Ordering the subquery by IONumber gives the type-and-number labels in card order, for example
  // DI1 through DO4.
  EXPECT_EQ(Text("SELECT group_concat(IOType || IONumber, ' ') FROM (SELECT * FROM CardIO_View WHERE CardType = "
                 "'758' AND CardVersion = '0' ORDER BY IONumber)"),
            "DI1 DI2 DO3 DO4");
  EXPECT_EQ(Text("SELECT group_concat(ParamName || '=' || Value, ' ') FROM (SELECT * FROM SysTemplateParams WHERE "
                 "TemplateID = 1 AND ParamName IN ('port_cfg', 'voltage') ORDER BY ParamName)"),
            "port_cfg=ai4_20mA voltage=12V");
  // The members come in enumOrder, not in value order.
  EXPECT_EQ(Text("SELECT group_concat(Member || '=' || Value, ' ') FROM (SELECT * FROM REG_IO_Enums WHERE EnumID = "
                 "(SELECT EnumID FROM REG_IO_TYPES WHERE KeyWord = 'enum' AND VarName = 'Bits of datatypes') ORDER BY "
                 "enumOrder)"),
            "inEE=0x80 WRITE_ACCESS=0x40 READ_ACCESS=0x20 DATA_TYPE=0x1f");
  // One count per parameter name that has a value list, in name order.
  EXPECT_EQ(Text("SELECT group_concat(n || ':' || c, ' ') FROM (SELECT ParamName AS n, COUNT(*) AS c FROM IOValues "
                 "GROUP BY ParamName ORDER BY ParamName)"),
            "baud:5 baudrate:14 control:2 format:12 function:14 port_cfg:10 protocol:3 voltage:9");
}

}  // namespace
