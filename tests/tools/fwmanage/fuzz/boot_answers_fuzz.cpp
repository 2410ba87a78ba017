// Fuzz target: the bootloader link against a unit whose every answer is
// fuzz input: the banner and signature line, command echoes, page
// checksums, "ok" and "error" lines. After identification a small image
// and a script that erases an EEPROM block are run. Whatever the unit
// sends, the buffer stays within its bounds and every run ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/fuzzline/fuzz_line.h"
#include "tools/fwmanage/boot_link.h"
#include "tools/fwmanage/descriptor.h"
#include "tools/fwmanage/item_runner.h"
#include "tools/fwmanage/item_table.h"

namespace {

void Append(std::string& file, fwmanage::Descriptor d, const std::string& data) {
  d.length = static_cast<uint32_t>(data.size());
  file += data;
  const auto raw = fwmanage::EncodeDescriptor(d);
  file.append(reinterpret_cast<const char*>(raw.data()), raw.size());
}

// Item 1: a 100-byte image for the 8K chips; item 2: erase EEPROM block 3,
// then return its result.
std::string ItemFile() {
  std::string file(64, 'p');
  fwmanage::Descriptor script;
  script.name = "erase";
  script.magic = fwmanage::kScriptMagic;
  script.actions = {0x40, 0x71, 0x00, 0x80};
  Append(file, script, std::string(1, '\x03'));
  fwmanage::Descriptor image;
  image.name = "app";
  image.magic = fwmanage::kImageMagic;
  image.signatures.fill(fwmanage::kNoSignature);
  image.signatures[0] = 0x930A;
  image.signatures[1] = 0x9307;
  std::string bytes(100, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 5 + 1);
  Append(file, image, bytes);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  testsupport::FuzzLine& line = testsupport::FuzzLine::Get();
  static std::FILE* sink = std::fopen("/dev/null", "w");
  static std::FILE* file = std::tmpfile();
  static const std::string path = [] {
    const std::string items = ItemFile();
    if (!file || std::fwrite(items.data(), 1, items.size(), file) != items.size() || std::fflush(file) != 0) return std::string();
    return "/proc/self/fd/" + std::to_string(::fileno(file));
  }();
  if (!sink || path.empty()) std::abort();

  fwmanage::ItemTable table;
  if (table.Read(path, 0, -1, sink) != 2) std::abort();
  line.Load(data, size);
  platform::LineSettings settings;
  settings.stopBits = 2;
  fwmanage::BootLink link(sink);
  if (!link.OpenPath(line.Path(), settings)) std::abort();
  const int identified = link.IdentifyBootloader();
  if (identified < -1 || identified > 1) std::abort();
  if (link.Fill() >= fwmanage::BootLink::kBufferSize) std::abort();
  fwmanage::ItemRunner runner(table, link, 0);
  for (int i = 0; i < 2; ++i) {
    const int result = runner.RunItem(i, false);
    if (result < -2 || result > 0) std::abort();
  }
  return 0;
}
