// Where the address-range tables put each native range in the host's
// memory block: the ranges' bounds for the control mode, the host-function
// area, ranges that share memory, the special and log-data areas, and the
// bases of the memory block.
#include <algorithm>
#include <optional>

#include "sysdef/catalogue/config_language.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/mapping/range_placement.h"

namespace sysdef {

namespace {

constexpr int kRangeOffsets = 10000;
constexpr int kSpecialAreaWords = 38;  // the drill-down controller parameter
constexpr int kMaxAliasSteps = 6;

// Bits, bytes or words of a range in one 16-bit word of memory.
int UnitsPerWord(int range) { return IsBitRange(range) ? 16 : range < 4 ? 2 : 1; }
long long SizeInWords(int range, int units) { return (units + UnitsPerWord(range) - 1) / UnitsPerWord(range); }

int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

// The range starts at offset 0, keeping its end, and spans at least
// `atLeast` and at most `atMost` offsets.
void StartAtZero(RangeRecord& r, int atLeast, int atMost = 0xFFFF) {
  int span = r.span + r.lowest;
  span = std::min(std::max(span, atLeast), atMost);
  r.lowest = 0;
  r.span = static_cast<uint16_t>(span);
}

}  // namespace

void SystemCompiler::NormalizeRanges() {
  const int mode = ControlModes().controlMode.load();
  for (int range = 0; range < kRangeCount; ++range) {
    RangeRecord& r = mapping.ranges[static_cast<std::size_t>(range)];
    int lowest = r.lowest;
    int span = r.span;
    if (mode == kControlNone || mode == kControlModbus) {
      lowest = 0;
      span = kRangeOffsets;
    } else if (lowest == 0xFFFF) {
      lowest = 0;
      span = 0;
    } else {
      if (mode == kControlElgal && IsBitRange(range)) {
        span = RoundUp(lowest + span, range == 0 ? 128 : 256);
        lowest = 0;
      }
      // Bit ranges start on a whole word, byte ranges on an even offset.
      const int align = IsBitRange(range) ? 16 : range < 4 ? 2 : 1;
      span += lowest % align;
      lowest -= lowest % align;
      lowest %= kRangeOffsets;
    }
    r.lowest = static_cast<uint16_t>(lowest);
    r.span = static_cast<uint16_t>(span);
  }
  auto& ranges = mapping.ranges;
  if (mode == kControlIvcMux || mode == kControlIvcPro || mode == kControlIvc64) {
    const int q = mode == kControlIvcMux ? 2048 : 256;
    StartAtZero(ranges[0], q);
    StartAtZero(ranges[1], 5 * q, kRangeOffsets);
    StartAtZero(ranges[3], q);
  } else if (mode == kControlParallel) {
    StartAtZero(ranges[0], 48);
    StartAtZero(ranges[1], 48);
  }
}

void SystemCompiler::LayOutFunctionArea() {
  auto& functions = rangeBuild.functions;
  auto block = [&](int position) -> HostFunctionBlock& {
    return functions[static_cast<std::size_t>(position - kFirstHostFunction)];
  };
  auto isFunction = [](int position) { return position >= kFirstHostFunction && position <= kLastHostFunction; };
  for (const FunctionMapEntry& e : functionMap) {
    if (isFunction(e.hostFunction)) {
      ++block(e.hostFunction).entries;
      if (e.useCount > 0) ++block(e.hostFunction).used;
    }
    if (e.useCount > 1 && isFunction(e.descriptor)) ++block(e.descriptor).shared;
  }
  // Entries several inputs use get consecutive bits of the function area,
  // in the table of the function their descriptor names.
  int& counter = rangeBuild.functionCounter;
  counter = 0;
  for (int f = kLastHostFunction; f >= kFirstHostFunction; --f) {
    block(f).start = counter;
    for (FunctionMapEntry& e : functionMap) {
      if (e.descriptor != f) continue;
      if ((f == kFnAnyBit || f == kFnAllBits || f == kFnMultiBit) && e.useCount > 1) {
        e.extendedAddress = static_cast<uint16_t>(60000 + counter);
        e.runningIndex = 0;
        counter += e.useCount;
      } else if (f == kFnNoBits || f == kFnSameBit) {
        e.extendedAddress = 0;
      }
    }
    if (f <= kFnMultiBit) counter = RoundUp(counter, 8);
    block(f).size = counter - block(f).start;
  }
  if (counter != 0) StartAtZero(mapping.ranges[6], counter);
}

void SystemCompiler::PlaceRanges(RangePlacement& at) {
  const int placed = RangePlacement::kPlaced;
  for (int i = 0; i < placed; ++i) {
    const RangeRecord& r = mapping.ranges[static_cast<std::size_t>(i)];
    at.size[i] = SizeInWords(i, r.span);
    at.alias[i] = -1;
    // The base holds the host's alias: the native address this range's
    // offset 0 shares memory with.
    if (r.base != 0) {
      const int target = (r.base - 1) / kRangeOffsets;
      const int offset = (r.base - 1) % kRangeOffsets;
      if (target < placed) {
        at.alias[i] = target;
        at.aliasWord[i] = offset * (target >= 4 ? 16 : target >= 2 ? 8 : 1) / 16;
      }
    }
  }

  // Offset 0 of a range without an alias lies 100000 words after the
  // previous one's; an aliased range's lies in its target's memory.
  std::array<bool, RangePlacement::kPlaced> known{};
  auto resolve = [&](auto& self, int i, long long next, int steps) -> std::optional<long long> {
    if (known[i]) return at.zero[i];
    long long zero = next;
    if (at.alias[i] >= 0) {
      if (steps == kMaxAliasSteps) return std::nullopt;
      const auto target = self(self, at.alias[i], next, steps + 1);
      if (!target) return std::nullopt;
      zero = *target + at.aliasWord[i];
    }
    known[i] = true;
    at.zero[i] = zero;
    return zero;
  };
  for (int i = 0; i < placed; ++i) {
    if (!resolve(resolve, i, i * 100000LL, 0)) {
      known[i] = true;
      at.zero[i] = 0;
    }
    const RangeRecord& r = mapping.ranges[static_cast<std::size_t>(i)];
    at.lowest[i] = at.zero[i] + (r.span != 0 ? r.lowest / UnitsPerWord(i) : 0);
    at.first[i] = at.lowest[i];
    at.last[i] = at.lowest[i] + at.size[i] - 1;
  }

  // Ranges that share memory, by alias or by overlap, form one group; a
  // range without offsets of its own takes one word at the group's start.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < placed; ++i) {
      for (int j = 0; j < placed; ++j) {
        if (i == j) continue;
        const bool related = at.alias[j] == i || at.alias[i] == j ||
                             (at.first[j] <= at.last[i] && at.first[i] <= at.last[j]);
        if (!related) continue;
        RangeRecord& r = mapping.ranges[static_cast<std::size_t>(i)];
        if (r.span != 0) {
          const long long first = std::min(at.first[i], at.first[j]);
          const long long last = std::max(at.last[i], at.last[j]);
          changed = changed || first != at.first[i] || last != at.last[i];
          at.first[i] = first;
          at.last[i] = last;
          continue;
        }
        // Nothing to join while the other range has no memory either.
        if (mapping.ranges[static_cast<std::size_t>(j)].span == 0) continue;
        const int units = UnitsPerWord(i);
        // A group that begins before this range's offset 0 is joined at
        // offset 0; its offsets stay within the range's 10000.
        const long long word = std::clamp<long long>(at.first[j] - at.zero[i], 0, kRangeOffsets / units - 1);
        r.lowest = static_cast<uint16_t>(word * units);
        r.span = static_cast<uint16_t>(units);
        at.lowest[i] = at.zero[i] + word;
        at.first[i] = at.first[j];
        at.last[i] = at.last[j];
        at.size[i] = 1;
        changed = true;
      }
    }
  }
  for (int i = 0; i < placed; ++i) {
    at.group[i] = i;
    for (int j = 0; j < i; ++j)
      if (at.first[j] == at.first[i] && at.last[j] == at.last[i]) {
        at.group[i] = at.group[j];
        break;
      }
  }

  // Every range of a group covers the whole group, within its offsets.
  for (int i = 0; i < placed; ++i) {
    RangeRecord& r = mapping.ranges[static_cast<std::size_t>(i)];
    const int units = UnitsPerWord(i);
    const long long below = (at.lowest[i] - at.first[i]) * units;
    const long long above = (at.last[i] - (at.lowest[i] + at.size[i] - 1)) * units;
    long long lowest = r.lowest;
    long long span = std::min<long long>(lowest + r.span + above, kRangeOffsets) - lowest;
    if (lowest > below) {
      lowest -= below;
      span += below;
      at.lowest[i] = at.first[i];
    } else {
      span += lowest;
      lowest = 0;
      at.lowest[i] = at.zero[i];
    }
    r.lowest = static_cast<uint16_t>(lowest);
    r.span = static_cast<uint16_t>(span);
  }
}

void SystemCompiler::PlaceSpecialArea(RangePlacement& at) {
  if (drillDownAddress != 0xFFFF) return;
  for (int range : {4, 2, 0}) {
    RangeRecord& r = mapping.ranges[static_cast<std::size_t>(range)];
    const int size = kSpecialAreaWords * UnitsPerWord(range);
    int first = 0;
    if (r.lowest + r.span <= kRangeOffsets - size) {
      first = r.lowest + r.span;
      for (int j = 0; j < RangePlacement::kPlaced; ++j)
        if (at.group[j] == at.group[range]) at.last[j] += kSpecialAreaWords;
    } else if (r.lowest >= size) {
      r.lowest = static_cast<uint16_t>(r.lowest - size);
      first = r.lowest;
      at.lowest[range] -= kSpecialAreaWords;
      for (int j = 0; j < RangePlacement::kPlaced; ++j)
        if (at.group[j] == at.group[range]) at.first[j] -= kSpecialAreaWords;
    } else {
      continue;
    }
    r.span = static_cast<uint16_t>(r.span + size);
    drillDownAddress = static_cast<uint16_t>(range * kRangeOffsets + first + 1);
    return;
  }
  drillDownAddress = 0;
}

void SystemCompiler::PlaceLogDataArea(RangePlacement& at) {
  // Each log-data input takes its items rounded up to whole words.
  auto bytesOf = [](const InputNode& n) { return (n.itemWord + 2) & ~1; };
  int total = 0;
  bool any = false;
  for (const UnitListEntry& unit : mapping.unitList)
    for (const auto& [key, node] : unit.inputs)
      if (node.address == kLogDataOffset) {
        total += bytesOf(node);
        any = true;
      }
  if (!any) return;
  auto inUnits = [](int range, int bytes) { return IsBitRange(range) ? bytes * 8 : range < 4 ? bytes : bytes / 2; };

  int range = 5;
  int start = 0;
  for (; range >= 0; --range) {
    const RangeRecord& r = mapping.ranges[static_cast<std::size_t>(range)];
    const int size = inUnits(range, total);
    if (r.lowest >= size) {
      at.logBefore = true;
      start = range * kRangeOffsets + r.lowest - size;
      break;
    }
    if (r.lowest + r.span + size < kRangeOffsets) {
      at.logBefore = false;
      start = range * kRangeOffsets + r.lowest + r.span;
      break;
    }
  }
  if (range < 0) {
    range = 6;
    at.logBefore = false;
    start = 60000 + (rangeBuild.functionCounter + 15) / 16;
  }
  at.logRange = range;
  at.logBytes = total;
  for (UnitListEntry& unit : mapping.unitList)
    for (auto& [key, node] : unit.inputs) {
      if (node.address != kLogDataOffset) continue;
      const int bytes = bytesOf(node);
      node.address = static_cast<uint16_t>(start);
      start += range == 6 ? bytes / 2 : inUnits(range, bytes);
    }
}

void SystemCompiler::LayOutMemoryBlock(const RangePlacement& at) {
  int position = 0;
  std::array<bool, RangePlacement::kPlaced> laidOut{};
  for (int i = 0; i < RangePlacement::kPlaced; ++i) {
    const int group = at.group[i];
    if (!laidOut[static_cast<std::size_t>(group)]) {
      if (at.logRange >= 0 && at.logRange < RangePlacement::kPlaced && at.logBefore && at.group[at.logRange] == group)
        position += at.logBytes;
      for (int j = 0; j < RangePlacement::kPlaced; ++j)
        if (at.group[j] == group)
          mapping.ranges[static_cast<std::size_t>(j)].base = static_cast<uint16_t>(position + 2 * (at.lowest[j] - at.first[i]));
      position += static_cast<int>(2 * (at.last[i] - at.first[i]) + 2);
      laidOut[static_cast<std::size_t>(group)] = true;
    }
    if (at.logRange == i && !at.logBefore) position += at.logBytes;
  }
  mapping.ranges[6].base = static_cast<uint16_t>(position);
  if (at.logRange == 6) position += at.logBytes;
  position += (rangeBuild.functionCounter + 7) / 8;
  rangeBuild.memoryBlockSize = position;
  if (at.logRange >= 0) {
    RangeRecord& r = mapping.ranges[static_cast<std::size_t>(at.logRange)];
    if (r.span == 0) {
      r.lowest = 0;
      r.span = 8;
    }
  }
  if (drillDownAddress == 0) bitmapSizesAddress = 0;
}

}  // namespace sysdef
