#pragma once
// The program as the run command starts it, in a child process of its own:
// a test's program folder and profile, a UI script answering its windows,
// and the simulated unit's pseudo-terminal as COM7.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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

// A walk to one unit's dialog: the main dialog's first clicks, the family
// and device chosen in "Connect a Device", then the role button; the
// dialog's own lines answer what it opens.
struct UnitWalk {
  UnitWalk(int family, int device, int roleButton, std::string dialogLines, std::vector<std::string> arguments = {})
      : family(family), device(device), roleButton(roleButton), dialogLines(std::move(dialogLines)),
        arguments(std::move(arguments)) {}

  int family = 0;
  int device = 0;
  int roleButton = 0;
  std::string dialogLines;
  std::vector<std::string> arguments;
  std::function<void(const ScriptedProgram&)> prepare;  // before the start
  int timeoutMs = 60000;
};

struct UnitWalkRun {
  platform::RunResult result;
  std::string log;    // the program's debug log
  std::string shots;  // where its screenshots went
};

inline UnitWalkRun RunUnitWalk(const std::string& unitPath, const UnitWalk& walk) {
  testsupport::TempFolder temp;
  ScriptedProgram program = ProgramInFolder(temp, unitPath);
  program.arguments = walk.arguments;
  if (walk.prepare) walk.prepare(program);
  platform::WriteFileAtomic(program.scriptFile,
                            "dialog Corvane ( => click 3021; click 3022; click " + std::to_string(walk.roleButton) +
                                "; click 1\n"
                                "dialog Connect a Device => click " +
                                std::to_string(walk.family) + "; click " + std::to_string(walk.device) +
                                "; choose 4444 " + UnitPortItem(unitPath) + "; click 1\n"
                                "dialog Connecting => wait 0\n"
                                "box No system has been activated => OK\n" +
                                walk.dialogLines + "\n");
  UnitWalkRun run;
  run.result = RunScriptedProgram(program, walk.timeoutMs);
  run.log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  run.shots = program.shots;
  return run;
}

// The walk ended as the user meant: no hang, no script line unanswered, and
// the unit's dialog (by its log name) was opened.
inline void ExpectWalkReached(const UnitWalkRun& run, const std::string& dialog) {
  ASSERT_EQ(run.result.startError, 0);
  EXPECT_FALSE(run.result.timedOut) << "the program hung";
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.err.find("UI script:"), std::string::npos) << run.result.err;
  EXPECT_NE(run.log.find("Dialog " + dialog), std::string::npos) << run.log;
}

}  // namespace app
