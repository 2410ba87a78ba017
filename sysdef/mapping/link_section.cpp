// Direct I/O links: one input of a unit (the source) driving outputs of the
// same or other units (the targets), grouped by link number, and the table
// of them the host receives.
#include <algorithm>

#include "sysdef/model/host_version.h"
#include "sysdef/capture/section_writer.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

// Runs of links with one number: [first, last).
template <typename Visit>
void ForEachLinkGroup(std::vector<LinkNode>& links, Visit visit) {
  for (std::size_t first = 0; first < links.size();) {
    std::size_t last = first;
    while (last < links.size() && links[last].entry.address == links[first].entry.address) ++last;
    visit(first, last);
    first = last;
  }
}

}  // namespace

void SystemCompiler::SortAndCountLinks() {
  std::stable_sort(links.begin(), links.end(), [](const LinkNode& a, const LinkNode& b) {
    if (a.entry.address != b.entry.address) return a.entry.address < b.entry.address;
    return a.source.has_value() && !b.source.has_value();
  });
  linkSourceTotal = 0;
  linkTargetTotal = 0;
  ForEachLinkGroup(links, [&](std::size_t first, std::size_t last) {
    const auto sources =
        std::count_if(links.begin() + static_cast<long>(first), links.begin() + static_cast<long>(last),
                      [](const LinkNode& l) { return l.source.has_value(); });
    // Only compiled targets count: an end whose unit did not compile has no
    // descriptor to write.
    std::size_t targets = 0;
    for (std::size_t i = first; i < last; ++i) {
      LinkNode& l = links[i];
      if (l.source || !l.target) continue;
      ++targets;
      if (sources == 1 && l.unitListIndex != links[first].unitListIndex)
        l.target->flags = static_cast<uint8_t>(l.target->flags | kTargetRemote);
      else
        l.target->flags = static_cast<uint8_t>(l.target->flags & ~kTargetRemote);
    }
    if (sources == 1 && targets > 0) {
      ++linkSourceTotal;
      linkTargetTotal = static_cast<uint16_t>(linkTargetTotal + targets);
    }
  });
}

int SystemCompiler::BuildLinkSection(std::vector<uint8_t>& out) {
  out.clear();
  struct Group {
    std::size_t source;
    std::vector<std::size_t> targets;
  };
  std::vector<Group> groups;
  std::size_t pairs = 0;
  ForEachLinkGroup(links, [&](std::size_t first, std::size_t last) {
    Group group{first, {}};
    int sources = 0;
    for (std::size_t i = first; i < last; ++i) {
      if (links[i].source)
        ++sources;
      else if (links[i].target)
        group.targets.push_back(i);
    }
    if (sources != 1 || group.targets.empty()) return;
    pairs += 1 + group.targets.size();
    groups.push_back(std::move(group));
  });
  if (pairs == 0) return 0;
  // A group's source word is the first word of its source pair.
  auto sourceWord = [&](const Group& g) { return static_cast<uint16_t>(links[g.source].unitListIndex + 0x8000); };
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const Group& a, const Group& b) { return sourceWord(a) < sourceWord(b); });

  const bool before312 = !HostVersionAtLeast(compile.hostVersion, "v3.12");
  SectionWriter put(out);
  put.Byte(0x01);
  put.Byte(0x01);
  put.Word(static_cast<int>(4 * pairs));
  for (const Group& g : groups) {
    put.Word(sourceWord(g));
    put.Word(links[g.source].source->word);
    for (std::size_t t : g.targets) {
      LinkNode& link = links[t];
      OutputNode& target = *link.target;
      const uint16_t reference = link.unitListIndex;
      if ((target.flags & kTargetRemote) && reference >= 1 && reference <= mapping.unitList.size()) {
        // A target on another unit is addressed as that unit reports its
        // I/Os: by its position among the unit's I/Os of its class.
        const std::string esnText = EsnText(mapping.unitList[reference - 1u].esn);
        if (const UnitRecord* unit = FindUnitByEsnText(esnText)) {
          const bool dcp = UnitRecordIsDcp(unit);
          const int card = target.entry.cardByte & 0x7F;
          const int io = target.entry.ioNumber;
          const int ordinal = systemTree ? systemTree->IoOrdinal(esnText, card, io) : -1;
          int word = target.word;
          if (before312 && dcp) {
            word |= (static_cast<uint8_t>(ordinal) << 9) | 0x8000;
          } else {
            if (dcp) word = (card & 7) << 5 | (io & 0x1F);
            word |= (ordinal * 512) | 0x8100;
          }
          target.word = static_cast<uint16_t>(word);
        }
      }
      put.Word(reference);
      put.Word(target.word);
    }
  }
  return static_cast<int>(out.size());
}

void SystemCompiler::FreeLinkList() {
  links.clear();
  linkCursor = 0;
  linkSourceTotal = 0;
  linkTargetTotal = 0;
}

void SystemCompiler::FreeCompiledMappings() {
  mapping.unitList.clear();
  for (OutputList& list : mapping.outputs) list.clear();
  mapping.outputNodeCount = 0;
  mapping.inputNodeCount = 0;
  mapping.hostFunctionMappingCount = 0;
}

}  // namespace sysdef
