// Finding a programmer in its folder by the name a list or command gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/program_lookup.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// FindProgramInFolder matches names ignoring case, with or without a .exe suffix on either side,
// and accepts a symlink whose target stays in the folder. It returns an empty string for a link
// leading out, a non-executable file, a folder, a step out with "..", an empty name or a missing
// program.
TEST(ProgramLookup, NamesIgnoreCaseAndExeButNeverLeaveTheFolder) {
  testsupport::TempFolder root;
  const std::string folder = root.File("OSRFW");
  fs::create_directories(folder);
  auto program = [&](const std::string& name, bool executable = true) {
    std::ofstream(folder + "/" + name) << "#!/bin/sh\n";
    fs::permissions(folder + "/" + name, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  };
  program("TavixRemote_v275");
  program("tavixremote_v280.EXE");
  program("Plain_v1", false);
  std::ofstream(root.File("outside")) << "x";
  fs::permissions(root.File("outside"), fs::perms::owner_all);
  fs::create_symlink(root.File("outside"), folder + "/Escape_v1");
  fs::create_symlink("TavixRemote_v275", folder + "/Inside_v1");
  fs::create_directory(folder + "/Folder_v1");

  struct Case {
    const char* name;
    std::string found;
  };
  const Case cases[] = {
      {"TavixRemote_v275", folder + "/TavixRemote_v275"},
      {"TAVIXREMOTE_V275.exe", folder + "/TavixRemote_v275"},
      {"TavixRemote_v280.exe", folder + "/tavixremote_v280.EXE"},
      {"Inside_v1", folder + "/Inside_v1"},
      {"Escape_v1", ""},
      {"Plain_v1", ""},
      {"Folder_v1", ""},
      {"../outside", ""},
      {"", ""},
      {"..", ""},
      {"Missing_v1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::FindProgramInFolder(folder, c.name), c.found) << c.name;
  // The suffix is stripped ignoring case, but not when it would leave nothing.
  EXPECT_EQ(platform::WithoutExeSuffix("a.Exe"), "a");
  EXPECT_EQ(platform::WithoutExeSuffix(".exe"), ".exe");
}

}  // namespace
