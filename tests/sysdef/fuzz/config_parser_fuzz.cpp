// Fuzz target: the configuration-file parser on arbitrary file contents. The
// input is compiled as the host file, then as the template (whose I/O
// entries are laid out), then twice as a unit file of the same load, so
// state across files (networks, playback slots, the function map, the
// template's host-connection inputs) is reached too. Every compile ends
// with a known result, and the tables stay within their limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "sysdef/parser/config_parser.h"
#include "sysdef/model/system_compiler.h"
#include "tests/sysdef/fuzz/fuzz_input.h"

namespace {

const std::set<int> kCodes = {-1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,  -10, -11, -12, -13,
                              -14, -15, -16, -17, -18, -20, -21, -24, -25, -27, -120,
                              -30, -31, -32, -33, -34, -35, -36, -37, -38};

int Compile(sysdef::SystemCompiler& model, const uint8_t* data, std::size_t size, const char* name,
            sysdef::UnitRecord& record, sysdef::HostRecord* host) {
  std::FILE* file = OpenInput(data, size);
  const int rc = model.ParseConfigStream(file, name, record, host);
  std::fclose(file);
  if (rc < 0 && kCodes.count(rc) == 0) std::abort();
  const auto& stream = model.declarationStream;
  if (stream.size() < 2 || stream.size() - 2 > sysdef::kMaxDeclarationBytes) std::abort();
  if (rc > 0) {
    uint16_t length = 0;
    std::memcpy(&length, stream.data(), sizeof length);
    if (rc != static_cast<int>(stream.size()) || length != stream.size() - 2) std::abort();
  }
  if (model.mapEntries.size() > sysdef::kMaxMapEntries || model.valueEntries.size() > sysdef::kMaxValueEntries ||
      model.logMapEntries.size() > sysdef::kMaxLogMapEntries ||
      model.desiredParameters.size() > sysdef::kMaxDesiredParameters ||
      model.functionMap.size() > sysdef::kMaxFunctionMapEntries || record.esnText.size() > 16)
    std::abort();
  return rc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  sysdef::SystemCompiler model;
  Compile(model, data, size, "Host.tavix", model.host, &model.host);
  model.hostRecordCount = 1;
  if (Compile(model, data, size, "nonDCP.tavix", model.templateRecord, &model.host) > 0) {
    model.AdoptDeclarationStream(model.templateRecord);
    if (model.FillIoEntries(model.templateRecord) == 0) model.templateLoaded = 1;
    if (model.templateRecord.ioEntries.size() > 64) std::abort();
  }
  sysdef::UnitRecord first;
  sysdef::UnitRecord second;
  Compile(model, data, size, "7420000000012345.tavix", first, &model.host);
  if (Compile(model, data, size, "Unit.tavix", second, &model.host) > 0) {
    model.AdoptDeclarationStream(second);
    model.FillIoEntries(second);
  }
  return 0;
}
