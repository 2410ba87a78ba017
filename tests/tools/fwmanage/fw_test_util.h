#pragma once
// Shared by the fwmanage tests: a FILE* that collects text, and building a
// program file with appended items.
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/output_capture.h"
#include "tools/fwmanage/descriptor.h"

namespace fwtest {

using Capture = testsupport::OutputCapture;

inline fwmanage::Descriptor ImageDescriptor(const std::string& name, std::vector<uint16_t> sigs) {
  fwmanage::Descriptor d;
  d.name = name;
  d.magic = fwmanage::kImageMagic;
  d.signatures.fill(fwmanage::kNoSignature);
  for (std::size_t i = 0; i < sigs.size(); ++i) d.signatures[i] = sigs[i];
  d.created = 1767225600;
  return d;
}

inline fwmanage::Descriptor ScriptDescriptor(const std::string& name, std::vector<uint8_t> actions) {
  fwmanage::Descriptor d;
  d.name = name;
  d.magic = fwmanage::kScriptMagic;
  for (std::size_t i = 0; i < actions.size(); ++i) d.actions[i] = actions[i];
  d.created = 1767225600;
  return d;
}

// Appends data and descriptor (length filled in) the way the packer does.
inline void AppendItem(std::string& file, fwmanage::Descriptor d, const std::vector<uint8_t>& data) {
  d.length = static_cast<uint32_t>(data.size());
  file.append(data.begin(), data.end());
  const auto raw = fwmanage::EncodeDescriptor(d);
  file.append(reinterpret_cast<const char*>(raw.data()), raw.size());
}

inline std::vector<uint8_t> PatternImage(std::size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 0x9E3779B9u ^ seed;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

}  // namespace fwtest
