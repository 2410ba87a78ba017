// Fuzz target: an outside file offered for import, copied as the import
// copies it and made importable as the import job makes it; whatever the
// bytes, the copy either succeeds with a file in place or fails with a
// reason and no file left behind, and the copy is either made importable
// or refused with a reason.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ioconfig/transfer/import/import_job.h"
#include "ioconfig/transfer/import/import_rules.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string base = "/tmp/corvane_import_fuzz_" + std::to_string(getpid());
  const std::string source = base + ".TVX";
  const std::string copy = base + "_copy.TVX";
  std::FILE* file = std::fopen(source.c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::string error;
  const bool copied = ioconfig::CopyForImport(source, copy, &error);
  if (copied != platform::FileExists(copy)) std::abort();
  if (!copied && error.empty()) std::abort();
  if (copied) {
    error.clear();
    if (!ioconfig::PrepareImportCopy(copy, nullptr, &error) && error.empty()) std::abort();
  }
  platform::DeleteFileQuiet(copy);
  platform::DeleteFileQuiet(source);
  return 0;
}
