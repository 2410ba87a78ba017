// The capture information block as a host returns it: bytes from a unit,
// read without ever going past them.
#include <algorithm>
#include <string_view>

#include "app/capture_information.h"

namespace app {

namespace {

constexpr std::size_t kStampOffset = 4;
constexpr std::size_t kStampField = 16;
constexpr std::size_t kNameOffset = kStampOffset + kStampField;
constexpr int kLongestNameField = 200;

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

}  // namespace app
