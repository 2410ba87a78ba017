// The state a load starts from, and the insertion points of the mapping
// lists.
#include "sysdef/model/system_compiler.h"

namespace sysdef {

void SystemCompiler::ResetCompileState() {
  // The catalogue's lookup tables are fixed at build time; only the
  // compile's own state goes back to its start.
  compile.imageOptionWord = kImageOptionWord;
  systemTree.reset();
  ClearRouteTable();
  FreeCompiledMappings();
  ResetAddressRanges(false);
}

void SystemCompiler::ResetAddressRanges(bool keep) {
  mapping.valueNodes.clear();
  FreeLinkList();
  drillDownAddress = 0;
  bitmapSizesAddress = 0;
  availabilityMapAddress = 0;
  anyErrorAddress = 0;
  if (keep) return;
  mapping.ranges.fill(RangeRecord{});
  for (int range = 0; range < kRangeCount; ++range) {
    OutputList& list = mapping.outputs[static_cast<std::size_t>(range)];
    list.clear();
    // The bit, byte and word output lists end with a node no offset passes.
    if (range % 2 == 0 && range < 6) {
      OutputNode end;
      end.offset = kEndNodeOffset;
      end.serial = compile.nextOutputSerial++;
      list.Insert(kEndNodeOffset, end);
    }
  }
}

OutputList::iterator SystemCompiler::FindOutputNodeAtOffset(int range, uint16_t offset) {
  return mapping.outputs[static_cast<std::size_t>(range)].Find(offset);
}

InputList::iterator SystemCompiler::FindInputNodeByWord(int unitListIndex, uint16_t word) {
  return mapping.unitList[static_cast<std::size_t>(unitListIndex)].inputs.Find(word & kInputKeyMask);
}

}  // namespace sysdef
