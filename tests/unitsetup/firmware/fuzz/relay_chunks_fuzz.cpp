// Fuzz target: the reader's rules on any relay output, chunk by chunk as
// the reader reads it, into a log that keeps growing only by what it shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "unitsetup/firmware/relay_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  firmware::LogText log;
  log.Set(" \r\n \r\nStart programming \r\n");
  std::string search = "CSV Converter v";
  for (std::size_t at = 0; at < input.size(); at += firmware::kChunkBytes) {
    const std::string_view chunk = input.substr(at, firmware::kChunkBytes);
    const bool stop = (chunk.front() & 1) != 0 && at > 0;
    const firmware::ChunkOutcome shown = firmware::ReadRelayChunk(chunk, stop, false, search);
    const std::size_t before = log.Text().size();
    log.Apply(shown);
    if (shown.show && !shown.rewrite && log.Text().size() != before + shown.text.size()) std::abort();
    if (stop && !shown.end && shown.show) std::abort();
    firmware::ReadRelayChunk(chunk, false, true, search);
  }
  return 0;
}
