#pragma once
// The fixture system "Riverside" compiled as the loader compiles it, and
// its capture read back by the verifier.
#include <string>
#include <utility>
#include <vector>

#include "tests/sysdef/capture_verifier.h"
#include "tests/sysdef/sysdef_fixture.h"

namespace sysdeftest {

struct FixtureSystemOptions {
  std::string hostText;  // the host file; the fixture's when empty
  bool units = true;      // Pump North, Pump West (the base is always there: no system loads without one)
  bool links = false;  // two more units, linked
  bool tables = false;
  std::vector<std::pair<std::string, std::string>> moreUnits;  // file name, text; after the others
  std::vector<uint8_t> archive;  // none when empty
  std::string archiveName = "Riverside_20240101_120000.TVZ";
};

constexpr const char* kFixtureStamp = "20240101_120000";

// Writes the host, the template and the options' files into version
// folder kFixtureStamp of system "Riverside" below the load's folder and
// loads them into the load's model (quietly: no questions).
// Returns the load state; the files themselves are expected to compile.
int CompileFixtureSystem(Load& load, const FixtureSystemOptions& options = {});

// Builds the model's capture for a host and reads it back; `result` gets
// what BuildCapture returned.
VerifiedCapture CaptureOf(sysdef::SystemCompiler& model, const std::string& hostVersion, bool connected = false,
                          int* result = nullptr);

// Big-endian and little-endian words of a section.
inline int WordAt(const std::vector<uint8_t>& bytes, std::size_t at) { return bytes.at(at) << 8 | bytes.at(at + 1); }
inline int WordLeAt(const std::vector<uint8_t>& bytes, std::size_t at) { return bytes.at(at) | bytes.at(at + 1) << 8; }
std::vector<uint8_t> TextBytes(const std::string& text);  // with its terminating zero

}  // namespace sysdeftest
