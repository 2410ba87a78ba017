#include "tests/sysdef/sysdef_fixture.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/process.h"
#include "sysdef/config_parser.h"

namespace sysdeftest {

namespace {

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

std::string WithLine(const std::string& text, int n, const std::string& line) {
  auto lines = SplitKeepingEnds(text);
  EXPECT_LE(n, static_cast<int>(lines.size()));
  auto& target = lines.at(static_cast<std::size_t>(n - 1));
  target = line + EndOf(target);
  return Join(lines);
}

std::string WithLinesAfter(const std::string& text, int n, const std::vector<std::string>& inserted) {
  auto lines = SplitKeepingEnds(text);
  const std::string end = EndOf(lines.front());
  std::vector<std::string> added;
  for (const auto& l : inserted) added.push_back(l + end);
  lines.insert(lines.begin() + n, added.begin(), added.end());
  return Join(lines);
}

std::string WithoutLines(const std::string& text, int first, int last) {
  auto lines = SplitKeepingEnds(text);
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
    std::snprintf(cell, sizeof cell, "%02X", b);
    if (!out.empty()) out += ' ';
    out += cell;
  }
  return out;
}

std::vector<int> CrcsByCrcmod(const std::vector<std::vector<uint8_t>>& strings) {
  const char* script =
      "import sys\n"
      "try:\n"
      "    import crcmod.predefined\n"
      "except ImportError:\n"
      "    sys.exit(77)\n"
      "crc = crcmod.predefined.mkCrcFun('modbus')\n"
      "for line in sys.stdin.read().split('\\n')[:-1]:\n"
      "    print(crc(bytes.fromhex(line)))\n";
  std::string input;
  for (const auto& bytes : strings) input += Hex(bytes) + "\n";
  const platform::RunResult r = platform::RunProcess({"/usr/bin/python3", "-c", script}, input, 20000);
  std::vector<int> crcs;
  if (r.startError != 0 || r.exitCode != 0) return crcs;
  std::size_t at = 0;
  while (at < r.out.size()) {
    const std::size_t end = r.out.find('\n', at);
    crcs.push_back(std::stoi(r.out.substr(at, end - at)));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return crcs;
}

// The host and the template compiled and their images built, as the loader
// leaves them before the units.
void CompileHostAndTemplate(sysdef::SystemCompiler& model, const testsupport::TempFolder& folder) {
  EXPECT_TRUE(platform::WriteFileAtomic(folder.File("Host.tavix"), Fixture("Host.tavix")));
  EXPECT_TRUE(platform::WriteFileAtomic(folder.File("nonDCP.tavix"), Fixture("nonDCP.tavix")));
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
  record.name = fileName.substr(0, fileName.size() - 6);
  int rc = Compile(fileName, text, record);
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
  return sysdef::ParseErrorText(rc, model.parseLine, fileName);
}

ParserTest::ParserTest() { model_.loadFolder = folder_.Path(); }

void ParserTest::Write(const std::string& fileName, const std::string& text) {
  EXPECT_TRUE(platform::WriteFileAtomic(folder_.File(fileName), text));
}

int ParserTest::Compile(const std::string& fileName, const std::string& text, sysdef::UnitRecord& record,
                        bool withHost) {
  Write(fileName, text);
  return model_.ParseConfigFile(fileName, record, withHost ? &model_.host : nullptr);
}

void ParserTest::LoadHostAndTemplate() { CompileHostAndTemplate(model_, folder_); }

}  // namespace sysdeftest
