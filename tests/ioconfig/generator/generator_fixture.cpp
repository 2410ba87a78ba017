/*
 * Backs the generator tests with a private user database that has the export systems shaped, and
 * points CORVANE_HOME at that database's folder for the life of each test. SetupFor bundles the
 * three database connections, the systems folder and the optional worker and write-check seam, and
 * Generate hands that bundle to the generator. VersionFolder and Stamp rebuild the paths the tests
 * compare against, and ReadFolder reads a written folder back as file name to bytes.
 */
#include "tests/ioconfig/generator/generator_fixture.h"

#include <cstdlib>

#include "configdb/lookups/record_lookups.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace generatortest {

// Whether the variable existed is kept apart from its value, so the destructor can tell an unset
// variable from one that was set to an empty string.
HomeScope::HomeScope(const std::string& folder) {
  const char* home = std::getenv("CORVANE_HOME");
  had_ = home != nullptr;
  previous_ = home ? home : "";
  // The last argument of 1 lets setenv overwrite any value already set.
  setenv("CORVANE_HOME", folder.c_str(), 1);
}

// Puts back the earlier value, or removes the variable if there was none, so no test leaves
// CORVANE_HOME pointing at a folder it has deleted.
HomeScope::~HomeScope() {
  if (had_) {
    setenv("CORVANE_HOME", previous_.c_str(), 1);
  } else {
    unsetenv("CORVANE_HOME");
  }
}

// home_ reads db_.Folder() in its initializer, which only works because db_ is declared before
// home_ in the class. The export systems are shaped in the body, after both members exist.
GeneratorTest::GeneratorTest() : home_(db_.Folder()) { testsupport::userdb::ShapeExportSystems(db_); }

// A null worker or access pointer is passed through as it is; these are the defaults in the
// header.
ioconfig::GeneratorSetup GeneratorTest::SetupFor(ioconfig::GeneratorWorker* worker, ioconfig::VersionFolderAccess* access) {
  ioconfig::GeneratorSetup setup;
  setup.db = {db_.Catalogue(), db_.User(), db_.Scratch()};
  setup.systemsFolder = SystemsFolder();
  setup.worker = worker;
  setup.access = access;
  return setup;
}

CString GeneratorTest::Generate(const CString& systemName, ioconfig::GeneratorWorker* worker,
                                ioconfig::VersionFolderAccess* access) {
  return ioconfig::GenerateSystemFiles(SetupFor(worker, access), systemName);
}

std::string GeneratorTest::SystemsFolder() const { return platform::JoinPath(db_.Folder(), "Tavix_Systems"); }

// The system's modify stamp in the user database is also the name of its version folder.
std::string GeneratorTest::Stamp(const std::string& systemName) {
  return configdb::GetSystemModifyStamp(db_.User(), CString(systemName)).str();
}

// Gives <systems folder>/<system name>/<stamp>. The const_cast is there because Stamp is not a
// const member.
std::string GeneratorTest::VersionFolder(const std::string& systemName) const {
  return platform::JoinPath(platform::JoinPath(SystemsFolder(), systemName),
                            const_cast<GeneratorTest*>(this)->Stamp(systemName));
}

// A folder that cannot be listed gives an empty map, and subfolders are skipped, so only plain
// files show up.
std::map<std::string, std::string> GeneratorTest::ReadFolder(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, "*", entries)) return files;
  for (const auto& e : entries) {
    if (e.isFolder) continue;
    std::string bytes;
    platform::ReadWholeFile(platform::JoinPath(folder, e.name), bytes);
    files[e.name] = bytes;
  }
  return files;
}

}  // namespace generatortest
