#pragma once
// An OSRFW folder in a temporary program folder, holding programmer files
// by name: empty files for listing, or copies of the stand-in programmer
// for runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace fwtest {

class Osrfw {
public:
  Osrfw() { std::filesystem::create_directories(Path()); }
  std::string Path() const { return home.File("OSRFW"); }
  std::string File(const std::string& name) const { return Path() + "/" + name; }
  void Add(const std::string& name) const { std::ofstream(File(name)) << "x"; }
  // A runnable programmer under this name: the stand-in programmer.
  void AddProgrammer(const std::string& name) const {
    const char* bin = std::getenv("CORVANE_BIN_DIR");
    std::filesystem::copy_file(std::string(bin ? bin : "") + "/fake_programmer", File(name),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(File(name), std::filesystem::perms::owner_all);
  }

  testsupport::TempFolder home;
};

}  // namespace fwtest
