/*
 * Helpers for the sysdef tests that read stored fixtures, edit them line by line while keeping
 * each line's own ending, and compile text into a SystemCompiler inside a temporary folder. Every
 * line edit splits the text into lines that keep their terminators, changes the vector, then joins
 * it back by plain concatenation, so untouched bytes come back unchanged. Load and ParserTest each
 * own a folder and a model, and they set model.loadFolder to that folder before any compile so
 * that file names resolve there. ProgramFolderScope sets CORVANE_HOME for its lifetime and
 * restores or removes it when destroyed.
 */
#include "tests/sysdef/sysdef_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/parser/config_parser.h"

namespace sysdeftest {

namespace {

// Each line keeps its "\n" and any "\r" before it, so Join gives back the exact text; a last line
// without an end is kept as is, and empty text gives no lines. Example: "a\r\nb" splits into
// "a\r\n" and "b".
std::vector<std::string> SplitKeepingEnds(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l;
  return out;
}

// "\r\n" is checked first because a CR LF line also ends with "\n".
std::string EndOf(const std::string& line) {
  if (line.ends_with("\r\n")) return "\r\n";
  return line.ends_with("\n") ? "\n" : "";
}

}  // namespace

std::string Fixture(const std::string& name) {
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(std::string(SYSDEF_TEST_DATA) + "/" + name, text)) << name;
  return text;
}

// n is 1-based, so n=1 replaces lines[0]; the new line takes the old one's ending, and an
// out-of-range n fails the expectation before lines.at throws.
std::string WithLine(const std::string& text, int n, const std::string& line) {
  auto lines = SplitKeepingEnds(text);
  EXPECT_LE(n, static_cast<int>(lines.size()));
  auto& target = lines.at(static_cast<std::size_t>(n - 1));
  target = line + EndOf(target);
  return Join(lines);
}

std::string WithLinesAfter(const std::string& text, int n, const std::vector<std::string>& inserted) {
  auto lines = SplitKeepingEnds(text);
  // Inserted lines take the first line's ending so they match the file; the text must not be empty
  // because front() is read, and n=0 inserts before the first line.
  const std::string end = EndOf(lines.front());
  std::vector<std::string> added;
  for (const auto& l : inserted) added.push_back(l + end);
  lines.insert(lines.begin() + n, added.begin(), added.end());
  return Join(lines);
}

std::string WithoutLines(const std::string& text, int first, int last) {
  auto lines = SplitKeepingEnds(text);
  // first and last are 1-based and inclusive: first=2, last=3 erases indexes 1 and 2.
  lines.erase(lines.begin() + first - 1, lines.begin() + last);
  return Join(lines);
}

std::vector<std::string> Repeat(const std::string& line, int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char cell[4];
  for (uint8_t b : bytes) {
    // cell holds two hex digits plus the terminator; spaces go only between bytes, so one byte
    // gives "14" and no bytes give "".
    std::snprintf(cell, sizeof cell, "%02X", b);
    if (!out.empty()) out += ' ';
    out += cell;
  }
  return out;
}

sysdef::UnitNode* AddTreeUnit(sysdef::SystemTree& tree, int network, const std::string& esnText,
                              const std::vector<TreeCardKinds>& cards) {
  sysdef::NetNode* net = tree.FindNetwork(network);
  if (!net) net = sysdef::AddNetwork(tree, network);
  // The unit takes the network's first free id, and the network is made on first use.
  sysdef::UnitNode* unit = sysdef::AddUnit(*net, net->FirstFreeUnitId());
  EXPECT_NE(unit, nullptr);
  unit->esnText = esnText;
  for (const TreeCardKinds& c : cards) {
    sysdef::CardNode* card = sysdef::AddCard(*unit, c.number, 0, false);
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      bool add = true;
      // I/Os are added in order, so the kind at position i must become I/O number i.
      EXPECT_EQ(card->FindOrAddIo(static_cast<int>(i), c.kinds[i], add), static_cast<int>(i));
    }
  }
  return unit;
}

// The host and the template compiled and their images built, as the loader
// leaves them before the units.
void CompileHostAndTemplate(sysdef::SystemCompiler& model, const testsupport::TempFolder& folder) {
  EXPECT_TRUE(platform::WriteFileAtomic(folder.File("Host.tavix"), Fixture("Host.tavix")));
  EXPECT_TRUE(platform::WriteFileAtomic(folder.File("nonDCP.tavix"), Fixture("nonDCP.tavix")));
  // The host is parsed, adopted and built before the template, which is parsed against model.host;
  // a positive parse result counts as success.
  EXPECT_GT(model.ParseConfigFile("Host.tavix", model.host, &model.host), 0);
  model.AdoptDeclarationStream(model.host);
  EXPECT_EQ(model.BuildUnitImage(model.host), 0) << model.compile.buildMessage;
  model.hostRecordCount = 1;
  EXPECT_GT(model.ParseConfigFile("nonDCP.tavix", model.templateRecord, &model.host), 0);
  model.AdoptDeclarationStream(model.templateRecord);
  EXPECT_EQ(model.BuildUnitImage(model.templateRecord), 0) << model.compile.buildMessage;
  model.templateLoaded = 1;
}

Load::Load(bool hostAndTemplate) {
  model.loadFolder = folder.Path();
  if (hostAndTemplate) CompileHostAndTemplate(model, folder);
}

void Load::Write(const std::string& fileName, const std::string& text) {
  EXPECT_TRUE(platform::WriteFileAtomic(folder.File(fileName), text));
}

int Load::Compile(const std::string& fileName, const std::string& text, sysdef::UnitRecord& record) {
  Write(fileName, text);
  return model.ParseConfigFile(fileName, record, &model.host);
}

int Load::AddUnit(const std::string& fileName, const std::string& text) {
  model.units.emplace_back();
  sysdef::UnitRecord& record = model.units.back();
  // Drops the last six characters, so "Pump.tavix" gives the name "Pump".
  record.name = fileName.substr(0, fileName.size() - 6);
  int rc = Compile(fileName, text, record);
  // On a failing parse or image build the record stays in model.units, but otherUnitCount is not
  // raised.
  if (rc < 0) return rc;
  model.AdoptDeclarationStream(record);
  if ((rc = model.BuildUnitImage(record)) < 0) return rc;
  model.WriteFileValues(record);
  model.CompileFileMappings(record, false);
  model.FindOrAddUnitListEntry(record);
  ++model.otherUnitCount;
  return 0;
}

std::string Load::Report(const std::string& fileName, const std::string& text) {
  sysdef::UnitRecord record;
  const int rc = Compile(fileName, text, record);
  if (rc >= 0) return "compiled";
  // Only negative results are errors, turned into the loader's message with model.parseLine.
  return sysdef::ParseErrorText(rc, model.parseLine, fileName);
}

ProgramFolderScope::ProgramFolderScope(const std::string& folder) {
  if (const char* old = std::getenv("CORVANE_HOME")) {
    // The getenv pointer is copied before setenv can change the environment.
    previous_ = old;
    hadPrevious_ = true;
  }
  setenv("CORVANE_HOME", folder.c_str(), 1);
}

ProgramFolderScope::~ProgramFolderScope() {
  if (hadPrevious_) setenv("CORVANE_HOME", previous_.c_str(), 1);
  else unsetenv("CORVANE_HOME");
}

std::string MakeVersionFolder(const std::string& programFolder, const std::string& system,
                              const std::string& version) {
  const std::string folder =
      platform::JoinPath(platform::JoinPath(platform::JoinPath(programFolder, "Tavix_Systems"), system), version);
  EXPECT_TRUE(platform::CreateFolder(folder)) << folder;
  return folder;
}

ParserTest::ParserTest() { model_.loadFolder = folder_.Path(); }

void ParserTest::Write(const std::string& fileName, const std::string& text) {
  EXPECT_TRUE(platform::WriteFileAtomic(folder_.File(fileName), text));
}

int ParserTest::Compile(const std::string& fileName, const std::string& text, sysdef::UnitRecord& record,
                        bool withHost) {
  Write(fileName, text);
  // With withHost false no host record is passed.
  return model_.ParseConfigFile(fileName, record, withHost ? &model_.host : nullptr);
}

void ParserTest::LoadHostAndTemplate() { CompileHostAndTemplate(model_, folder_); }

}  // namespace sysdeftest
