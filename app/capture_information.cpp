#include "app/capture_information.h"

#include <algorithm>
#include <string_view>

#include "app/identification.h"
#include "app/shell_state.h"
#include "devicelink/problem_table.h"
#include "sysdef/capture_reader.h"
#include "sysdef/export_stamp.h"
#include "sysdef/host_capture.h"
#include "sysdef/host_capture_info.h"

namespace app {

namespace {

constexpr std::size_t kStampOffset = 4;
constexpr std::size_t kStampField = 16;
constexpr std::size_t kNameOffset = kStampOffset + kStampField;
constexpr int kLongestNameField = 200;
constexpr int kInfoBlocksAsked = 10;

// The text from `at` up to its NUL or the end of the data.
std::string TextAt(std::span<const uint8_t> data, std::size_t at, std::size_t limit) {
  const std::size_t end = std::min(data.size(), at + limit);
  std::string text;
  for (std::size_t i = at; i < end && data[i] != 0; ++i) text.push_back(static_cast<char>(data[i]));
  return text;
}

// Looks for `key` from `cursor` on; on a find, `text` gets what follows it
// and the cursor moves past that text's NUL.
bool FindKeyed(std::span<const uint8_t> data, std::size_t& cursor, std::string_view key, std::string& text) {
  if (cursor >= data.size()) return false;
  const auto from = data.begin() + static_cast<std::ptrdiff_t>(cursor);
  const auto found = std::search(from, data.end(), key.begin(), key.end(),
                                 [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  if (found == data.end()) return false;
  const std::size_t start = static_cast<std::size_t>(found - data.begin()) + key.size();
  text = TextAt(data, start, data.size());
  cursor = std::min(data.size(), start + text.size() + 1);
  return true;
}

int MatchOf(bool present, bool matches) { return present ? (matches ? 1 : 2) : 0; }

}  // namespace

CaptureInformation ParseCaptureInformation(std::span<const uint8_t> data) {
  CaptureInformation info;
  if (data.size() < kNameOffset || data[0] != 0x01 || data[1] != 0x01) return info;
  const int nameField = data[2] | data[3] << 8;
  if (nameField < 1 || nameField > kLongestNameField) return info;
  info.valid = true;
  info.systemVersion = TextAt(data, kStampOffset, kStampField);
  info.systemName = TextAt(data, kNameOffset, static_cast<std::size_t>(nameField));
  std::size_t cursor = kNameOffset + info.systemName.size() + 1;
  if (cursor < data.size() && data[cursor] == 0) ++cursor;
  info.hasExport = FindKeyed(data, cursor, "Export:", info.exportText);
  info.hasProgram = FindKeyed(data, cursor, "Program:", info.programText);
  info.hasHost = FindKeyed(data, cursor, "Host:", info.hostText);
  return info;
}

void ReadHostCaptureInfo(devicelink::LinkSession& link, const std::string& unitVersion, std::string& name,
                         std::string& version) {
  name.clear();
  version.clear();
  ShellState& shell = Shell();
  // A host running a v1 capture keeps no v3 information block.
  if (Health().checkFlags & 0x10) {
    devicelink::ProblemSet(0, 6, 1);
    devicelink::ProblemSet(0, 0, 0);
    sysdef::SetHostCaptureSystem("", "");
    return;
  }
  devicelink::ProblemSet(0, 6, 0);
  devicelink::ProblemSet(0, 0, 1);  // missing until the block says otherwise
  sysdef::CaptureBlockList blocks;
  if (sysdef::ReadHostCapture(link, sysdef::kSectionSystem, sysdef::kReadFirst, 0, kInfoBlocksAsked, blocks) < 0) {
    sysdef::SetHostCaptureSystem("", "");
    return;
  }
  shell.captureExportMatch = 0;
  shell.captureProgramMatch = 0;
  shell.captureHostMatch = 0;
  std::vector<uint8_t> data;
  sysdef::JoinCaptureBlocks(blocks, &data);
  const CaptureInformation info = ParseCaptureInformation(data);
  if (info.valid) {
    devicelink::ProblemSet(0, 0, 0);
    name = info.systemName;
    version = info.systemVersion;
    shell.captureExportMatch =
        MatchOf(info.hasExport, sysdef::CheckExportStamp(info.exportText.c_str(), false) == sysdef::kStampIsOurs);
    shell.captureProgramMatch =
        MatchOf(info.hasProgram, sysdef::CheckExportStamp(info.programText.c_str(), false) == sysdef::kStampIsOurs);
    shell.captureHostMatch = MatchOf(info.hasHost, info.hostText == unitVersion);
  }
  sysdef::SetHostCaptureSystem(name, version);
}

}  // namespace app
