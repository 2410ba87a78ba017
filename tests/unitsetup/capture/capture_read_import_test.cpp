// "&Read Capture": the import choices and the texts of a failed fetch.
#include <gtest/gtest.h>

#include "unitsetup/capture/capture_read_import.h"

namespace capture {
namespace {

// States 0 and 4 give three choices, and states 5 and 6 give two. The first two choices and their
// flags are the same in every state; only the third, flagged 32 | 0x13, is dropped.
TEST(HostImport, ChoicesDropTheMonitorLoadOnceTheVersionIsThere) {
  for (int state : {0, 4, 5, 6}) {
    SCOPED_TRACE(state);
    const std::vector<HostImportChoice> choices = HostImportChoices(state);
    ASSERT_EQ(choices.size(), state >= 5 ? 2u : 3u);
    EXPECT_STREQ(choices[0].text, "Import Host system into Database under a modified name");
    EXPECT_EQ(choices[0].flags, 32u);
    EXPECT_STREQ(choices[1].text, "Replace version in the Database with version from Host");
    EXPECT_EQ(choices[1].flags, 32u | 0x10u);
    if (choices.size() == 3) {
      EXPECT_EQ(choices[2].flags, 32u | 0x13u);
    }
  }
  // Each fetch result of 0 or below is paired with the text HostFetchFailureText must give.
  // Streaming the result into the failure message names the entry that failed.
  const std::pair<int, const char*> texts[] = {
      {0, "No system captured in Host"},           {-1, "System captured in Host is empty"},
      {-2, "Couldn't open TVZ file"},              {-3, "Error extracting capture from Host"},
      {-4, "Error loading capture from Host"},     {-9, "Couldn't fetch capture from Host"},
  };
  for (const auto& [result, text] : texts) EXPECT_EQ(HostFetchFailureText(result), text) << result;
}

}  // namespace
}  // namespace capture
