// Fuzz target: a host transcript from outside, read and imported by every
// phase into a scratch working copy (the standard user database), once as a
// new system and once as units added to an existing one. Whatever the
// bytes, no statement may fail (everything from the file is bound or parsed
// into numbers first) and nothing may read or write outside its buffers.
// Each run is undone, so runs do not build on each other.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "configdb/sql_helpers.h"
#include "ioconfig/transfer/transcript/transcript_import.h"
#include "tests/ioconfig/transfer/scripted_import_owner.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

testsupport::UserDbFixture& Fixture() {
  static testsupport::UserDbFixture fx{testsupport::UserDbFixture::WithAddressLists{}};
  return fx;
}

void ImportOnce(const std::string& path, int state, const std::string& name) {
  testsupport::UserDbFixture& fx = Fixture();
  testsupport::ScriptedImportOwner owner(fx);
  owner.saveAnswer = "";
  if (configdb::SqlExec(fx.User(), "BEGIN", 1) != 0) std::abort();
  ioconfig::TranscriptImport import(owner);
  ioconfig::TranscriptImportRequest request{path, name, state};
  import.Run(request, 1681553730);
  if (configdb::SqlExec(fx.User(), "ROLLBACK", 1) != 0) std::abort();
  for (const std::string& message : owner.messages) {
    if (message.find(ioconfig::TranscriptImport::kSqlFailure) != std::string::npos) {
      std::fprintf(stderr, "SQL failure: %s\n", configdb::SqlLogNewest().GetString());
      std::abort();
    }
  }
  if (!import.ReportPath().empty()) std::remove(import.ReportPath().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = Fixture().Folder() + "/fuzz_" + std::to_string(getpid()) + ".expv3";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  ImportOnce(path, 0, "");
  ImportOnce(path, 7, "Modbus Default");
  std::remove(path.c_str());
  return 0;
}
