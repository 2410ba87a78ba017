#pragma once
// Shared by the sysdef tests: the hand-written fixtures, one-line changes of
// them written into a temporary system folder, and a model to compile into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysdef/model/system_compiler.h"
#include "tests/support/temp_folder.h"

namespace sysdeftest {

// The fixture's text as stored (CR LF line ends where the generator writes
// them).
std::string Fixture(const std::string& name);
// Line n (1-based) replaced, keeping the line end.
std::string WithLine(const std::string& text, int n, const std::string& line);
// Lines inserted after line n.
std::string WithLinesAfter(const std::string& text, int n, const std::vector<std::string>& lines);
std::string WithoutLines(const std::string& text, int first, int last);
std::vector<std::string> Repeat(const std::string& line, int count);
// The lines, each ended by LF.
std::string JoinLines(const std::vector<std::string>& lines);
// The declaration stream as spaced hex ("14 00 00 00 ...").
std::string Hex(const std::vector<uint8_t>& bytes);

// A card of a tree unit: its number and the kinds of its I/Os 0, 1, ...
struct TreeCardKinds {
  int number;
  std::vector<int> kinds;
};
// Adds a unit with the ESN text and cards to the network (made when
// missing) of the tree.
sysdef::UnitNode* AddTreeUnit(sysdef::SystemTree& tree, int network, const std::string& esnText,
                              const std::vector<TreeCardKinds>& cards);

// One load: a model of its own (a model loads once) compiling into a
// temporary system folder; by default with the host and the template
// compiled (LoadHostAndTemplate).
class Load {
public:
  explicit Load(bool hostAndTemplate = true);
  void Write(const std::string& fileName, const std::string& text);
  // Writes and compiles the text with the model's first host record.
  int Compile(const std::string& fileName, const std::string& text, sysdef::UnitRecord& record);
  // Compiles the text as the next unit file of the load, as the loader
  // does: record, image, values, mappings and unit-list entry. 0 or the
  // failing step's result.
  int AddUnit(const std::string& fileName, const std::string& text);
  // What the loader would report for the text, or "compiled".
  std::string Report(const std::string& fileName, const std::string& text);

  testsupport::TempFolder folder;
  sysdef::SystemCompiler model;
};

// While it lives, the program folder ($CORVANE_HOME) is `folder`.
class ProgramFolderScope {
public:
  explicit ProgramFolderScope(const std::string& folder);
  ~ProgramFolderScope();
  ProgramFolderScope(const ProgramFolderScope&) = delete;
  ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

private:
  std::string previous_;
  bool hadPrevious_ = false;
};

// Tavix_Systems/<system>/<version> below the program folder, made.
std::string MakeVersionFolder(const std::string& programFolder, const std::string& system,
                              const std::string& version);

class ParserTest : public ::testing::Test {
protected:
  ParserTest();
  void Write(const std::string& fileName, const std::string& text);
  // Writes the text into the system folder and compiles it; the host record
  // is the model's first.
  int Compile(const std::string& fileName, const std::string& text, sysdef::UnitRecord& record,
              bool withHost = true);
  int CompileFixture(const std::string& name, sysdef::UnitRecord& record, bool withHost = true) {
    return Compile(name, Fixture(name), record, withHost);
  }
  // The host file into the host record, and the template built as the
  // loader would: its stream adopted, its I/O entries laid out.
  void LoadHostAndTemplate();

  testsupport::TempFolder folder_;
  sysdef::SystemCompiler model_;
};

}  // namespace sysdeftest
