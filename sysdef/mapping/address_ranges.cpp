// Native addresses as a host reaches them: its address words, its special
// addresses, memory block positions, and the inputs and outputs that share
// or overlap addresses.
#include "sysdef/mapping/address_ranges.h"

#include <algorithm>

#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

constexpr uint16_t kNoFunction = 0xFFFF;

// Where an input lies for the overlap tests: the word ranges from 50001 on
// count in bytes.
uint32_t InputPosition(const InputNode& node) { return node.address > 50000 ? 2u * node.address : node.address; }

// How far an input reaches beyond its position.
int InputLength(const InputNode& node) {
  if (node.itemWord == 31 || node.itemWord == 95) return 1;
  return node.itemWord & ~0x40;
}

// Outputs whose items would run into the next output's offset end just
// before it. Word offsets are doubled before the comparison.
void ClipOutputs(OutputList& list, bool wordRange) {
  std::vector<OutputNode*> nodes;
  for (auto& [offset, node] : list) nodes.push_back(&node);
  // The first following node with another offset.
  std::vector<std::size_t> nextOther(nodes.size(), nodes.size());
  for (std::size_t i = nodes.size(); i-- > 1;)
    nextOther[i - 1] = nodes[i]->offset != nodes[i - 1]->offset ? i : nextOther[i];
  for (std::size_t i = 0; i < nodes.size() && nodes[i]->offset != kEndNodeOffset; ++i) {
    OutputNode& q = *nodes[i];
    if (q.itemCount == 0) continue;
    // Doubled, a following offset equals q's only when both are 0.
    const std::size_t k = wordRange && q.offset != 0 ? i + 1 : nextOther[i];
    if (k >= nodes.size()) continue;
    const int following = wordRange ? 2 * nodes[k]->offset : nodes[k]->offset;
    const int d = following - q.offset;
    if (d > 0 && q.itemCount >= d) q.itemCount = static_cast<uint8_t>(d - 1);
  }
}

}  // namespace

int HostFunctionIndex(uint16_t address) {
  return address >= kFirstHostSpecialAddress && address < kFirstHostSpecialAddress + kHostFunctionCount
             ? address - kFirstHostSpecialAddress + 1
             : 0;
}

uint16_t HostAddressWord(uint16_t offset, int range) {
  if (offset > 0xFEFF) return offset;
  const auto r = static_cast<uint16_t>(offset + (range > 5 ? 8192 : 0));
  if (r & 0x2000) return static_cast<uint16_t>(r + range * 2048 + 40960);
  return static_cast<uint16_t>(r + range * 8192);
}

int SystemCompiler::AddressToMbi(uint32_t address, int range) const {
  int first = range < 0 ? 0 : range;
  int last = range < 0 ? 5 : range;
  uint32_t offset = address;
  if (address >= 10000) {
    first = last = static_cast<int>(address / 10000);
    offset = address % 10000;
  }
  for (int r = first; r <= last && r < kRangeCount; ++r) {
    const RangeRecord& record = mapping.ranges[static_cast<std::size_t>(r)];
    if (offset < record.lowest || offset > static_cast<uint32_t>(record.lowest) + record.span) continue;
    int e = static_cast<int>(offset - record.lowest);
    if (IsBitRange(r) || r == 6)
      e /= 8;
    else if (IsWordRange(r))
      e *= 2;
    e += record.base;
    return e < rangeBuild.memoryBlockSize ? e : kMbiBeyondBlock;
  }
  return address <= 0xFFFF && HostFunctionIndex(static_cast<uint16_t>(address)) != 0 ? kMbiSpecialAddress
                                                                                     : kMbiNoRange;
}

void SystemCompiler::ResolveSharedAddresses() {
  ClipOutputs(mapping.outputs[2], false);
  ClipOutputs(mapping.outputs[4], true);

  // Every input in unit and list order, then ordered by position; equal
  // positions keep that order.
  std::vector<InputNode*> inputs;
  for (UnitListEntry& unit : mapping.unitList)
    for (auto& [key, node] : unit.inputs) inputs.push_back(&node);
  std::vector<std::size_t> byPosition(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) byPosition[i] = i;
  std::stable_sort(byPosition.begin(), byPosition.end(),
                   [&](std::size_t a, std::size_t b) { return InputPosition(*inputs[a]) < InputPosition(*inputs[b]); });
  std::vector<uint32_t> positions;
  for (std::size_t i : byPosition) positions.push_back(InputPosition(*inputs[i]));

  // An input of the byte and word ranges that reaches the next input's
  // position ends just before it.
  for (InputNode* n : inputs) {
    if (n->address == kLogDataOffset || n->address <= 30000) continue;
    const uint32_t b = InputPosition(*n);
    const auto next = std::upper_bound(positions.begin(), positions.end(), b);
    if (next == positions.end()) continue;
    const auto gap = static_cast<int>(*next - b);
    if (gap <= InputLength(*n)) n->itemWord = static_cast<uint16_t>((n->itemWord & 0x40) + gap - 1);
  }

  // Inputs of one position share one fn_multi_bit entry: the first of them
  // without an entry makes it, and every other one without an entry joins.
  for (std::size_t from = 0; from < byPosition.size();) {
    std::size_t to = from + 1;
    while (to < byPosition.size() && positions[to] == positions[from]) ++to;
    std::vector<InputNode*> group;
    for (std::size_t i = from; i < to; ++i)
      if (inputs[byPosition[i]]->address != kLogDataOffset) group.push_back(inputs[byPosition[i]]);
    from = to;
    if (group.size() < 2) continue;
    std::size_t without = static_cast<std::size_t>(
        std::count_if(group.begin(), group.end(), [](const InputNode* n) { return n->functionIndex == kNoFunction; }));
    for (InputNode* n : group) {
      if (without == 0) break;
      if (n->functionIndex == kNoFunction && functionMap.size() < kMaxFunctionMapEntries) {
        FunctionMapEntry entry;
        entry.hostFunction = kFnMultiBit;
        entry.descriptor = kFnMultiBit;
        entry.address = static_cast<uint16_t>(n->address + 1);
        entry.useCount = 1;
        n->functionIndex = static_cast<uint16_t>(functionMap.size());
        functionMap.push_back(entry);
        --without;
      }
      if (n->functionIndex >= functionMap.size() || functionMap[n->functionIndex].hostFunction != kFnMultiBit) continue;
      for (InputNode* m : group) {
        if (m == n || m->functionIndex != kNoFunction) continue;
        m->functionIndex = n->functionIndex;
        ++functionMap[n->functionIndex].useCount;
        --without;
      }
    }
  }
}

}  // namespace sysdef
