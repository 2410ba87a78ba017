// Fuzz target: the capture information block a host returns, whatever its
// bytes. Texts never hold a NUL and stay within their fields.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/capture_information.h"

namespace {

bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const app::CaptureInformation info = app::ParseCaptureInformation(std::span<const uint8_t>(data, size));
  if (!info.valid) {
    if (!info.systemName.empty() || info.hasExport || info.hasProgram || info.hasHost) std::abort();
    return 0;
  }
  if (info.systemName.size() > 200 || info.systemVersion.size() > 16) std::abort();
  for (const std::string* text : {&info.systemName, &info.systemVersion, &info.exportText, &info.programText,
                                  &info.hostText})
    if (HasNul(*text) || text->size() > size) std::abort();
  return 0;
}
