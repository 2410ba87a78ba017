/*
 * Covers the text, checksum, file, path and profile helpers of the platform layer. Most tests work
 * inside a TempFolder. The path and locale tests set process environment variables and the current
 * folder, then unset or restore them. The profile tests open the same INI file through separate
 * Profile objects to show that each write reaches disk, and that Reload or a fresh object reads it
 * back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/crc16.h"
#include "platform/cstring.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(CStringTest, MembersTheDialogCodeUses) {
  CString s = "  Unit 742 (Part)  ";
  s.Trim();
  EXPECT_EQ(s, "Unit 742 (Part)");
  // After Trim the text is "Unit 742 (Part)" with 0-based positions: '7' at 5, "Part" at 10 and
  // the last space at 8. Mid past the end and Left with a negative count both give an empty
  // string.
  EXPECT_EQ(s.Left(4), "Unit");
  EXPECT_EQ(s.Mid(5, 3), "742");
  EXPECT_EQ(s.Mid(50), "");
  EXPECT_EQ(s.Right(6), "(Part)");
  EXPECT_EQ(s.Left(-1), "");
  EXPECT_EQ(s.Find('7'), 5);
  EXPECT_EQ(s.Find("Part"), 10);
  EXPECT_EQ(s.Find("x"), -1);
  EXPECT_EQ(s.Find('U', 99), -1);
  EXPECT_EQ(s.ReverseFind(' '), 8);
  CString copy = s;
  // Replace returns how many it replaced, here the two spaces. An empty pattern replaces nothing.
  EXPECT_EQ(copy.Replace(" ", "__"), 2);
  EXPECT_EQ(copy, "Unit__742__(Part)");
  EXPECT_EQ(copy.Replace("", "x"), 0);
  EXPECT_EQ(CString("abc").MakeUpper(), "ABC");
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  CString f;
  // The first argument is inserted as text, so its "%d" is not read as a second format.
  f.Format("%s=%d", "%d", 5);  // outside text as an argument stays literal
  EXPECT_EQ(f, "%d=5");
  f.AppendFormat(" %03u", 7u);
  EXPECT_EQ(f, "%d=5 007");
  EXPECT_EQ("a" + CString("b") + 'c', "abc");

  CString list = "COM1, COM3,,COM9";
  int pos = 0;
  std::vector<std::string> tokens;
  // Tokenize advances pos past each token and sets it negative when none is left. Each of ',' and
  // ' ' is a delimiter, and the empty field between the two commas is skipped.
  for (CString t = list.Tokenize(", ", pos); pos >= 0; t = list.Tokenize(", ", pos)) tokens.push_back(t.str());
  EXPECT_EQ(tokens, (std::vector<std::string>{"COM1", "COM3", "COM9"}));
}

TEST(Crc16Test, StandardCheckValueAndChaining) {
  EXPECT_EQ(platform::Crc16Modbus("123456789", 9), 0x4B37);
  uint16_t chained = platform::Crc16Modbus("12345", 5);
  // Passing the CRC of the first part as the start value continues it, giving the same result as
  // one call. With no bytes, the start value 0xFFFF is returned.
  EXPECT_EQ(platform::Crc16Modbus("6789", 4, chained), 0x4B37);
  EXPECT_EQ(platform::Crc16Modbus("", 0), 0xFFFF);
}

TEST(FilesTest, PatternsTreatBracesLiterallyAndIgnoreCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.TVX}", "old.tvx}", true},           {"*.TVX}", "old.tvx", false},     {"{Fake*}.expv3", "{Fake12}.EXPV3", true},
      {"{Fake*}.expv3", "Fake12.expv3", false}, {"Debug_?emDB", "Debug_MemDB", true}, {"*", "", true},
      {"a*b*c", "axxbyyc", true},              {"a*b*c", "axxbyy", false},      {"*.*", "noext", false},
  };
  // Braces are plain characters and case is ignored. '?' matches one character, '*' matches any
  // run including none, and "*.*" needs a real dot.
  for (const auto& c : cases) EXPECT_EQ(platform::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FilesTest, CopyMoveAppendAndList) {
  testsupport::TempFolder dir;
  const std::string a = dir.File("a.txt"), b = dir.File("b.txt");
  ASSERT_TRUE(platform::WriteFileAtomic(a, "first"));
  // The third argument refuses to overwrite: the first copy creates b.txt, and the second fails
  // and leaves "first".
  EXPECT_TRUE(platform::CopyFile(a, b, true));
  ASSERT_TRUE(platform::WriteFileAtomic(a, "second"));
  EXPECT_FALSE(platform::CopyFile(a, b, true));  // the existing target is left alone
  EXPECT_EQ(testsupport::ReadFileText(b), "first");
  EXPECT_TRUE(platform::CopyFile(a, b, false));
  EXPECT_EQ(testsupport::ReadFileText(b), "second");
  // MoveFile will not replace an existing target, but it moves to a new name.
  EXPECT_FALSE(platform::MoveFile(a, b));
  EXPECT_TRUE(platform::MoveFile(a, dir.File("c.txt")));
  EXPECT_TRUE(platform::AppendToFile(b, "+x", true));
  EXPECT_TRUE(platform::AppendToFile(b, "+y", false));
  EXPECT_EQ(testsupport::ReadFileText(b), "second+x+y");
  // "second+x+y" is 10 bytes.
  EXPECT_EQ(platform::FileSize(b), 10);
  EXPECT_TRUE(platform::CreateFolder(dir.File("x/y/z")));

  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(dir.Path(), "*", entries));
  // Listed here as b.txt, c.txt and the folder x.
  ASSERT_EQ(entries.size(), 3u);  // b.txt, c.txt, x: no temporary files left behind
  EXPECT_EQ(entries[0].name, "b.txt");
  EXPECT_TRUE(entries[2].isFolder);
  EXPECT_FALSE(platform::ListFolder(dir.File("missing"), "*", entries));
  EXPECT_TRUE(platform::DeleteFileQuiet(b));
  // Deleting a file that is already gone reports false.
  EXPECT_FALSE(platform::DeleteFileQuiet(b));
}

TEST(FilesTest, NamesFromOutsideStayInsideTheirFolder) {
  EXPECT_EQ(platform::MakeFileNameSafe("North: \"A\"/B\\C|D?*<>\x01"), "North_ _A__B_C_D_____");
  EXPECT_EQ(platform::MakeFileNameSafe(".."), "__");
  EXPECT_EQ(platform::JoinInside("/base", "sys/v2/file.tavix"), "/base/sys/v2/file.tavix");
  // JoinInside returns an empty string for an absolute path, a ".." or "." step, an empty step, a
  // backslash or an empty name.
  for (const char* bad : {"../etc/passwd", "/etc/passwd", "a/../../b", "a//b", "", "a\\..\\b", "./a"})
    EXPECT_EQ(platform::JoinInside("/base", bad), "") << bad;
}

TEST(PathsTest, ProgramFolderCurrentFolderAndCountry) {
  // CORVANE_HOME wins; without it, the folder is Corvane under XDG_DATA_HOME.
  setenv("CORVANE_HOME", "/tmp/corvane-home", 1);
  EXPECT_EQ(platform::ProgramFolder(), "/tmp/corvane-home");
  unsetenv("CORVANE_HOME");
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(platform::ProgramFolder(), "/tmp/xdg/Corvane");
  unsetenv("XDG_DATA_HOME");

  const std::string saved = platform::CurrentFolder();
  // The folder need not exist here, since ResolvePath joins relative names to it and leaves
  // absolute ones unchanged.
  platform::SetCurrentFolder("/work/folder");
  EXPECT_EQ(platform::ResolvePath("ErrorReports.txt"), "/work/folder/ErrorReports.txt");
  EXPECT_EQ(platform::ResolvePath("/abs/x"), "/abs/x");
  platform::SetCurrentFolder(saved);
  // BaseName also splits at backslashes.
  EXPECT_EQ(platform::BaseName("C:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(platform::DirName("/a/b.txt"), "/a");
  EXPECT_NE(platform::ExecutablePath().find("platform_tests"), std::string::npos);

  struct Case {
    const char *all, *messages, *lang, *country;
  } cases[] = {{nullptr, nullptr, "en_AU.UTF-8", "AU"},
               {"de_DE@euro", nullptr, "en_AU.UTF-8", "DE"},
               {nullptr, "fr_CA", "en_AU", "CA"},
               {nullptr, nullptr, "C", ""},
               {nullptr, nullptr, nullptr, ""}};
  // LC_ALL is read before LC_MESSAGES, and both before LANG. The country is the part after '_' up
  // to '.' or '@'. A locale without one, such as C, or no locale at all, gives an empty string.
  for (const auto& c : cases) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    EXPECT_EQ(platform::CountryFromLocale(), c.country);
  }
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

TEST(ProfileTest, CaseInsensitiveNamesAtomicSaveAndReload) {
  testsupport::TempFolder dir;
  const std::string path = dir.File("cfg/Corvane.ini");
  platform::Profile profile(path);
  // A missing file gives the default, and the first write creates the cfg folder and the file.
  EXPECT_EQ(profile.GetInt("log", "DebugLimit", 100000), 100000);
  EXPECT_TRUE(profile.WriteInt("log", "DebugLimit", 50000));
  EXPECT_TRUE(profile.WriteString("Unit:001", "Name", "Pump = north"));
  // Names ignore case, so this overwrites the value just written. The newline in the value is
  // saved as a space.
  EXPECT_TRUE(profile.WriteString("unit:001", "name", "Pump\nsouth"));  // same section and key
  EXPECT_EQ(profile.Sections().size(), 2u);
  EXPECT_EQ(profile.GetString("UNIT:001", "NAME"), "Pump south");

  platform::Profile reread(path);
  EXPECT_EQ(reread.GetInt("LOG", "debuglimit"), 50000);
  EXPECT_EQ(reread.GetString("Unit:001", "Name"), "Pump south");
  EXPECT_TRUE(reread.DeleteValue("Unit:001", "Name"));
  EXPECT_FALSE(reread.HasValue("Unit:001", "Name"));
  // reread deleted the value on disk, and Reload makes the first object see that.
  profile.Reload();
  EXPECT_FALSE(profile.HasValue("Unit:001", "Name"));

  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(dir.File("cfg"), "*", entries);
  // Only the INI file remains, so saving leaves no temporary file behind.
  EXPECT_EQ(entries.size(), 1u);
}

// A damaged profile of about a megabyte: 50,000 keys in one section and
// 50,000 sections of one key, some named twice in another case. Read at
// start-up, it must load in time proportional to its size: a lookup per
// key through the keys before it takes over a minute.
TEST(ProfileTest, AHundredThousandKeysLoadAndReadBack) {
  constexpr int kKeys = 50000;
  testsupport::TempFolder dir;
  const std::string path = dir.File("Corvane.ini");
  std::string text = "[Many]\n";
  for (int i = 0; i < kKeys; ++i) text += "Key" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
  text += "KEY7=again\n";  // the later value of a key wins
  for (int i = 0; i < kKeys; ++i) text += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  text += "[s9]\nk=nine\nother=1\n";  // a section named again goes on
  ASSERT_TRUE(platform::WriteFileAtomic(path, text));

  platform::Profile profile(path);
  const std::vector<std::string> keys = profile.Keys("many");
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(kKeys));
  EXPECT_EQ(keys.front(), "Key0");
  EXPECT_EQ(keys.back(), "Key" + std::to_string(kKeys - 1));
  // The sections are Many plus S0..S49999; the reopened s9 adds no section.
  EXPECT_EQ(profile.Sections().size(), static_cast<std::size_t>(kKeys) + 1);
  int wrong = 0;
  for (int i = 0; i < kKeys; ++i) {
    const std::string expected = i == 7 ? "again" : "v" + std::to_string(i);
    if (profile.GetString("Many", "key" + std::to_string(i)) != expected) ++wrong;
    // S9's k was replaced by "nine", so it is skipped here.
    if (i != 9 && profile.GetInt("s" + std::to_string(i), "K", -1) != i) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(profile.GetString("S9", "k"), "nine");
  EXPECT_EQ(profile.Keys("S9"), (std::vector<std::string>{"k", "other"}));

}

// Deleting from the middle keeps every later key and section found.
TEST(ProfileTest, DeletesKeepTheLaterNamesFound) {
  testsupport::TempFolder dir;
  const std::string path = dir.File("Corvane.ini");
  ASSERT_TRUE(platform::WriteFileAtomic(path, "[A]\nk1=1\nk2=2\nk3=3\n[B]\nk=b\n[C]\nk=c\n"));
  platform::Profile profile(path);
  // Names ignore case in deletes too.
  EXPECT_TRUE(profile.DeleteValue("a", "K2"));
  EXPECT_TRUE(profile.DeleteSection("b"));
  EXPECT_EQ(profile.GetString("A", "k3"), "3");
  EXPECT_EQ(profile.GetString("c", "K"), "c");
  EXPECT_TRUE(profile.WriteString("A", "K2", "again"));
  EXPECT_TRUE(profile.WriteString("B", "k", "back"));
  // Re-added names go to the end: K2 after k3, and B after C.
  EXPECT_EQ(profile.Keys("a"), (std::vector<std::string>{"k1", "k3", "K2"}));
  EXPECT_EQ(profile.Sections(), (std::vector<std::string>{"A", "C", "B"}));

  // A fresh object reads the same values back from the file.
  platform::Profile reread(path);
  EXPECT_EQ(reread.GetString("a", "k2"), "again");
  EXPECT_EQ(reread.GetString("b", "K"), "back");
  EXPECT_EQ(reread.GetString("C", "k"), "c");
}

}  // namespace
