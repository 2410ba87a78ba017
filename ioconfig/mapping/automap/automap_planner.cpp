// The AutoMap layout planner (automap_planner.h).
#include "ioconfig/mapping/automap/automap_planner.h"

#include <algorithm>

namespace ioconfig {

namespace {

// The position of each entry is the AutoMap kind index used throughout, so the order is bit write,
// bit read, byte write, byte read, word write, word read (kinds 0 to 5).
constexpr RangeKind kPageKinds[kAutoMapKinds] = {RangeKind::kBitW,  RangeKind::kBitR,  RangeKind::kByteW,
                                                 RangeKind::kByteR, RangeKind::kWordW, RangeKind::kWordR};

// Kinds 4 and 5 are the two word ranges in the order of kPageKinds.
bool IsWordKind(int kind) { return kind == 4 || kind == 5; }
bool IsBitKind(int kind) { return IsAutoMapBitKind(kind); }

// kPartial means a group starts inside its range's addresses but runs past the end; kFull means it
// starts beyond the end, or it is a single-I/O group that does not fit.
enum class Overflow { kNone, kPartial, kFull };

}  // namespace

// The byte kinds 2 and 3 are not offered and have alias start 0, so the planner keeps them in
// their own ranges.
AutoMapRanges AutoMapRanges::Defaults() {
  AutoMapRanges ranges;
  ranges.offered = {true, true, false, false, true, true};
  ranges.aliasStart = {1, 10001, 0, 0, 40001, 50001};
  return ranges;
}

// A kind counts as offered when its range combo has a position, that is, not -1.
AutoMapRanges AutoMapRangesOf(const MappingPageState& state) {
  AutoMapRanges ranges;
  for (int kind = 0; kind < kAutoMapKinds; ++kind) {
    ranges.offered[kind] = state.PositionOf(kPageKinds[kind]) != -1;
    ranges.aliasStart[kind] = state.AliasStartOf(kPageKinds[kind]);
  }
  return ranges;
}

// Only the bit and word kinds are compared; the byte alias starts are not looked at.
bool HasDefaultAliases(const AutoMapRanges& ranges) {
  return ranges.aliasStart[0] == 1 && ranges.aliasStart[1] == 10001 && ranges.aliasStart[4] == 40001 &&
         ranges.aliasStart[5] == 50001;
}

// For example, 4 I/Os with 2 members of 32-bit data need 4 * 2 * 2 = 16 words. Bit kinds return
// minSizeBits unchanged. Without a fixed data size, the bits are rounded up to words, so 17 bits
// give 2.
int AutoMapMinimumUnits(const AutoMapGroupRecord& group, int kind) {
  if (kind < 2) return group.minSizeBits;
  if (group.dataBits > 0 && group.numIos > 0) {
    return group.numIos * static_cast<int>(group.MemberIds().size()) * ((group.dataBits + 15) / 16);
  }
  return (group.minSizeBits + 15) / 16;
}

void PlanAutoMapLayout(AutoMapGroupTable& table, const AutoMapRanges& ranges) {
  // home[k] is the kind whose addresses kind k's alias start lands in, and next[k] is k's next
  // free address. The extra slot belongs to kAutoMapNoKind.
  std::array<int, kAutoMapKinds + 1> home{};
  std::array<int, kAutoMapKinds + 1> next{};
  for (int k = 0; k < kAutoMapKinds; ++k) {
    home[k] = k;
    next[k] = AutoMapRangeFirst(k);
    const int a = ranges.aliasStart[k];
    if (ranges.offered[k] && a != 0) {
      // The ten-thousand block of the alias start picks the home: 10001 gives 1 and 40001 gives 4.
      // A start above 50000 is shifted down by 20000, so 50001 gives a cursor of 30001.
      home[k] = (a - 1) / 10000;
      if (home[k] == k) next[k] = a > 50000 ? a - 20000 : a;
    }
  }
  home[kAutoMapNoKind] = kAutoMapNoKind;
  next[kAutoMapNoKind] = 0;
  // A home outside 0..5 falls back to the kind itself; for example, alias 70001 would give block
  // 7.
  const auto homeOf = [&](int k) { return home[k] >= 0 && home[k] < kAutoMapKinds ? home[k] : k; };

  // Consecutive groups of one kind form a block. When the kind changes, the finished block's
  // cursor is saved in next. If the kind is aliased into another range, that range's cursor is
  // moved past what the block used.
  table.problems = 0;
  int current = -1;
  int cur = 0;
  for (int i = 1; i <= table.Count(); ++i) {
    AutoMapGroupRecord& g = table.groups[i - 1];
    int kind = g.rangeKind;
    if (kind < 0 || kind > kAutoMapNoKind) kind = kAutoMapNoKind;
    if (kind != current) {
      if (current >= 0 && current < kAutoMapKinds) {
        // Addresses this block consumed, in its own units.
        int used = cur - next[current];
        next[current] = cur;
        const int h = homeOf(current);
        if (used != 0 && h != current) {
          // What this range used is taken from the range it is aliased into.
          if (IsBitKind(current) && IsWordKind(h)) used = (used + 15) / 16;
          if (IsWordKind(current) && IsBitKind(h)) used *= 16;
          const int a = ranges.aliasStart[current];
          // This applies the same 20000 shift as the cursor setup. With alias 50001 and 5 used,
          // next[h] becomes 30006.
          if (a > 50000) used -= 20000;
          next[h] = a + used;
        }
      }
      current = kind;
      cur = next[kind];
      // On entering an aliased kind, the cursor skips whatever its home range has already used
      // past the alias start. For example, with next[h] at 40011 and alias 40001, 10 words are
      // used, so a bit kind skips 160 bits.
      if (kind < kAutoMapKinds && homeOf(kind) != kind && ranges.offered[kind]) {
        const int h = homeOf(kind);
        const int a = ranges.aliasStart[kind];
        int used = next[h] - a + (a > 50000 ? 20000 : 0);
        if (used > 0) {
          if (IsWordKind(h) && IsBitKind(kind)) used *= 16;
          if (IsBitKind(h) && IsWordKind(kind)) used = (used + 15) / 16;
          cur += used;
        }
      }
    }

    bool raised = false;
    if (g.enabled) {
      // Follow-on groups start at the cursor. A fixed start below the cursor is raised to it and
      // flagged.
      int start = g.followOn ? cur : g.startAddress;
      if (start < cur) {
        start = cur;
        raised = true;
        table.problems |= kProblemStartRaised;
      }
      if (g.dataBits > 1) {
        // Multi-bit data in bit ranges starts where start % 16 is 0 or 1: 5 becomes (5|15)+2 = 17.
        // Byte kinds move an even start to the next odd one, so 4 becomes 5.
        if (IsBitKind(kind) && start % 16 != 0 && start % 16 != 1) start = (start | 15) + 2;
        if ((kind == 2 || kind == 3) && start % 2 == 0) ++start;
      }
      cur = start;
      g.plannedStart = start;
    }

    // Bit kinds size in bits. Kinds 2 and up round allocateBits up to words, so 20 bits give 2. A
    // size below the minimum is flagged and the minimum is used.
    const int min = AutoMapMinimumUnits(g, kind);
    int size = g.useMinimum ? g.minSizeBits : g.allocateBits;
    if (kind >= 2) size = g.useMinimum ? min : (g.allocateBits + 15) / 16;
    if (size < min) table.problems |= kProblemSizeIgnored;
    g.plannedSize = std::max(size, min);
    g.minUnits = min;

    Overflow overflow = Overflow::kNone;
    if (g.plannedSize != 0) {
      g.plannedEnd = g.plannedStart + g.plannedSize - 1;
      if (g.enabled) {
        cur += g.plannedSize;
        const int first = AutoMapRangeFirst(kind);
        // Passing the range's last address caps the end at that address and trims the size by how
        // far the cursor went past it. The cursor is not reset, so later groups of the same block
        // overflow too.
        if (cur > first + kAutoMapRangeAddresses) {
          g.plannedEnd = first + kAutoMapRangeAddresses - 1;
          overflow = g.plannedStart < first + kAutoMapRangeAddresses ? Overflow::kPartial : Overflow::kFull;
          if (g.numIos == 1) {
            overflow = Overflow::kFull;
            // A single-I/O group is placed wholly or not at all; its start is pushed past its
            // size.
            g.plannedStart += g.plannedSize;
          }
          g.plannedSize -= cur - g.plannedEnd;
        }
      }
    } else {
      g.plannedEnd = g.plannedStart;
    }

    const bool full = overflow == Overflow::kFull;
    if (!g.enabled) {
      g.mapText = "No";
    } else if (g.followOn) {
      g.mapText = full ? "(Auto)" : "Auto";
    } else {
      // Parentheses mark a setting that was not honoured: a raised start or a group that does not
      // fit.
      g.mapText.Format(raised || full ? "(%d)" : "%d", g.startAddress);
    }
    if (g.useMinimum) {
      g.sizeText = overflow != Overflow::kNone ? "(Min)" : "Min";
    } else {
      g.sizeText.Format(size >= min && overflow == Overflow::kNone ? "%d" : "(%d)", size);
    }
    g.startText.Empty();
    g.endText.Empty();
    // Start and end texts are filled only for enabled groups whose minimum in bits is nonzero.
    // "-----" marks no fit.
    if (g.enabled && g.minSizeBits != 0) {
      if (overflow == Overflow::kNone) {
        g.endText.Format("%d", g.plannedEnd);
      } else if (overflow == Overflow::kPartial) {
        g.endText.Format("[%d]", g.plannedEnd);
        // The low byte is replaced by the 1-based position i, so it ends up holding the last
        // partially fitting group; the other flags are kept.
        table.problems = (table.problems & ~0xFF) | kProblemPartialFit | i;
      } else {
        g.endText = "-----";
        table.problems |= kProblemNoFit;
      }
      if (full) {
        g.startText = "-----";
      } else {
        g.startText.Format("%d", g.plannedStart);
      }
    }
  }
}

}  // namespace ioconfig
