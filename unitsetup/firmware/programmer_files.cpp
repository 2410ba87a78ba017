/*
 * Reads the programmer files of a folder by name. A name is split at its first "_v": the part
 * before it is matched case-insensitively against the product rows, and unmatched prefixes are
 * collected as unregistered. ListProgrammers feeds each name to ClassifyProgrammer and then sorts
 * the unregistered prefixes. ListVersions turns matching names into version texts through
 * VersionFromFileName. ProgrammerFileName and BuildProgrammerArguments assemble one run from the
 * chosen prefix, version and port.
 */
#include "unitsetup/firmware/programmer_files.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "devicelink/unit/product_table.h"
#include "platform/files.h"
#include "platform/program_lookup.h"

namespace firmware {

namespace {

// Case-insensitive order for prefixes and version texts.
bool LessNoCase(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; }

// Subfolders are skipped and a ".exe" suffix is removed. A folder that cannot be listed gives no
// names.
std::vector<std::string> ProgrammerNames(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  std::vector<std::string> names;
  if (!platform::ListFolder(folder, "*", entries)) return names;
  for (const auto& e : entries)
    if (!e.isFolder) names.push_back(platform::WithoutExeSuffix(e.name));
  return names;
}

}  // namespace

void ClassifyProgrammer(const std::string& fileName, const std::string& productText, ProgrammerScan& scan) {
  const std::string name = platform::WithoutExeSuffix(fileName);
  const std::size_t p = name.find("_v");
  // Names without "_v", or that start with it, are not programmers of any product.
  if (p == std::string::npos || p == 0) return;  // the relay itself never shows
  std::string prefix = name.substr(0, p);
  int row = kUnregisteredRow;
  for (int r = 0; r < kUnregisteredRow; ++r) {
    const devicelink::ProductRow& product = devicelink::ProductAt(r);
    // Rows that keep version characters compare through "_v" and one character after it, so
    // "Abc_v280" is compared as "Abc_v2". That longer text also becomes the prefix.
    const std::string compared = product.prefixVersionChars > 0 ? name.substr(0, p + 3) : prefix;
    if (::strcasecmp(compared.c_str(), product.filePrefix) == 0) {
      row = r;
      prefix = compared;
      break;
    }
  }
  scan.foundMask |= 1u << row;
  // Only the first file matching the caller's product sets initialRow. The comparison here is
  // case-sensitive, unlike the row match.
  if (scan.initialRow < 0 && !productText.empty() && productText == prefix) scan.initialRow = row;
  if (row != kUnregisteredRow) return;
  auto& list = scan.unregistered;
  if (std::find(list.begin(), list.end(), prefix) != list.end()) return;
  // At 100 prefixes the list stops growing, but the caller's product replaces the last entry so
  // that it can still be chosen.
  if (list.size() >= kMaxUnregistered) {
    if (prefix == productText) list.back() = prefix;
    return;
  }
  list.push_back(prefix);
}

ProgrammerScan ListProgrammers(const std::string& folder, const std::string& productText) {
  ProgrammerScan scan;
  for (const std::string& name : ProgrammerNames(folder)) ClassifyProgrammer(name, productText, scan);
  std::stable_sort(scan.unregistered.begin(), scan.unregistered.end(), LessNoCase);
  // The choice is searched after sorting, because sorting moves the indexes. It stays 0 when no
  // prefix equals the product text.
  if (scan.initialRow == kUnregisteredRow) {
    scan.unregisteredChoice = 0;
    for (std::size_t i = 0; i < scan.unregistered.size(); ++i)
      if (scan.unregistered[i] == productText) scan.unregisteredChoice = static_cast<int>(i);
  }
  return scan;
}

// Example: "x_v19804" gives the digits "19804" (n=5). A point after the first digit gives
// "1.9804", and one more at position 4 gives "1.98.04". "x_v280" gives "2.80". Characters after
// the digits stay unchanged.
std::string VersionFromFileName(const std::string& fileName) {
  const std::size_t v = fileName.find("_v");
  if (v == std::string::npos) return "";
  std::string text = fileName.substr(v + 2);
  text = text.substr(0, text.find('.'));
  int n = 0;
  while (n < static_cast<int>(text.size()) && std::isdigit(static_cast<unsigned char>(text[static_cast<std::size_t>(n)])))
    ++n;
  if (n > 1) {
    text.insert(1, ".");
    while (n > 4) {
      n -= 2;
      text.insert(static_cast<std::size_t>(n + 1), ".");
    }
  }
  return text;
}

std::vector<std::string> ListVersions(const std::string& folder, const std::string& prefix, int row) {
  const bool keepsVersion = row >= 0 && row < kUnregisteredRow && devicelink::ProductAt(row).prefixVersionChars > 0;
  // Prefixes that already carry version characters match prefix+"*". Others must be followed by
  // "_".
  const std::string pattern = prefix + (keepsVersion ? "*" : "_*");
  std::vector<std::string> texts;
  for (const std::string& name : ProgrammerNames(folder)) {
    // At most 100 matching names are read.
    if (texts.size() >= kMaxVersionFiles) break;
    if (platform::MatchPattern(pattern, name)) texts.push_back(VersionFromFileName(name));
  }
  std::stable_sort(texts.begin(), texts.end(), LessNoCase);
  std::vector<std::string> out;
  // Walking the ascending list backwards puts the highest text first. A duplicate keeps only its
  // first occurrence.
  for (auto it = texts.rbegin(); it != texts.rend(); ++it)
    if (std::find(out.begin(), out.end(), *it) == out.end()) out.push_back(*it);
  return out;
}

// "1.98.04" becomes "_v19804". An empty version gives prefix+".exe", and an empty prefix gives "".
std::string ProgrammerFileName(const std::string& prefix, const std::string& version) {
  if (prefix.empty()) return "";
  std::string file = prefix;
  if (!version.empty()) {
    std::string digits = version;
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    file += "_v" + digits;
  }
  return file + ".exe";
}

std::vector<std::string> BuildProgrammerArguments(const std::string& file, const std::string& portEntry, unsigned speed) {
  // The port is the entry up to its first blank, so "com3 = ..." gives "com3".
  const std::string port = portEntry.substr(0, portEntry.find(' '));
  std::vector<std::string> args{file};
  // Files whose name starts with "r2azad_" (in any case) take the port as one device path
  // argument, "\\.\com3", instead of "-port com3".
  if (::strncasecmp(file.c_str(), "r2azad_", 7) == 0) {
    args.push_back("\\\\.\\" + port);
  } else {
    args.push_back("-port");
    args.push_back(port);
  }
  if (speed != 0) {
    args.push_back("-speed");
    args.push_back(std::to_string(speed));
  }
  return args;
}

}  // namespace firmware
