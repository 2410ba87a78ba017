// The configuration-file line helpers on the built catalogue.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "sysdef/writer/config_lines.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

// WriteLine appends CRLF to every line, the empty one included. The file is opened in binary mode,
// so the bytes read back are exactly those written. A null FILE gives false.
TEST(ConfigLinesTest, EveryLineEndsInCrLf) {
  testsupport::TempFolder folder;
  const std::string path = folder.File("Host.tavix");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(sysdef::WriteLine(file, "// Tavix Config"));
  EXPECT_TRUE(sysdef::WriteLine(file, ""));
  EXPECT_TRUE(sysdef::WriteLine(file, "PARVAL( alias2, 1 )"));
  std::fclose(file);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "// Tavix Config\r\n\r\nPARVAL( alias2, 1 )\r\n");
  EXPECT_FALSE(sysdef::WriteLine(nullptr, "x"));
}

TEST(ConfigLinesTest, KeywordsAreFoundByDescriptionAndOptionMask) {
  testsupport::UserDbFixture db;
  struct Case {
    const char* description;
    int mask;
    const char* keywords;
  };
  // Lookup matches the description exactly, case included, together with the option mask.
  // UnitOption yields two keywords joined by " | " with mask 3 and none with mask 0. The
  // description containing quotes finds nothing, like an unknown one.
  const Case cases[] = {
      {"SysOption", 0, "FORMAT_0 | BYTE_SIZE | LITTLE_ENDIAN"},
      {"UnitOption", 3, "HIBERNATE | NO_LONG_HAIL"},
      {"UnitOption", 0, ""},
      {"VirtIO Param Value", 0, "PARVAL"},
      {"virtio param value", 0, ""},
      {"No such keyword", 0, ""},
      {"SysOption' OR '1'='1", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sysdef::LookupKeyword(db.Catalogue(), c.description, c.mask), c.keywords) << c.description;
  }
}

}  // namespace
