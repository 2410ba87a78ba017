// Every SQL trace number names one place: an error report or a SQL log line
// that carries it points at one file. A file owns the numbers it writes,
// through its kTrace constants (kTrace + n) or as a number handed straight
// to a SQL helper; two files that write the same number fail here, with both
// places named. A trace that is the line number (__LINE__) moves with every
// edit and meets other files' lines, so it is refused as well.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TracePlace {
  unsigned number = 0;
  std::string file;
  int line = 0;
};

struct FileTraces {
  std::vector<TracePlace> numbers;
  std::vector<TracePlace> lineTraces;  // __LINE__ handed as a trace
};

// The source with comments, string and character literals blanked out
// (newlines kept, so offsets still give line numbers).
std::string CodeOnly(const std::string& text) {
  std::string out = text;
  const std::size_t n = text.size();
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  std::size_t i = 0;
  while (i < n) {
    if (text.compare(i, 2, "//") == 0) {
      const std::size_t end = text.find('\n', i);
      const std::size_t to = end == std::string::npos ? n : end;
      blank(i, to);
      i = to;
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t to = end == std::string::npos ? n : end + 2;
      blank(i, to);
      i = to;
    } else if (text[i] == '"' || (text[i] == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))) {
      const char quote = text[i];
      std::size_t j = i + 1;
      while (j < n && text[j] != quote && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      blank(i + 1, j);
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// The arguments of the call whose opening bracket is at `open`, split at
// the top-level commas.
std::vector<std::string> ArgumentsFrom(const std::string& code, std::size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (std::size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '{' || c == '[') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) break;
    } else if (c == ',' && depth == 1) {
      args.emplace_back();
      continue;
    }
    args.back() += c;
  }
  return args;
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Where each SQL helper takes its trace number.
const std::map<std::string, std::size_t>& TraceArgument() {
  static const std::map<std::string, std::size_t> positions = {
      {"SqlExec", 2}, {"SqlQueryInt", 2}, {"SqlQueryDouble", 2}, {"SqlQueryText", 2},
      {"SqlPrepare", 3}, {"SqlStep", 1},  {"SqlRows", 2}};
  return positions;
}

// `headerConstants`: kTrace constants of headers, which the files that
// include them use.
FileTraces TracesOf(const std::string& file, const std::string& text,
                    const std::map<std::string, unsigned>& headerConstants = {}) {
  FileTraces found;
  const std::string code = CodeOnly(text);
  // Line by line: the regular expressions stay on short texts. A call's
  // arguments may run over several lines; its head is on one.
  std::vector<std::pair<std::size_t, std::string>> lines;
  for (std::size_t from = 0; from < code.size();) {
    std::size_t end = code.find('\n', from);
    if (end == std::string::npos) end = code.size();
    lines.emplace_back(from, code.substr(from, end - from));
    from = end + 1;
  }
  std::map<std::string, unsigned> constants = headerConstants;
  static const std::regex definition(R"(\b(?:constexpr|const)\s+(?:unsigned|int|uint32_t)\s+(kTrace\w*)\s*=\s*(\d+)u?\s*;)");
  std::set<std::size_t> definedAt;
  for (const auto& [offset, line] : lines) {
    if (line.find("kTrace") == std::string::npos) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), definition), end; it != end; ++it) {
      constants[(*it)[1].str()] = static_cast<unsigned>(std::stoul((*it)[2].str()));
      definedAt.insert(offset + static_cast<std::size_t>(it->position(1)));
    }
  }
  static const std::regex use(R"(\b(kTrace\w*)\b(\s*\+\s*(\d+))?)");
  static const std::regex call(R"(\b(SqlExec|SqlQueryInt|SqlQueryDouble|SqlQueryText|SqlPrepare|SqlStep|SqlRows)\b(\s+\w+)?\s*[({])");
  static const std::regex number(R"(\d+u?)");
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto& [offset, line] = lines[n];
    if (line.find("kTrace") != std::string::npos) {
      for (std::sregex_iterator it(line.begin(), line.end(), use), end; it != end; ++it) {
        const auto constant = constants.find((*it)[1].str());
        if (definedAt.count(offset + static_cast<std::size_t>(it->position(1))) || constant == constants.end()) continue;
        const unsigned plus = (*it)[3].matched ? static_cast<unsigned>(std::stoul((*it)[3].str())) : 0u;
        found.numbers.push_back({constant->second + plus, file, static_cast<int>(n) + 1});
      }
    }
    if (line.find("Sql") == std::string::npos) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), call), end; it != end; ++it) {
      const std::size_t open = offset + static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
      const std::vector<std::string> args = ArgumentsFrom(code, open);
      const std::size_t index = TraceArgument().at((*it)[1].str());
      if (index >= args.size()) continue;
      const std::string arg = Trimmed(args[index]);
      if (std::regex_match(arg, number))
        found.numbers.push_back({static_cast<unsigned>(std::stoul(arg)), file, static_cast<int>(n) + 1});
      else if (arg == "__LINE__")
        found.lineTraces.push_back({0, file, static_cast<int>(n) + 1});
    }
  }
  return found;
}

std::string Place(const TracePlace& p) { return p.file + ":" + std::to_string(p.line); }

// One line per number that two files write: "trace N: a.cpp:12 and b.cpp:40".
std::vector<std::string> Collisions(const std::vector<TracePlace>& places) {
  std::map<unsigned, std::map<std::string, TracePlace>> byNumber;  // the first place in each file
  for (const TracePlace& p : places) byNumber[p.number].emplace(p.file, p);
  std::vector<std::string> lines;
  for (const auto& [number, files] : byNumber) {
    if (files.size() < 2) continue;
    std::string line = "trace " + std::to_string(number) + ":";
    const char* joint = " ";
    for (const auto& [file, place] : files) {
      line += joint + Place(place);
      joint = " and ";
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST(TraceNumbers, TwoFilesWritingOneNumberAreNamedTogether) {
  const std::string repairs =
      "constexpr unsigned kTrace = 10810;\n"
      "// kTrace + 10 in a comment, SqlExec(db, \"x\", 10821)\n"
      "void Fix() {\n"
      "  SqlExec(db, \"UPDATE T SET A = 10820\", kTrace + 10);\n"
      "  SqlExec(db, \"UPDATE T SET B = 1\", kTrace + 11);\n"
      "}\n";
  const std::string upgrade =
      "namespace { constexpr unsigned kTrace = 10820; }\n"
      "int Up() {\n"
      "  SqlRows rows(db, \"SELECT A,\" \"B FROM T\", kTrace, {name});\n"
      "  return configdb::SqlQueryInt(db, Text(\"a, b\", 3).c_str(),\n"
      "                              10811);\n"
      "}\n";
  const std::string lookups = "int Id() { return SqlQueryInt(db, \"SELECT 1\", __LINE__); }\n";

  std::vector<TracePlace> all;
  for (const auto& [file, text] : {std::pair{"a/repairs.cpp", repairs}, std::pair{"b/upgrade.cpp", upgrade}}) {
    const FileTraces traces = TracesOf(file, text);
    all.insert(all.end(), traces.numbers.begin(), traces.numbers.end());
  }
  ASSERT_EQ(all.size(), 4u) << "comments and texts hold no trace numbers";
  EXPECT_EQ(Collisions(all), (std::vector<std::string>{"trace 10820: a/repairs.cpp:4 and b/upgrade.cpp:3"}));

  // The number handed straight to a helper, on a line of its own.
  all.push_back({10811, "c/third.cpp", 9});
  EXPECT_EQ(Collisions(all), (std::vector<std::string>{"trace 10811: b/upgrade.cpp:4 and c/third.cpp:9",
                                                       "trace 10820: a/repairs.cpp:4 and b/upgrade.cpp:3"}));

  const FileTraces byLine = TracesOf("d/lookups.cpp", lookups);
  EXPECT_TRUE(byLine.numbers.empty());
  ASSERT_EQ(byLine.lineTraces.size(), 1u);
  EXPECT_EQ(Place(byLine.lineTraces[0]), "d/lookups.cpp:1");

  // A header's constant counts where it is used.
  const FileTraces fromHeader = TracesOf("e/copy.cpp", "void Copy() { SqlExec(db, \"x\", kTraceCopyDelete); }\n",
                                         {{"kTraceCopyDelete", 10303}});
  ASSERT_EQ(fromHeader.numbers.size(), 1u);
  EXPECT_EQ(fromHeader.numbers[0].number, 10303u);
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TraceNumbers, EveryNumberOfTheProgramNamesOnePlace) {
  const std::filesystem::path root = CORVANE_SOURCE_DIR;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      // Tests and benchmarks run statements of their own; build trees hold copies.
      if (it.depth() == 0 && (name == "tests" || name == "bench" || name == "build" || name[0] == '.'))
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext == ".cpp" || ext == ".h") files.push_back(it->path());
  }
  ASSERT_GT(files.size(), 500u) << root;

  static const std::regex definition(R"(\b(?:constexpr|const)\s+(?:unsigned|int|uint32_t)\s+(kTrace\w*)\s*=\s*(\d+)u?\s*;)");
  std::map<std::string, unsigned> headerConstants;
  for (const auto& path : files) {
    if (path.extension() != ".h") continue;
    const std::string code = CodeOnly(ReadText(path));
    for (std::sregex_iterator it(code.begin(), code.end(), definition), end; it != end; ++it)
      headerConstants[(*it)[1].str()] = static_cast<unsigned>(std::stoul((*it)[2].str()));
  }
  std::vector<TracePlace> all;
  std::vector<std::string> byLine;
  for (const auto& path : files) {
    const FileTraces traces =
        TracesOf(std::filesystem::relative(path, root).generic_string(), ReadText(path), headerConstants);
    all.insert(all.end(), traces.numbers.begin(), traces.numbers.end());
    for (const TracePlace& p : traces.lineTraces) byLine.push_back(Place(p));
  }
  EXPECT_GT(all.size(), 1000u) << "the scan no longer finds the program's trace numbers";
  const std::vector<std::string> collisions = Collisions(all);
  EXPECT_TRUE(collisions.empty()) << collisions.size() << " trace numbers are written by two files:\n"
                                  << Joined(collisions);
  EXPECT_TRUE(byLine.empty()) << "traces that are line numbers (give the file a kTrace base):\n" << Joined(byLine);
}

}  // namespace
