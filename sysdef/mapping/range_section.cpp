// The host address-range tables (capture section 5): the range table, the
// memory block, what the host writes to the units, what each unit reports
// and where it goes, the host functions' tables, the playback values and
// the log words.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "devicelink/debug/debug_log.h"
#include "platform/message_box.h"
#include "sysdef/catalogue/config_language.h"
#include "sysdef/model/host_version.h"
#include "sysdef/mapping/range_placement.h"
#include "sysdef/capture/section_writer.h"
#include "sysdef/image/unit_image.h"

namespace sysdef {

namespace {

// PlaybackRefused checks mapping.valueNodes against this limit whatever the host; the lower limit
// below applies only when a connected host reports a version older than v3.11.
constexpr std::size_t kMaxPlaybackValues = 2340;
constexpr std::size_t kMaxPlaybackValuesBefore311 = 1020;
// This is the length word written before the range records, and each record is three words
// (lowest, span, base), so 42 bytes covers seven records.
constexpr int kRangeTableBytes = 42;
// This counts five words: the memory block size, the three special addresses and anyErrorAddress.
constexpr int kSpecialWordsBytes = 10;

// The lists of the functions whose inputs the host only counts: their
// entry sizes in bytes.
int ListEntrySize(int list) { return list == kFnDoError - kFirstHostFunction ? 3 : 2; }
// In CollectFunctionInputs, inputs of these functions leave the unit's input list, and their
// positions go into the function's list instead.
bool IsListFunction(int f) { return f == kFnDiAvail || f == kFnDoAvail || f == kFnDoError; }
// In the unit input table, each of these inputs takes two numbers, and it also adds an (mbi,
// position) pair to the last function table.
bool IsFunctionInput(int f) { return f == kFnDiDiffU8 || f == kFnDiElgalRtu || f == kFnLogData; }

// Ties a function input's memory block index to the number of its first slot in the unit input
// table; the pairs are sorted by mbi before they are written.
struct FunctionPair {
  uint16_t mbi;
  uint16_t position;
};

// Eleven offset words, one per host function, then the function's part;
// 0xFFFF for a function without one. Offsets count words from the end of
// the offset words.
template <typename WritePart>
void WriteFunctionDirectory(std::vector<uint8_t>& block, WritePart writePart) {
  // Part sizes are unknown in advance, so the offset words are first written as zeros and then
  // filled in after each part is written. Because offsets count words, every part must end on an
  // even byte, and both callers pad for this.
  SectionWriter put(block);
  put.Word(kHostFunctionCount);
  const std::size_t offsetsAt = block.size();
  put.Zeros(2 * kHostFunctionCount);
  const std::size_t partsAt = block.size();
  for (int k = 0; k < kHostFunctionCount; ++k) {
    const std::size_t before = block.size();
    const bool written = writePart(k, put);
    // Example: part 0 writes 6 bytes and part 1 writes nothing; then part 2 starts 6 bytes past
    // partsAt, so its offset word is 3 and part 1's offset word is 0xFFFF.
    put.WordAt(offsetsAt + 2 * static_cast<std::size_t>(k), written ? static_cast<int>((before - partsAt) / 2) : 0xFFFF);
  }
}

}  // namespace

// Returns false when the values fit. Otherwise it logs, warns and sets loadState, then returns
// true. Example: 1500 values on a connected v3.10 host refuse with the upgrade hint; 2400 values
// refuse on any host, and no hint is added.
bool SystemCompiler::PlaybackRefused(const CaptureLink& link) {
  const std::size_t values = mapping.valueNodes.size();
  const bool tooMany = values > kMaxPlaybackValues;
  // Hosts before 3.11 take fewer; a host not connected may be a new one.
  const bool tooManyForHost = values > kMaxPlaybackValuesBefore311 && link.hostConnected &&
                              !HostVersionAtLeast(compile.hostVersion, "v3.11");
  if (!tooMany && !tooManyForHost) return false;
  std::string message = "Error: too many Digital Input playbacks for host !\n\nTavix system has not been loaded !";
  if (!tooMany) message += "\n\nPlease upgrade host to v3.11 or better.";
  devicelink::LogText("Capture: " + std::to_string(values) + " playback values refused\r\n");
  platform::ShowMessageBox(message, "Corvane", platform::kMbOk | platform::kMbIconWarning);
  loadState = kLoadingOrFailed;
  return true;
}

// Must run before the unit input table is written, because that table's lengths come from
// inputs.size() plus spare[0]. Each shared FunctionMapEntry's runningIndex advances once for each
// input that uses it.
void SystemCompiler::CollectFunctionInputs() {
  auto& counts = rangeBuild.unitListEntries;
  counts.assign(mapping.unitList.size(), {});
  std::array<int, kHostFunctionCount> listed{};
  char cell[16];
  for (std::size_t t = 0; t < mapping.unitList.size(); ++t) {
    UnitListEntry& unit = mapping.unitList[t];
    // spare[0] counts this unit's function inputs, and BuildRangeSection adds it to the number of
    // entries.
    unit.spare[0] = 0;
    std::array<std::string, kHostFunctionCount> logged;
    for (auto it = unit.inputs.begin(); it != unit.inputs.end();) {
      InputNode& node = it->second;
      // An input with no functionMap entry keeps its address and stays in the list.
      if (node.functionIndex >= functionMap.size()) {
        ++it;
        continue;
      }
      FunctionMapEntry& e = functionMap[node.functionIndex];
      // Inputs sharing an entry take consecutive positions of its bits.
      const auto position =
          static_cast<uint16_t>(e.useCount > 1 ? e.extendedAddress + e.runningIndex++ : e.address - 1);
      const int f = e.hostFunction;
      if (IsListFunction(f)) {
        const int k = f - kFirstHostFunction;
        std::vector<uint8_t>& list = rangeBuild.functions[static_cast<std::size_t>(k)].list;
        // Each position goes in high byte first, so a list entry is two bytes, or three for
        // DoError, as ListEntrySize says.
        list.push_back(static_cast<uint8_t>(position >> 8));
        list.push_back(static_cast<uint8_t>(position & 0xFF));
        std::snprintf(cell, sizeof cell, " %05u", position);
        logged[static_cast<std::size_t>(k)] += cell;
        if (f == kFnDoError) {
          const uint8_t offset = EncodeImageOffset(node.word);
          list.push_back(offset);
          std::snprintf(cell, sizeof cell, " %02X", offset);
          logged[static_cast<std::size_t>(k)] += cell;
        }
        ++counts[t][static_cast<std::size_t>(k)];
        // The host counts these itself; they are no inputs of the unit.
        it = unit.inputs.erase(it);
        --unit.inputCount;
        --mapping.inputNodeCount;
        continue;
      }
      // Function inputs keep their address here, because BuildRangeSection later replaces it with
      // a special address; AllBits inputs keep their own address.
      if (IsFunctionInput(f))
        ++unit.spare[0];
      else if (f != kFnAllBits)
        node.address = position;
      ++it;
    }
    for (int k = 0; k < kHostFunctionCount; ++k) {
      const int count = counts[t][static_cast<std::size_t>(k)];
      if (count == 0) continue;
      char head[64];
      // The log line gives the unit index, its last two ESN bytes, the list, where this unit
      // starts in that list (the earlier units' total) and its count.
      std::snprintf(head, sizeof head, "Unit %u:%02X%02X List%u@%ux%u=", static_cast<unsigned>(t), unit.esn[6],
                    unit.esn[7], static_cast<unsigned>(k), static_cast<unsigned>(listed[static_cast<std::size_t>(k)]),
                    static_cast<unsigned>(count));
      devicelink::LogText(head + logged[static_cast<std::size_t>(k)] + "\r\n");
      listed[static_cast<std::size_t>(k)] += count;
    }
  }
}

// Returns the section's byte count, or 0 when playback is refused. The layout steps must come
// first, because AddressToMbi below depends on the memory block they lay out.
int SystemCompiler::BuildRangeSection(std::vector<uint8_t>& out, const CaptureLink& link) {
  out.clear();
  // Ranges 0..5 keep their compiled bounds and aliases for the next build;
  // range 6 keeps the function area.
  const auto compiledRanges = mapping.ranges;
  // Called on both exits, so the ranges changed during this build do not carry over into the next
  // build.
  auto restoreRanges = [&] { std::copy_n(compiledRanges.begin(), 6, mapping.ranges.begin()); };
  rangeBuild = RangeBuild{};

  NormalizeRanges();
  LayOutFunctionArea();
  RangePlacement at;
  PlaceRanges(at);
  PlaceSpecialArea(at);
  PlaceLogDataArea(at);
  LayOutMemoryBlock(at);

  // What the host writes, in memory block order.
  std::vector<OutputNode*> outputs;
  // Only the bit, byte and word lists (ranges 0, 2, 4) carry output nodes, and each ends with the
  // end node skipped here.
  for (int range : {0, 2, 4})
    for (auto& [offset, node] : mapping.outputs[static_cast<std::size_t>(range)]) {
      if (node.offset == kEndNodeOffset) continue;
      node.mbi = static_cast<uint16_t>(AddressToMbi(node.offset, range));
      outputs.push_back(&node);
    }
  // Sorted by mbi and then by itemCount; the stable sort keeps list order when both are equal.
  std::stable_sort(outputs.begin(), outputs.end(), [](const OutputNode* a, const OutputNode* b) {
    return a->mbi != b->mbi ? a->mbi < b->mbi : a->itemCount < b->itemCount;
  });

  CollectFunctionInputs();
  if (PlaybackRefused(link)) {
    restoreRanges();
    return 0;
  }

  SectionWriter put(out);
  put.Word(0x0102);
  put.Word(kRangeTableBytes);
  for (const RangeRecord& r : mapping.ranges) {
    // Each range gives three words: its lowest offset modulo 10000, its span and its base.
    put.Word(r.lowest % 10000);
    put.Word(r.span);
    put.Word(r.base);
  }
  put.Word(kSpecialWordsBytes);
  put.Word(rangeBuild.memoryBlockSize);
  for (uint16_t special : {drillDownAddress, bitmapSizesAddress, availabilityMapAddress})
    put.Word(special == 0 ? 0 : AddressToMbi(special - 1u, -1) + 1);
  put.Word(anyErrorAddress);

  // Each output takes 6 bytes (three words), and the 2 extra bytes are the 0xFFFF end marker.
  put.Word(static_cast<int>(outputs.size() * 6 + 2));
  for (const OutputNode* node : outputs) {
    put.Word(node->mbi);
    // Bit 0x80 of itemCount marks a single bit. In that case the word carries bitPosition from bit
    // 9 up, plus 0x8000; otherwise itemCount goes from bit 9 up.
    const bool singleBit = (node->itemCount & 0x80) != 0;
    put.Word(node->word | (singleBit ? (node->bitPosition << 9) + 0x8000 : node->itemCount << 9));
    put.Word(node->unitListIndex + 1);
  }
  put.Word(0xFFFF);

  // What each unit reports: numbered from 1, a function input taking two
  // numbers.
  std::size_t entries = 0;
  // Each entry is 4 bytes. A function input writes four words, so it counts once in inputs and
  // once more in spare[0].
  for (const UnitListEntry& unit : mapping.unitList) entries += unit.inputs.size() + unit.spare[0];
  put.Word(static_cast<int>(4 * entries));
  std::vector<FunctionPair> pairs;
  int number = 1;
  for (UnitListEntry& unit : mapping.unitList) {
    const bool dcp = UnitRecordIsDcp(FindUnitByEsn(unit.esn));
    // A unit with no inputs gets 0 as its first position.
    unit.firstInputPosition = static_cast<uint16_t>(unit.inputs.empty() ? 0 : number);
    for (auto& [key, node] : unit.inputs) {
      if ((node.word & 0x8100) == 0x8100) node.itemWord = 0;
      const FunctionMapEntry* e = node.functionIndex < functionMap.size() ? &functionMap[node.functionIndex] : nullptr;
      const bool functionInput = e && IsFunctionInput(e->hostFunction);
      if (functionInput) {
        // A function input's address is the special address for its host function, and its word is
        // raised by 3 unless the unit is DCP.
        node.address = static_cast<uint16_t>(kFirstHostSpecialAddress + e->hostFunction - kFirstHostFunction);
        if (!dcp) node.word = static_cast<uint16_t>(node.word + 3);
      }
      put.Word(node.word | node.itemWord << 9);
      // Addresses below the special ones are encoded from their offset (modulo 10000) and their
      // range (divided by 10000); special addresses go in as they are.
      put.Word(node.address < kFirstHostSpecialAddress ? HostAddressWord(node.address % 10000, node.address / 10000)
                                                       : node.address);
      if (functionInput) {
        const auto mbi = static_cast<uint16_t>(AddressToMbi(e->address - 1u, -1));
        put.Word(0);
        put.Word(mbi);
        pairs.push_back({mbi, static_cast<uint16_t>(number)});
      }
      number += functionInput ? 2 : 1;
    }
  }
  // Each unit takes 12 bytes: its 8 ESN bytes, its first number, and the count of numbers it uses
  // minus one.
  put.Word(static_cast<int>(mapping.unitList.size() * 12));
  for (const UnitListEntry& unit : mapping.unitList) {
    put.Bytes(unit.esn);
    put.Word(unit.firstInputPosition);
    put.Word(static_cast<int>(unit.inputs.size() + unit.spare[0]) - 1);
  }

  // The DI values the host collects and plays back.
  const std::size_t unitBytes = (mapping.unitList.size() + 1) & ~std::size_t{1};
  put.Word(static_cast<int>(unitBytes + 6 * mapping.valueNodes.size() + (playbackUsed ? 2 * kPlaybackSlotCount : 0) + 2));
  for (const UnitListEntry& unit : mapping.unitList) put.Byte(unit.valueNodeCount);
  if (mapping.unitList.size() % 2) put.Byte(0);
  for (const ValueNode& v : mapping.valueNodes) {
    put.Word(v.word);
    put.Word(0);
    put.Word(v.address);
  }
  if (playbackUsed)
    for (int slot = 1; slot <= kPlaybackSlotCount; ++slot) put.Word(playbackSlots[static_cast<std::size_t>(slot)]);
  put.Word(0xFFFF);

  // This builds four parts, each preceded by its byte length: the list directory, the group
  // directory, the unit directory and the sorted pairs.
  std::vector<uint8_t> tables;
  SectionWriter table(tables);
  const auto& functions = rangeBuild.functions;

  std::vector<uint8_t> lists;
  const bool anyListed = std::any_of(functions.begin(), functions.end(), [](const auto& f) { return !f.list.empty(); });
  // When no list has entries, this part is just a zero length word.
  if (anyListed)
    WriteFunctionDirectory(lists, [&](int k, SectionWriter& part) {
      const auto& list = functions[static_cast<std::size_t>(k)].list;
      if (list.empty()) return false;
      part.Bytes(list);
      part.PadToEven();
      part.Word(0xFFFF);
      return true;
    });
  table.Word(static_cast<int>(lists.size()));
  table.Bytes(lists);

  std::vector<uint8_t> groups;
  // Only AnyBit, AllBits and MultiBit functions with shared entries get a group part.
  auto groupTable = [&](int k) {
    const int f = k + kFirstHostFunction;
    return (f == kFnAnyBit || f == kFnAllBits || f == kFnMultiBit) && functions[static_cast<std::size_t>(k)].shared > 0;
  };
  bool anyGroup = false;
  for (int k = 0; k < kHostFunctionCount; ++k) anyGroup = anyGroup || groupTable(k);
  if (anyGroup)
    WriteFunctionDirectory(groups, [&](int k, SectionWriter& part) {
      if (!groupTable(k)) return false;
      // The part is a start word, then one count byte and one address word for each entry of this
      // function used more than once, ended by a zero byte.
      part.Word(functions[static_cast<std::size_t>(k)].start);
      for (const FunctionMapEntry& e : functionMap) {
        if (e.descriptor != k + kFirstHostFunction || e.useCount <= 1) continue;
        part.Byte(e.useCount);
        part.Word(e.address);
      }
      part.Byte(0);
      part.PadToEven();
      return true;
    });
  table.Word(static_cast<int>(groups.size()));
  table.Bytes(groups);

  // Which unit's entries lie where in each list.
  std::vector<uint8_t> directory;
  SectionWriter dir(directory);
  int mask = 0;
  for (int k = 0; k < kHostFunctionCount; ++k)
    if (!functions[static_cast<std::size_t>(k)].list.empty()) mask |= 1 << k;
  const int unitCount = static_cast<int>(mapping.unitList.size());
  dir.Word(mask);
  // Example: 2 lists and 300 units give 4×2+1 = 9 here and 44 in the next byte.
  dir.Byte(4 * std::popcount(static_cast<unsigned>(mask)) + unitCount / 256);
  dir.Byte(unitCount % 256);
  for (int k = 0; k < kHostFunctionCount; ++k)
    if (mask & 1 << k) dir.Byte(ListEntrySize(k));
  // Hosts older than v3.18 always get one extra byte here; newer hosts get a pad byte only when
  // the length so far is odd.
  if (HostVersionAtLeast(compile.hostVersion, "v3.18"))
    dir.PadToEven();
  else
    dir.Byte(0);
  for (int k = 0; k < kHostFunctionCount; ++k) {
    if (!(mask & 1 << k)) continue;
    int first = 0;
    // For each unit: its count byte and its start within the list. Example: counts 2, 0, 3 give
    // (2,0), (0,2), (3,2).
    for (const auto& unit : rangeBuild.unitListEntries) {
      dir.Byte(unit[static_cast<std::size_t>(k)]);
      dir.Word(first);
      first += unit[static_cast<std::size_t>(k)];
    }
  }
  dir.PadToEven();
  table.Word(static_cast<int>(directory.size()));
  table.Bytes(directory);

  // Pairs with equal mbi keep ascending number order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const FunctionPair& a, const FunctionPair& b) { return a.mbi < b.mbi; });
  table.Word(static_cast<int>(4 * pairs.size()));
  for (const FunctionPair& p : pairs) {
    table.Word(p.mbi);
    table.Word(p.position);
  }
  put.Word(static_cast<int>(tables.size()));
  put.Bytes(tables);

  // The log words always begin with these two bytes, followed by whatever AppendLogEntries adds.
  std::vector<uint8_t> logWords = {'S', 'h'};
  AppendLogEntries(logWords);
  put.Word(static_cast<int>(logWords.size()));
  put.Bytes(logWords);

  restoreRanges();
  return static_cast<int>(out.size());
}

}  // namespace sysdef
