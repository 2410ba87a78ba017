#pragma once
// What the mapping compiler makes of a system's values, mappings and links:
// value nodes, per-unit input lists, per-range output lists, the range
// bounds and the link nodes with their descriptors. The capture builder and
// the system tree read all of it.
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "sysdef/model/system_records.h"

namespace sysdef {

// Native addresses 1..65535: range (A - 1) / 10000, offset (A - 1) mod 10000.
constexpr int kRangeCount = 7;
constexpr uint16_t kNoAddress = 65535;
constexpr uint16_t kLogDataAddress = 65534;
constexpr uint16_t kEndNodeOffset = 0xFFFF;
constexpr std::size_t kMaxUnitListEntries = 256;

inline bool IsBitRange(int range) { return range == 0 || range == 1; }
inline bool IsWordRange(int range) { return range >= 4; }

// A DI value the host collects (and plays back) for a unit.
struct ValueNode {
  uint16_t word = 0;
  uint16_t address = 0;  // A - 1 of a `value` mapping, else 0
  uint16_t unitListIndex = 0;
  uint16_t cardIoCode = 0;  // card x 32 + I/O
};

// A parameter a unit reports to the host.
struct InputNode {
  uint16_t word = 0;
  uint16_t address = 0;  // A - 1
  uint16_t itemWord = 0;
  uint16_t functionIndex = 0xFFFF;  // function map entry; 0xFFFF none
  MapEntry entry;
};

// A parameter the host writes to a unit.
struct OutputNode {
  MapEntry entry;
  uint16_t offset = 0;  // offset within the range; kEndNodeOffset ends a list
  uint16_t word = 0;
  uint8_t itemCount = 0;  // item count - 1; bit 7 set for a single bit
  uint8_t bitPosition = 0;
  uint16_t unitListIndex = 0;  // 0-based
  uint16_t mbi = 0;            // set by the capture builder
  uint16_t serial = 0;
  uint8_t flags = 0;  // link targets: kTargetRemote
};
constexpr uint8_t kTargetRemote = 0x80;  // the target lies on another unit than its source

// Mapping lists ordered by their key. A new node goes after the first node
// with an equal key, else after the last node with a smaller key, else to
// the head: the order the host has always been given.
template <typename Node>
class OrderedNodeList {
public:
  using Nodes = std::multimap<uint16_t, Node>;
  using iterator = typename Nodes::iterator;
  using const_iterator = typename Nodes::const_iterator;

  // The insertion point of a key: end() stands for "none" (the head).
  iterator Find(uint16_t key) {
    auto at = nodes_.lower_bound(key);
    if (at != nodes_.end() && at->first == key) return at;
    if (at == nodes_.begin()) return nodes_.end();
    return std::prev(at);
  }
  // Inserts after the node Find gave, in the time of a hinted insert.
  iterator InsertAfter(iterator point, uint16_t key, const Node& node) {
    return nodes_.emplace_hint(point == nodes_.end() ? nodes_.begin() : std::next(point), key, node);
  }
  iterator Insert(uint16_t key, const Node& node) { return InsertAfter(Find(key), key, node); }
  iterator erase(iterator at) { return nodes_.erase(at); }

  iterator begin() { return nodes_.begin(); }
  iterator end() { return nodes_.end(); }
  const_iterator begin() const { return nodes_.begin(); }
  const_iterator end() const { return nodes_.end(); }
  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  void clear() { nodes_.clear(); }

private:
  Nodes nodes_;
};

using OutputList = OrderedNodeList<OutputNode>;  // keyed by offset
using InputList = OrderedNodeList<InputNode>;    // keyed by word & kInputKeyMask
constexpr uint16_t kInputKeyMask = 0x9FFF;

// One unit that has mappings or is an "other" unit.
struct UnitListEntry {
  EsnBytes esn{};
  InputList inputs;
  uint16_t firstInputPosition = 0;  // the capture builder's
  uint16_t inputCount = 0;
  int firstValueNode = -1;  // index into the value node list
  uint8_t valueNodeCount = 0;
  std::array<uint8_t, 3> spare{};  // the capture builder uses the first
};

struct RangeRecord {
  uint16_t lowest = 0xFFFF;  // 0xFFFF while the range is unused
  uint16_t span = 0;
  uint16_t base = 0;  // the host's alias until the capture builder places the range
};

// IOPLNK: the mapping compiler adds the descriptors; the source is the
// input a unit reports, each target an output the host then writes.
struct LinkNode {
  MapEntry entry;              // entry.address is the link number
  uint16_t unitListIndex = 0;  // 1-based, of the unit that declared it
  std::optional<InputNode> source;
  std::optional<OutputNode> target;
};

// The compiled mappings of one load.
struct MappingState {
  std::vector<UnitListEntry> unitList;
  std::vector<ValueNode> valueNodes;  // also the playback numbers
  std::array<OutputList, kRangeCount> outputs;
  std::array<RangeRecord, kRangeCount> ranges;
  uint32_t outputNodeCount = 0;
  uint32_t inputNodeCount = 0;
  uint16_t hostFunctionMappingCount = 0;  // fn_di_avail, fn_do_avail, fn_do_error
};

}  // namespace sysdef
