// The AutoMap tab of the real window: the groups it lists, the panel,
// Up and Dn, Perform AutoMap with its questions, Export through the save
// dialog and Import through the open dialog, and the defaults file of the
// program folder.
#include <fstream>
#include <sstream>

#include "ioconfig/mapping/automap/automap_settings_file.h"
#include "ioconfig/mapping/automap/automap_tab.h"
#include "platform/files.h"
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using Strings = std::vector<std::string>;

std::string ReadBytes(const std::string& path) {
  // Reads the whole file in binary, so "\r\n" and embedded NULs come back unchanged.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Binary mode writes the bytes as given, with no newline translation.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The text with its generation line made again over the changed lines.
std::string Resealed(const std::string& text) {
  // Cuts at "  Generated " and adds a fixed generation line. It then adds the check value computed
  // over everything before it, so CheckAutoMapSettingsText accepts the edited text. If the marker
  // is missing, the whole text is kept.
  std::string body = text.substr(0, text.find("  Generated "));
  body += "  Generated 20261213 01:00:00 1765587600 ";
  return body + ioconfig::AutoMapCheckValue(body).str() + "\n";
}

class AutoMapWindowTest : public MappingWindowTest {
protected:
  static ioconfig::AutoMapTab& Tab(ui::Dialog& d) {
    // Reaches the AutoMap tab through the dialog's mapping part. d must be the IoConfigDlg.
    return static_cast<ioconfig::MappingPagesLink&>(static_cast<IoConfigDlg&>(d).Mapping()).AutoMap();
  }
  // Files go in the database fixture's folder, so the dialogs' paths and the defaults file are
  // looked up there.
  std::string Path(const std::string& name) { return db_.Folder() + "/" + name; }
};

TEST_F(AutoMapWindowTest, TheTabListsTheGroupsAndThePanelEditsTheSelectedOne) {
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "AutoMap", [&](ui::Dialog& d, MappingPage& page) {
    // Column 1 shows "No", "Auto" or a start address, columns 6 and 7 show the planned start and
    // end, and column 2 shows the range.
    ASSERT_EQ(d.Report(kLeft).GetColumnCount(), 8);
    EXPECT_EQ(d.Report(kLeft).GetColumnHeading(6), "Start");
    const Strings names = Column(d, kLeft, 0);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[3], "DI  Value");
    EXPECT_EQ(Column(d, kLeft, 1)[9], "No");  // "DI  Count,Period"
    EXPECT_EQ(Column(d, kLeft, 2)[3], "Bit Read");
    EXPECT_EQ(Column(d, kLeft, 6)[3], "10003");
    EXPECT_EQ(Column(d, kLeft, 7)[3], "10004");

    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 3));
    EXPECT_TRUE(d.Button(ioconfig::kAutoMapThisParameter).GetCheck());
    // A fresh DI Value follows on: radio 0 is selected and the start edit is disabled until
    // Specify Address is clicked.
    EXPECT_EQ(d.GetCheckedRadio(ioconfig::kFollowOn), 0);
    EXPECT_FALSE(d.Item(ioconfig::kStartAddressEdit).IsEnabled());
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSpecifyAddress));
    EXPECT_TRUE(d.Item(ioconfig::kStartAddressEdit).IsEnabled());
    // Typing updates both the group's own start in column 1 and the planned start in column 6
    // right away, and marks the page changed.
    ASSERT_TRUE(ui::user::TypeText(d, ioconfig::kStartAddressEdit, "10100"));
    EXPECT_EQ(Column(d, kLeft, 1)[3], "10100");
    EXPECT_EQ(Column(d, kLeft, 6)[3], "10100");
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());

    // Dn within the bit inputs: "DI  Value" is the last of them, so nothing moves;
    // Up moves it above "Any  Error".
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kAutoMapDown));
    EXPECT_EQ(Column(d, kLeft, 0)[3], "DI  Value");
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kAutoMapUp));
    EXPECT_EQ(Column(d, kLeft, 0)[2], "DI  Value");
    EXPECT_EQ(ui::GetFirstSelectedItem(d.Report(kLeft)), 2);

    // What Save stores first.
    static_cast<IoConfigDlg&>(d).Mapping().SaveAutoMapSettings(userdb::kModbusDefault);
    // After the Up, DInValue is at position 2. MapOrder is twice (position + 1), so positions 0 to
    // 3 store 2, 4, 6 and 8.
    EXPECT_EQ(UserRows(page, "SELECT Description, StartAddr, MapOrder FROM TempAutomap WHERE SystemID = 1 AND "
                             "MapOrder <= 8 ORDER BY MapOrder"),
              (Strings{"DOutDesired|-1|2", "DOutActual|-1|4", "DInValue|10100|6", "AnyError|-1|8"}));
  });
}

TEST_F(AutoMapWindowTest, PerformAsksTheWarningAndMapsThePlannedAddresses) {
  db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "DI", "value"), 10500);
  const std::string warning =
      "Please be aware that the AutoMap process will erase all previous mapping. \n\nDo you want to perform AutoMap "
      "now?";
  // The scripted answers come in order: Yes to the warning, OK to the completion box, then No to
  // the save question when the window closes.
  script_.ExpectBox("AutoMap Warning", ui::IDYES);
  script_.ExpectBox("AutoMap completed.", ui::IDOK);
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "AutoMap", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kPerformAutoMap));
    // After the run the button shows its normal text again.
    EXPECT_EQ(d.GetItemText(ioconfig::kPerformAutoMap), "Perform AutoMap");
    const Strings transcript = script_.Transcript();
    EXPECT_NE(std::find(transcript.begin(), transcript.end(), "box [AutoMap Warning] " + warning + " -> 6"),
              transcript.end());
    const Strings map = UserRows(
        page,
        "SELECT p.ParamName || '@' || m.ADDR FROM TempMODBUSMap AS m JOIN IOParams_View AS p USING (IOParamID) WHERE "
        "p.SystemID = 1 ORDER BY m.ADDR");
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map.front(), "desired@1");
    // The mapping added before the window opened is gone, as the warning says.
    EXPECT_EQ(std::count(map.begin(), map.end(), "value@10500"), 0);
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
  });
}

TEST_F(AutoMapWindowTest, ExportWritesTheSealedFileAndImportRefusesAChangedOne) {
  const std::string exported = Path("North.txt");
  const std::string changed = Path("Changed.txt");
  // The save dialog is given "North" with no extension; the file is written as North.txt.
  script_.ExpectFile("Export", Path("North"));
  script_.ExpectFile("Import", changed);
  script_.ExpectBox("is not a valid Automap file", ui::IDOK);
  script_.ExpectFile("Import", exported);
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "AutoMap", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kAutoMapExport));
    const std::string bytes = ReadBytes(exported);
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_TRUE(bytes.starts_with("AutoMap Settings for Modbus Default\r\n\r\n DO Desired         | Auto  | Bit Write  | "
                                  "Min  \r\n"));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // FromDiskText converts the CRLF bytes back before the check.
    EXPECT_EQ(ioconfig::CheckAutoMapSettingsText(ioconfig::FromDiskText(bytes)), ioconfig::AutoMapFileCheck::kValid);

    std::string edited = bytes;
    // Replaces 8 characters, "| Auto  ", in the first Bit Read row, "DO  Actual" at position 1,
    // with "| No    ". The seal then no longer matches.
    edited.replace(edited.find("| Auto  | Bit Read"), 8, "| No    ");
    WriteBytes(changed, edited);
    const Strings before = Column(d, kLeft, 1);
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kAutoMapImport));
    // The refused import leaves the take-part column as it was.
    EXPECT_EQ(Column(d, kLeft, 1), before);

    // The same change sealed again is taken.
    WriteBytes(exported, ioconfig::ToDiskText(Resealed(ioconfig::FromDiskText(edited))));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kAutoMapImport));
    EXPECT_EQ(Column(d, kLeft, 1)[1], "No");
    // A group set to "No" is stored with StartAddr 0.
    EXPECT_EQ(UserRows(page, "SELECT StartAddr FROM TempAutomap WHERE SystemID = 1 AND Description = 'DOutActual'"),
              Strings{"0"});
  });
}

TEST_F(AutoMapWindowTest, FilesThatCannotBeOpenedOrReadChangeNothing) {
  // 21 bytes, including the embedded NUL and two control bytes. The length argument keeps the
  // string from stopping at the NUL.
  WriteBytes(Path("binary.txt"), std::string("AutoMap\0Settings\r\n\x01\x02", 21));
  // 3000 characters with no lines: this one gets the "too long" message, not the plain one.
  WriteBytes(Path("long.txt"), std::string(3000, 'x'));
  // Sealed, but with sizes no range holds: beyond an int once in bits, and
  // at the int's limit already.
  const std::string head = "AutoMap Settings for Damaged\n\n";
  const std::string tail = "\n" + std::string(ioconfig::kAutoMapMarkerLine) + "\n  Generated ";
  WriteBytes(Path("huge words.txt"),
             ioconfig::ToDiskText(Resealed(head + " DI Value | Auto | Word Read | 134217728\n" + tail)));
  WriteBytes(Path("huge bits.txt"),
             ioconfig::ToDiskText(Resealed(head + " DO Desired | 5 | Bit Write | 2147483647\n" + tail)));
  // The export fails because the folder does not exist. The five imports that follow are missing,
  // binary, long, huge words and huge bits, each refused.
  script_.ExpectFile("Export", Path("no folder/North.txt"));
  script_.ExpectBox("Error opening file", ui::IDOK);
  script_.ExpectFile("Import", Path("missing.txt"));
  script_.ExpectBox("Error opening file", ui::IDOK);
  script_.ExpectFile("Import", Path("binary.txt"));
  script_.ExpectBox("is not a valid Automap file", ui::IDOK);
  script_.ExpectFile("Import", Path("long.txt"));
  script_.ExpectBox("is not a valid Automap file\n or it is too long.", ui::IDOK);
  for (const char* name : {"huge words.txt", "huge bits.txt"}) {
    script_.ExpectFile("Import", Path(name));
    // The box names the file by its first 44 characters, however long the
    // temporary folder's path.
    script_.ExpectBox("File " + Path(name).substr(0, 44) + " is not a valid Automap file", ui::IDOK);
  }
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "AutoMap", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kAutoMapExport));
    // The export stored the settings before it asked for the file.
    const Strings stored = UserRows(page, "SELECT * FROM TempAutomap ORDER BY ID");
    EXPECT_EQ(stored.size(), 16u);
    const Strings shown = Column(d, kLeft, 1);
    // One click per scripted import, so every file case runs against the same shown and stored
    // state.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ui::user::Click(d, ioconfig::kAutoMapImport));
    EXPECT_EQ(Column(d, kLeft, 1), shown);
    EXPECT_EQ(UserRows(page, "SELECT * FROM TempAutomap ORDER BY ID"), stored);
  });
}

TEST_F(AutoMapWindowTest, TheDefaultsFileIsAppliedQuietlyAndStoredAndItsInfoShown) {
  std::string text = "AutoMap Settings for Defaults\n\nAutoMap Settings Info: Pumps first\n"
                     " DI Value | No | Bit Read | Min\n AI Value | Auto | Word Read | Min\n\n" +
                     std::string(ioconfig::kAutoMapMarkerLine) + "\n  Generated ";
  // A sealed file with an info line and two groups, written under the defaults file name so that
  // opening the tab applies it.
  WriteBytes(Path(ioconfig::kAutoMapDefaultsFile), ioconfig::ToDiskText(Resealed(text)));
  // The only box before closing: the file's info text is shown, and its settings are applied
  // without asking.
  script_.ExpectBox("AutoMap Settings Info\nPumps first", ui::IDOK);
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "AutoMap", [&](ui::Dialog& d, MappingPage& page) {
    const Strings names = Column(d, kLeft, 0);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(Column(d, kLeft, 1)[static_cast<std::size_t>(RowWith(d, kLeft, 0, "DI  Value"))], "No");
    // The groups the file names in its order; the others take part, each
    // behind the first block of its range.
    EXPECT_EQ(names[0], "DO  Desired");
    EXPECT_EQ(names[1], "DI  Value");
    EXPECT_EQ(names[4], "AI  Value");
    EXPECT_EQ(names[5], "DI  Count");
    EXPECT_EQ(Column(d, kLeft, 1)[static_cast<std::size_t>(RowWith(d, kLeft, 0, "DI  Count,Period"))], "Auto");
    // The applied defaults are already stored, one row per group, without Save being pressed.
    EXPECT_EQ(UserRows(page, "SELECT COUNT(*) FROM TempAutomap WHERE SystemID = 1"), Strings{"16"});
  });
}

}  // namespace
}  // namespace mappingtest
