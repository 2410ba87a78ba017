#pragma once
// One radflash run: parse, open, reset into the loader, erase, unlock,
// identify, change speed, program and verify block by block, report.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/radflash/firmware_image.h"

namespace radflash {

using LoaderPassword = std::array<uint8_t, 32>;

// Where the loader password comes from when nothing overrides it: the
// vector area of a freshly mass-erased device, which is all 0xFF. A
// verify-only run leaves the device programmed, so its vectors are those of
// the image (when the image covers them).
LoaderPassword DefaultPassword(const FirmwareImage& image, bool verifyOnly);

// Reads the password setting (the CORVANE_BSL_PASSWORD environment value,
// 64 hexadecimal digits). False when it is set but malformed; `password`
// is left alone when it is not set.
bool PasswordFromSetting(LoaderPassword& password);

// The whole program; returns the exit code.
int RadflashMain(const std::vector<std::string>& args, const FirmwareImage& image);

}  // namespace radflash
