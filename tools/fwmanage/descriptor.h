#pragma once
// The 64-byte descriptor that follows every item appended to the program
// file, and its byte layout (little-endian). The program reads it; the
// packing tool writes it; both go through these two functions.
#include <array>
#include <cstdint>
#include <string>

namespace fwmanage {

constexpr uint32_t kImageMagic = 0xCA8BF862u;
constexpr uint32_t kScriptMagic = 0xFEEDF862u;
constexpr std::size_t kDescriptorSize = 64;
constexpr std::size_t kNameSize = 32;
constexpr int kMaxItems = 64;
constexpr int kActionCount = 16;
constexpr uint16_t kNoSignature = 0xFFFF;

enum DescriptorFlags : uint16_t {
  kFlagForeignImage = 0x0001,  // an image this program does not program
  kFlagHidden = 0x0100,
  kFlagDangerMask = 0x0600,    // bits 9..10
  kFlagLoaded = 0x4000,        // run-time only
  kFlagCorrupted = 0x8000,     // run-time only
};
constexpr int kDangerShift = 9;

struct Descriptor {
  std::string name;                     // up to 31 characters
  std::array<uint16_t, 8> signatures{};  // image: device signatures
  std::array<uint8_t, 16> actions{};     // script: the same 16 bytes
  uint32_t created = 0;
  uint16_t version = 0;
  uint16_t flags = 0;
  uint32_t length = 0;
  uint32_t magic = 0;

  bool IsImage() const { return magic == kImageMagic; }
  bool IsScript() const { return magic == kScriptMagic; }
  int Danger() const { return (flags & kFlagDangerMask) >> kDangerShift; }
};

// The 16 bytes at offset 32 are shared: images read them as signatures,
// scripts as actions; decoding fills both views.
Descriptor DecodeDescriptor(const uint8_t* bytes);
std::array<uint8_t, kDescriptorSize> EncodeDescriptor(const Descriptor& d);

}  // namespace fwmanage
