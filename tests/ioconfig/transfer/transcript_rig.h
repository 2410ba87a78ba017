#pragma once
// What the transcript import tests share: the standard user database with
// its address lists, a scripted owner, transcripts written into the
// fixture's folder, and a rig that runs single phases over a text.
#include <fstream>
#include <string>

#include "ioconfig/transfer/transcript/transcript_import.h"
#include "ioconfig/transfer/transcript/transcript_import_state.h"
#include "tests/ioconfig/transfer/scripted_import_owner.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace testsupport {

// The time every import of the tests starts at: 2024-01-02 03:04:05 UTC.
constexpr std::time_t kImportStart = 1704164645;

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string WriteText(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// One phase over a transcript text, on the fixture's working copy.
struct PhaseRig {
  PhaseRig(UserDbFixture& fx, const std::string& text, int systemId)
      : owner(fx), sql(fx.User(), fx.Catalogue()), context{reader, state, sql, owner} {
    reader.SetText(text);
    state.systemId = systemId;
  }
  ScriptedImportOwner owner;
  ioconfig::TranscriptReader reader;
  ioconfig::ImportState state;
  ioconfig::ImportSql sql;
  ioconfig::ImportContext context;
};

}  // namespace testsupport
