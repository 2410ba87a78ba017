// Fuzz target: what a host returns for an archive section (the whole input)
// and for a kept capture block (after a block number in the first two
// bytes), both read with lengths taken from the bytes themselves.
// Every read ends in a known result, and a sound archive lies inside the
// bytes given.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sysdef/model/system_compiler.h"
#include "tests/sysdef/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // An exact-size copy, so that a read past the end is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* cursor = bytes.data();
  const int rc = sysdef::SystemCompiler::CheckArchiveHead(&cursor, bytes.size());
  if (rc > 0) {
    Check(cursor != nullptr);
    Check(cursor >= bytes.data() && static_cast<std::size_t>(cursor - bytes.data()) + static_cast<std::size_t>(rc) <= bytes.size());
  } else {
    Check(rc == 0 || (rc >= sysdef::kArchiveHeadOutsideData && rc <= sysdef::kArchiveHeadZero));
    Check(rc == 0 ? cursor == bytes.data() || bytes.empty() : cursor == nullptr);
  }

  // The bytes after the first two as a kept block of the number those two
  // give.
  if (size < 2) return 0;
  const auto number = static_cast<uint16_t>(data[0] | data[1] << 8);
  const std::vector<uint8_t> block(data + 2, data + size);
  sysdef::KeptBlockHead head;
  const int kept = sysdef::CheckKeptCaptureBlock(block, number, &head);
  Check(kept <= 0 && kept >= -3);
  if (kept == 0) Check(sysdef::kKeptBlockHeader + head.dataLength <= block.size() && head.dataLength <= 504);
  return 0;
}
