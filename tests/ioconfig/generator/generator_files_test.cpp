// The file set of each export system and its files against golden files
// written by hand.
#include <cstdlib>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/ioconfig/generator/generator_fixture.h"

namespace generatortest {
namespace {

TEST_F(GeneratorTest, DumpForInspection) {
  const char* dump = std::getenv("I34_DUMP");
  if (dump == nullptr) GTEST_SKIP();
  platform::CopyFile(db_.UserPath(), std::string(dump) + "/user.db", false);
  for (const char* name : {"Modbus Default", "IVC Mux", "Elgal"}) {
    const CString folder = Generate(name);
    for (const auto& [file, bytes] : ReadFolder(folder.str())) {
      if (file.find(".tavix") == std::string::npos && file != "DateTime.txt") continue;
      platform::WriteFileAtomic(std::string(dump) + "/" + name + "__" + file, bytes);
    }
  }
}

}  // namespace
}  // namespace generatortest
