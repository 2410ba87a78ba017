#pragma once
// The program as the run command starts it, in a child process of its own:
// a test's program folder and profile, a UI script answering its windows,
// and the simulated unit's pseudo-terminal as COM7.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "tests/app/main_program_fixture.h"
#include "tests/support/temp_folder.h"

namespace app {

// Where the built programs are: the test environment's, else the build's.
inline std::string BuiltBinDir() {
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  return bin && *bin ? bin : CORVANE_BUILT_BIN_DIR;
}

struct ScriptedProgram {
  std::string home;        // CORVANE_HOME
  std::string profile;     // CORVANE_PROFILE
  std::string scriptFile;  // CORVANE_UI_SCRIPT
  std::string unitPath;    // COM7; none when empty
  std::string shots;       // CORVANE_SCREENSHOT_DIR; none when empty
  std::vector<std::pair<std::string, std::string>> moreEnv;
  std::vector<std::string> arguments;
};

// A fresh program folder in `temp` (an empty user database, the profile and
// the script file beside it), screenshots to the build's folder, and the
// unit on COM7.
inline ScriptedProgram ProgramInFolder(const testsupport::TempFolder& temp, const std::string& unitPath) {
  ScriptedProgram program;
  program.home = temp.File("home");
  program.profile = temp.File("Corvane.ini");
  program.scriptFile = temp.File("script.txt");
  program.unitPath = unitPath;
  program.shots = std::string(CORVANE_BUILT_BIN_DIR) + "/screenshots";
  platform::CreateFolder(program.home);
  platform::CreateFolder(program.shots);
  platform::WriteFileAtomic(program.home + "/TavixIOUser.TVX", "");
  return program;
}

inline platform::RunResult RunScriptedProgram(const ScriptedProgram& program, int timeoutMs) {
  platform::SpawnOptions options;
  options.setEnv = {{"CORVANE_HOME", program.home},
                    {"CORVANE_PROFILE", program.profile},
                    {"CORVANE_UI_SCRIPT", program.scriptFile}};
  if (!program.unitPath.empty())
    options.setEnv.push_back({"CORVANE_PORTS", std::to_string(kUnitPort) + "=" + program.unitPath});
  if (!program.shots.empty()) options.setEnv.push_back({"CORVANE_SCREENSHOT_DIR", program.shots});
  for (const auto& variable : program.moreEnv) options.setEnv.push_back(variable);
  options.setEnv.push_back({"QT_QPA_PLATFORM", "offscreen"});
  std::vector<std::string> argv{BuiltBinDir() + "/Corvane"};
  argv.insert(argv.end(), program.arguments.begin(), program.arguments.end());
  return platform::RunProcess(argv, "", timeoutMs, options);
}

}  // namespace app
