// Fuzz target: the item chain at the end of the program file and the
// scripts in it. The input is the file (after one byte that picks the
// listing); every item it holds is then run, with force, against a unit
// that never answers. Whatever the file holds, reading stays inside it,
// the item count stays within the chain's limit and every run ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/fuzzline/fuzz_line.h"
#include "tools/fwmanage/boot_link.h"
#include "tools/fwmanage/item_runner.h"
#include "tools/fwmanage/item_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  testsupport::FuzzLine& line = testsupport::FuzzLine::Get();
  static std::FILE* sink = std::fopen("/dev/null", "w");
  // One file for every input, rewritten in place and opened by its name.
  static std::FILE* file = std::tmpfile();
  static const std::string path = file ? "/proc/self/fd/" + std::to_string(::fileno(file)) : "";
  if (!sink || !file) std::abort();
  if (::ftruncate(::fileno(file), 0) != 0 || ::pwrite(::fileno(file), data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1))
    std::abort();

  fwmanage::ItemTable table;
  const int count = table.Read(path, data[0] & 3, 0, sink);
  if (count < -1 || count > fwmanage::kMaxItems || (count >= 0 && count != table.Count())) std::abort();
  if (count <= 0) return 0;

  line.Load(nullptr, 0);
  platform::LineSettings settings;
  settings.stopBits = 2;
  fwmanage::BootLink link(sink);
  if (!link.OpenPath(line.Path(), settings)) std::abort();
  fwmanage::ItemRunner runner(table, link, 3);
  for (int i = 0; i <= count; ++i) {
    const int result = runner.RunItem(i, true);
    if (result < -2 || result > 0) std::abort();
  }
  return 0;
}
