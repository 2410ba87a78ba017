// Fuzz target: the replies a host sends a capture read, each a length byte
// pair and that many bytes (a length of 0xFFFF stands for no reply), fed to
// the reader's decisions; then the kept blocks joined and checked as an
// archive. The read ends within its bounds, and what it keeps is sound.
#include <cstdint>
#include <vector>

#include "sysdef/host/capture_reader.h"
#include "sysdef/capture/host_packet.h"
#include "sysdef/model/system_compiler.h"
#include "tests/sysdef/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int wanted = data[0] % 10;
  const int mode = data[1] % 4;
  sysdef::CaptureBlockCollector reader(wanted, mode, 0, 0);
  std::size_t at = 2;
  int silentInRow = 0;
  while (!reader.Done() && at + 2 <= size) {
    const std::size_t length = data[at] | data[at + 1] << 8;
    at += 2;
    if (length == 0xFFFF) {
      reader.NoReply();
      // A host that stops answering ends the read after ten requests.
      if (++silentInRow >= sysdef::kCaptureReadFailures) Check(reader.Done());
      continue;
    }
    const std::size_t take = std::min(length, size - at);
    // Each reply in a buffer of its own size.
    const std::vector<uint8_t> reply(data + at, data + at + take);
    at += take;
    const int block = reader.Block();
    if (reader.Reply(reply)) silentInRow = 0;
    Check(reader.Block() >= block);
    // Block numbers are twelve bits: no request goes beyond them.
    Check(reader.Done() || reader.Block() < sysdef::kCaptureBlockNumbers);
  }
  for (const auto& kept : reader.Blocks()) {
    if (mode == sysdef::kReadEverything) continue;
    Check(!kept.empty() && kept[0] == 'C');
  }
  std::vector<uint8_t> joined;
  const std::size_t total = sysdef::JoinCaptureBlocks(reader.Blocks(), &joined);
  if (total == 0) return 0;
  Check(joined.size() == total);
  const uint8_t* cursor = joined.data();
  const int length = sysdef::SystemCompiler::CheckArchiveHead(&cursor, joined.size());
  if (length > 0) Check(cursor + length <= joined.data() + joined.size());
  return 0;
}
