// A system's folder from names a device reports: a name or version that is
// no plain folder name is refused, and nothing is made outside the systems
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "sysdef/system_compiler.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(SystemFolders, NamesWithSeparatorsOrDotsAreRefused) {
  testsupport::TempFolder temp;
  ::setenv("CORVANE_HOME", temp.Path().c_str(), 1);
  sysdef::SystemCompiler model;
  const std::string systems = temp.Path() + "/Tavix_Systems";
  struct Case {
    const char* name;
    const char* version;
    int located;
  } cases[] = {
      {"..", "20240101_000000", sysdef::kSystemFolderMissing},
      {".", "20240101_000000", sysdef::kSystemFolderMissing},
      {"../../outside", "20240101_000000", sysdef::kSystemFolderMissing},
      {"Farm\\..\\x", "20240101_000000", sysdef::kSystemFolderMissing},
      {"Farm", "..", sysdef::kVersionFolderMissing},
      {"Farm", "../../../outside", sysdef::kVersionFolderMissing},
      {"Farm", "a\\b", sysdef::kVersionFolderMissing},
      {"Farm", "20240101_000000", sysdef::kVersionFolderFound},
      {"Farm..North", "..20240101", sysdef::kVersionFolderFound},  // dots inside a name are fine
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model.SelectSystem(c.name, c.version, true), c.located) << c.name << " " << c.version;
    if (c.located == sysdef::kVersionFolderFound) {
      EXPECT_EQ(model.versionFolder, systems + "/" + c.name + "/" + c.version);
      EXPECT_TRUE(platform::FolderExists(model.versionFolder));
    } else {
      EXPECT_TRUE(model.versionFolder.empty());
    }
  }
  EXPECT_FALSE(platform::FolderExists(temp.Path() + "/outside"));
  EXPECT_FALSE(platform::FolderExists(temp.Path() + "/x"));
  ::unsetenv("CORVANE_HOME");
}

}  // namespace
