// The AutoMap settings file (automap_settings_file.h).
#include "ioconfig/mapping/automap/automap_settings_file.h"

#include <array>
#include <cstdlib>

#include "platform/clock.h"
#include "sysdef/capture/archive_digest.h"

namespace ioconfig {

namespace {

// The check value is three digest rounds without parameter bytes: part of
// the file format, so files of other installations read back.
constexpr int kCheckRounds = 3;
// fgets into 255 characters: a longer line is read in pieces.
constexpr std::size_t kLinePiece = 254;
// Error codes kept apart from -1 ("Auto") and 0 ("No").
constexpr int kStartUnreadable = -3;
constexpr int kStartOutOfRange = -4;

// All leading '(' and trailing ')' go, so the planner's "(Auto)" or "(12)" reads as "Auto" or
// "12".
std::string StripParens(std::string text) {
  while (!text.empty() && text.front() == '(') text.erase(0, 1);
  while (!text.empty() && text.back() == ')') text.pop_back();
  return text;
}

// Collapses runs of spaces to one. Parsing doubles every space again with DoubleSpaced before
// matching, so names round-trip exactly only when their spaces come in pairs.
std::string SingleSpaced(std::string text) {
  for (std::size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
  return text;
}

std::string DoubleSpaced(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == ' ') out += ' ';
  }
  return out;
}

// The leading decimal number of a field, 0 when there is none; a number
// beyond the range of long long reads as its nearest end, which every
// caller refuses.
long long LeadingNumber(const std::string& field) { return std::strtoll(field.c_str(), nullptr, 10); }

// "Auto" or "No" in any case gives -1 or 0. Otherwise the leading number counts, so "12x" gives
// 12. A field of "0" or with no number gives -3, and a negative number or one above 70000 gives
// -4.
int ReadStart(const std::string& field) {
  if (CString(field).EqualsNoCase("Auto")) return -1;
  if (CString(field).EqualsNoCase("No")) return 0;
  const long long value = LeadingNumber(field);
  if (value == 0) return kStartUnreadable;
  if (value < 1 || value > 70000) return kStartOutOfRange;
  return static_cast<int>(value);
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

// Digest bytes 0 to 5 are paired low byte first into three 4-digit hex words: bytes 0x34, 0x12
// give "1234".
CString AutoMapCheckValue(std::string_view text) {
  std::array<uint8_t, kCheckRounds * 4> digest{};
  sysdef::ComputeDigest(digest.data(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, kCheckRounds,
                        false);
  CString value;
  for (int word = 0; word < kCheckRounds; ++word) value.AppendFormat("%04X", digest[2 * word] | digest[2 * word + 1] << 8);
  return value;
}

std::optional<std::string> ComposeAutoMapSettingsText(const CString& systemName, const AutoMapGroupTable& table,
                                                      std::time_t now) {
  // The 1888 bound is checked before each group line is added, leaving room for the marker and
  // generation lines under the file limit.
  if (!table.Built()) return std::nullopt;
  std::string text = "AutoMap Settings for " + systemName.str() + "\n\n";
  for (const AutoMapGroupRecord& g : table.groups) {
    if (text.size() > 1888) return std::nullopt;
    CString line;
    line.Format(" %-19s| %-6s| %-11s| %-5s\n", SingleSpaced(StripParens(g.display.str())).c_str(),
                StripParens(g.mapText.str()).c_str(), StripParens(AutoMapRangeName(g.rangeKind)).c_str(),
                StripParens(g.sizeText.str()).c_str());
    text += line.str();
  }
  text += "\n";
  text += kAutoMapMarkerLine;
  text += "\n";
  const std::tm local = platform::LocalTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d %H:%M:%S", &local);
  // The check value covers all text before it, including the trailing space after the seconds.
  text += "  Generated " + std::string(stamp) + " " + std::to_string(static_cast<long long>(now)) + " ";
  text += AutoMapCheckValue(text).str() + "\n";
  return text;
}

AutoMapFileCheck CheckAutoMapSettingsText(const std::string& text) {
  // The size is checked first, and any NUL makes the text invalid.
  if (text.size() >= kAutoMapFileLimit) return AutoMapFileCheck::kTooLong;
  if (text.find('\0') != std::string::npos) return AutoMapFileCheck::kInvalid;
  const std::size_t generated = text.find("  Generated ");
  if (text.find(kAutoMapMarkerLine) == std::string::npos || generated == std::string::npos) {
    return AutoMapFileCheck::kInvalid;
  }
  const std::size_t colon = text.find(':', generated + 12);
  // Counted from the first colon, which is in HH:MM: "MM:SS" fills +1..+5, a space +6, a ten-digit
  // seconds value +7..+16, a space +17, the check value +18..+29 and LF +30. That gives exactly
  // 31, so any other seconds width is rejected.
  if (colon == std::string::npos || text.size() - colon != 31) return AutoMapFileCheck::kInvalid;
  const std::size_t check = colon + 18;
  return text.compare(check, 12, AutoMapCheckValue(std::string_view(text).substr(0, check)).str()) == 0
             ? AutoMapFileCheck::kValid
             : AutoMapFileCheck::kInvalid;
}

AutoMapFileContent ParseAutoMapSettingsText(const std::string& text, const AutoMapGroupTable& table) {
  AutoMapFileContent content;
  int lineNumber = 0;
  int rememberedKind = -1;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    // As with fgets, a line over 254 characters is read in pieces, and each piece counts as a line
    // for lineNumber.
    if (end - at > kLinePiece) end = at + kLinePiece;
    const std::string line = TrimBlanks(std::string_view(text).substr(at, end - at));
    at = end;
    ++lineNumber;
    if (line.empty()) continue;
    // The tag may appear anywhere in the line, and the text after it is kept only when not empty.
    const std::size_t info = line.find(kAutoMapInfoTag);
    if (info != std::string::npos) {
      const std::string rest = TrimBlanks(std::string_view(line).substr(info + std::string(kAutoMapInfoTag).size()));
      if (!rest.empty()) content.infos.emplace_back(rest);
      continue;
    }
    // Lines without a bar, such as the title, marker and generation lines, are skipped.
    if (line.find('|') == std::string::npos) continue;
    std::array<std::string, 4> fields;
    std::size_t from = 0;
    // The first three fields end at a bar; the fourth takes the rest of the line, including any
    // further bars.
    for (int f = 0; f < 4; ++f) {
      const std::size_t bar = f < 3 ? line.find('|', from) : std::string::npos;
      if (f < 3 && bar == std::string::npos) {
        // The line ends inside field f: it is the one missing when empty, else the next.
        content.missingLine = lineNumber;
        // For "DI Value | Auto", at f = 1 no bar follows and " Auto" is not empty, so column 3 is
        // the one missing; for "DI Value |" it is column 2.
        content.missingColumn = TrimBlanks(std::string_view(line).substr(from)).empty() ? f + 1 : f + 2;
        return content;
      }
      fields[f] = TrimBlanks(std::string_view(line).substr(from, f < 3 ? bar - from : std::string::npos));
      if (fields[f].empty()) {
        content.missingLine = lineNumber;
        content.missingColumn = f + 1;
        return content;
      }
      from = bar + 1;
    }
    AutoMapFileLine parsed;
    // -1 when no display name matches; such lines are kept but skipped when applied.
    parsed.position = table.FindDisplay(DoubleSpaced(fields[0]).c_str());
    parsed.start = ReadStart(fields[1]);
    const int kind = AutoMapKindByName(fields[2].c_str());
    // A range the map step cannot place (or no range at all) refuses the file.
    if (!IsOfferedAutoMapKind(kind)) {
      content.refused = true;
      return content;
    }
    rememberedKind = kind;
    parsed.kind = kind;
    if (CString(fields[3]).EqualsNoCase("Min")) {
      parsed.size = -1;
    } else {
      // A size no range can hold comes from damage or a hand edit, and would
      // overflow the planner's addresses.
      const long long units = LeadingNumber(fields[3]);
      if (units > kAutoMapRangeAddresses || units < -kAutoMapRangeAddresses) {
        content.refused = true;
        return content;
      }
      // Word and byte kinds give sizes in words, so "3" becomes 48 bits. Sizes of 0 and below are
      // kept and count as minimum when applied.
      parsed.size = static_cast<int>(units) * (rememberedKind >= 2 ? 16 : 1);
    }
    // Lines past the maximum are dropped, but parsing goes on, so later missing data or a refusal
    // is still reported.
    if (content.lines.size() < static_cast<std::size_t>(kAutoMapMaxGroups)) content.lines.push_back(parsed);
  }
  return content;
}

void ApplyAutoMapFileLines(AutoMapGroupTable& table, const std::vector<AutoMapFileLine>& lines) {
  // Marks the positions the file named; unnamed groups are reinserted below.
  std::vector<bool> named(table.groups.size(), false);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const AutoMapFileLine& line = lines[r];
    if (line.position < 0 || line.position >= table.Count()) continue;
    AutoMapGroupRecord& g = table.groups[line.position];
    named[line.position] = true;
    // A start of 0 disables the group. Every start of 0 or below, including -3 and -4, means
    // follow-on; only a start above 0 is kept as fixed.
    g.enabled = line.start != 0;
    g.rangeKind = line.kind;
    g.followOn = line.start <= 0;
    g.startAddress = line.start > 0 ? line.start : 0;
    g.useMinimum = line.size <= 0;
    g.allocateBits = line.size > 0 ? line.size : 0;
    // The same 2r+2 spacing as stored MapOrder, taken in file order.
    g.orderKey = 2 * static_cast<int>(r) + 2;
  }
  // Carry the marks through the sort.
  std::vector<std::pair<AutoMapGroupRecord, bool>> order;
  for (int p = 0; p < table.Count(); ++p) order.emplace_back(table.groups[p], named[p]);
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      if (order[i].first.orderKey > order[j].first.orderKey) std::swap(order[i], order[j]);
    }
  }
  // Each pass takes the first unmarked group and enables and marks it, so the loop ends after one
  // pass per unnamed group. It goes after the first run of its kind; with no such run, before the
  // first greater kind; if there is none, back at i.
  for (;;) {
    std::size_t i = 0;
    while (i < order.size() && order[i].second) ++i;
    if (i == order.size()) break;
    auto group = std::move(order[i]);
    order.erase(order.begin() + static_cast<long>(i));
    group.first.enabled = true;
    group.second = true;
    const int kind = group.first.rangeKind;
    std::size_t p = 0;
    while (p < order.size() && order[p].first.rangeKind != kind) ++p;
    if (p < order.size()) {
      while (p < order.size() && order[p].first.rangeKind == kind) ++p;
    } else {
      p = 0;
      while (p < order.size() && order[p].first.rangeKind <= kind) ++p;
      if (p == order.size()) p = i;
    }
    order.insert(order.begin() + static_cast<long>(p), std::move(group));
  }
  table.groups.clear();
  for (auto& [group, mark] : order) table.groups.push_back(std::move(group));
  RenumberAutoMapGroups(table);
}

// Each LF becomes CR LF; CRs already present are kept, so CR LF input would gain a second CR.
std::string ToDiskText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 64);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Only a CR directly before an LF is dropped; lone CRs stay.
std::string FromDiskText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out += bytes[i];
  }
  return out;
}

}  // namespace ioconfig
