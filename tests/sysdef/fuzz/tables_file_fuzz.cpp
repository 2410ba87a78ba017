// Fuzz target: the tables reader on arbitrary file contents, then the
// tables section over a few units. Every read ends with a known result,
// the tables stay within their limits, and the section agrees with them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "sysdef/model/system_compiler.h"
#include "tests/sysdef/fuzz/fuzz_input.h"

namespace {

const std::set<int> kCodes = {0, -200, -201, -202, -203, -204, -260};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  sysdef::SystemCompiler model;
  const char* const esns[] = {"7420000000000003", "7420000000000001", "7420000000000002"};
  for (const char* esn : esns) {
    model.units.emplace_back();
    sysdef::UnitRecord& unit = model.units.back();
    unit.esnText = esn;
    unit.name = std::string("Unit ") + esn[15];
    unit.networkId = 2;
    sysdef::EsnTextToBcd(esn, unit.esn);
    model.FindOrAddUnitListEntry(unit);
  }
  model.otherUnitCount = static_cast<int>(size % 5);

  std::FILE* file = OpenInput(data, size);
  const int rc = model.ParseTablesStream(file);
  std::fclose(file);
  Check(kCodes.count(rc) == 1);

  const auto& blocks = model.tables.blocks;
  Check(blocks.size() <= sysdef::kMaxTables);
  std::size_t words = 0;
  for (const auto& block : blocks) {
    Check(block.size() >= sysdef::kTableHeaderWords);
    const uint16_t columns = block[sysdef::kTableColumns];
    Check(columns <= sysdef::kMaxTableColumns);
    Check(block.size() <= sysdef::kTableHeaderWords + columns + sysdef::kMaxTableCodeWords);
    for (uint16_t c = 0; c < columns; ++c) Check(block[sysdef::kTableHeaderWords + c] < block.size());
    words += block.size();
  }
  std::vector<uint8_t> section;
  const int length = model.BuildTablesSection(section);
  Check(length == static_cast<int>(section.size()));
  if (blocks.empty())
    Check(length == 0);
  else
    Check(static_cast<std::size_t>(length) == 2 * (2 + model.otherUnitCount + 4 + blocks.size() + words));
  return 0;
}
