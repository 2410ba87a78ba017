// The connected unit's firmware version against the versions that enable its features (unit_version.h).
#include "devicelink/unit/unit_version.h"

namespace devicelink {
namespace {

// Each part is one byte of the version code.
constexpr int kMaxVersionPart = 255;

// The decimal number at `at` (0 when no digit stands there); false when it
// is larger than a version part can be. The unit's text is outside input:
// "ver=1.99999999" must not overflow.
bool ReadVersionPart(const std::string& text, std::size_t at, int* part) {
  int value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > kMaxVersionPart) return false;
  }
  *part = value;
  return true;
}

}  // namespace

void VersionNumbers(const std::string& unitVersion, int* number, int* code) {
  *number = 0;
  *code = 0;
  const auto dot = unitVersion.find('.');
  if (dot == std::string::npos) return;
  int major = 0, minor = 0, third = 0;
  if (dot > 0) {
    const char digit = unitVersion[dot - 1];
    if (digit < '0' || digit > '9') return;
    major = digit - '0';
  }
  if (!ReadVersionPart(unitVersion, dot + 1, &minor)) return;
  const auto dot2 = unitVersion.find('.', dot + 1);
  if (dot2 != std::string::npos && !ReadVersionPart(unitVersion, dot2 + 1, &third)) return;
  *number = major * 256 + minor;
  *code = *number * 256 + third;
}

}  // namespace devicelink
