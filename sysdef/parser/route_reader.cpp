// The route file the route planner writes: which slot of the base's route
// table each unit takes, the groups of eight slots each repeater owns, the
// units the base wakes, the group mask and the cycle. A file that cannot be
// read to its end leaves the route table empty.
#include <cstdio>
#include <optional>
#include <vector>

#include "devicelink/debug/debug_log.h"
#include "sysdef/parser/config_line_reader.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

constexpr unsigned kDefaultProductCode = 7420;

// The decimal numbers of a line after its keyword, up to the first word
// that is not one.
std::vector<uint32_t> Numbers(std::string_view text) {
  std::vector<uint32_t> numbers;
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9') break;
    uint64_t n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (n <= 0xFFFFFFFFu) n = n * 10 + static_cast<uint64_t>(text[at] - '0');
      ++at;
    }
    numbers.push_back(n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n));
  }
  return numbers;
}

// The text after a keyword that starts the line (after blanks); nullopt
// when the line is of another kind.
std::optional<std::string_view> After(std::string_view line, std::string_view keyword) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (line.substr(at).substr(0, keyword.size()) != keyword) return std::nullopt;
  return line.substr(at + keyword.size());
}

class RouteReader {
public:
  explicit RouteReader(SystemCompiler& model) : m_(model), route_(model.route) {}

  int Run(std::FILE* file) {
    ConfigLineReader reader(file);
    std::string line;
    while (reader.Next(line)) {
      if (line.empty() || line[0] == '/' || line[0] == '*' || line[0] == '#') continue;
      const int rc = Line(line);
      if (rc < 0) return rc;
    }
    return 0;
  }

private:
  // The unit an "add unit" line named, until its "route unit" line comes.
  struct Waiting {
    bool active = false;
    std::size_t unitIndex = 0;
    unsigned productCode = 0;
    unsigned unitNumber = 0;
  };

  int Line(std::string_view line) {
    if (auto rest = After(line, "add unit")) return AddUnit(*rest);
    if (auto rest = After(line, "route unit")) return RouteUnit(*rest);
    if (auto rest = After(line, "wakeup")) return Wakeup(*rest);
    if (auto rest = After(line, "cycle ")) {
      const auto numbers = Numbers(*rest);
      if (!numbers.empty() && numbers[0] <= 255) route_.cycle = static_cast<uint8_t>(numbers[0]);
    }
    return 0;
  }

  int AddUnit(std::string_view rest) {
    if (waiting_.active) return kRouteUnitWaiting;
    const auto numbers = Numbers(rest);
    if (numbers.empty()) return 0;
    uint64_t unitNumber = numbers[0];
    const unsigned productCode = numbers.size() > 1 && numbers[1] != 0 ? numbers[1] : kDefaultProductCode;
    if (numbers.size() > 2) unitNumber += static_cast<uint64_t>(numbers[2]) * 10000;
    char esn[40];
    std::snprintf(esn, sizeof esn, "%04u000000%06llu", productCode, static_cast<unsigned long long>(unitNumber));
    // A text longer than an ESN names no unit, however it begins.
    const UnitRecord* unit = std::string_view(esn).size() == 16 ? m_.FindUnitByEsnText(esn) : nullptr;
    if (!unit) return kRouteNoSuchUnit;
    waiting_ = Waiting{true, static_cast<std::size_t>(unit - m_.units.data()), productCode,
                       static_cast<unsigned>(unitNumber)};
    return 0;
  }

  int RouteUnit(std::string_view rest) {
    const auto numbers = Numbers(rest);
    if (numbers.empty()) return 0;
    if (numbers[0] > 255) return kRouteNumberRange;
    const auto n = static_cast<uint8_t>(numbers[0]);
    // Without a parent the line would say nowhere to put the unit.
    if (numbers.size() < 2) return kRouteNoParent;
    const uint32_t parent = numbers[1];
    uint8_t owner = kGroupOwnedByBase;
    uint8_t depth = 0;
    int startGroup = 0;
    int slot = -1;
    if (parent != 0) {
      const RouteEntry* parentEntry = nullptr;
      for (int i = 0; i < route_.entryCount && !parentEntry; ++i)
        if (route_.entries[static_cast<std::size_t>(i)].routeNumber == parent) parentEntry = &route_.entries[static_cast<std::size_t>(i)];
      if (!parentEntry) return kRouteNoParent;
      owner = parentEntry->slot;
      depth = static_cast<uint8_t>(parentEntry->depth + 1);
    } else if (nextBaseSlot_ % 8 != 0 && route_.slots[static_cast<std::size_t>(nextBaseSlot_)] == kSlotFree) {
      // Within a group the base already holds, the next slot is taken.
      slot = nextBaseSlot_;
    } else {
      startGroup = nextBaseSlot_ / 8;
    }
    if (slot < 0) slot = FindSlot(owner, startGroup);
    if (slot < 0) return kRouteNoFreeSlot;
    if (parent == 0) nextBaseSlot_ = slot + 1;

    uint8_t& group = route_.groups[static_cast<std::size_t>(slot / 8)];
    if (n != 0 || !(slot % 8 == 0 && group == kGroupFree)) {
      if (group != kGroupFree && group != owner) return kRouteGroupTaken;
      group = owner;
    }
    if (n == kRouteMaskLine) {
      if (route_.entryCount == 0) return kRouteMaskFirst;
      if (waiting_.active) return kRouteMaskWhileWaiting;
      if (route_.entries[static_cast<std::size_t>(route_.entryCount - 1)].parentRoute == 0) return kRouteMaskWithoutParent;
      route_.groupMask |= 1u << (slot / 8);
    } else if (n == 0 && waiting_.active) {
      return kRouteReserveWhileWaiting;
    } else if (n != 0 && !waiting_.active) {
      return kRouteNoWaitingUnit;
    }
    if (n != 0 && n != kRouteMaskLine) {
      RouteEntry& entry = route_.entries[static_cast<std::size_t>(route_.entryCount)];
      entry.unitIndex = static_cast<uint16_t>(waiting_.unitIndex);
      entry.slot = static_cast<uint8_t>(slot);
      entry.productCode = static_cast<uint8_t>(waiting_.productCode);
      entry.unitNumber = static_cast<uint8_t>(waiting_.unitNumber);
      entry.routeNumber = n;
      entry.parentRoute = static_cast<uint8_t>(parent);
      entry.depth = depth;
      m_.units[waiting_.unitIndex].routeSlot = static_cast<uint8_t>(route_.entryCount);
      ++route_.entryCount;
      waiting_ = Waiting{};
    }
    route_.slots[static_cast<std::size_t>(slot)] = n;
    return 0;
  }

  // A free slot in a group the owner holds, else the first slot of the
  // first free group; -1 when there is none.
  int FindSlot(uint8_t owner, int startGroup) const {
    for (int g = startGroup; g < kRouteGroups; ++g) {
      if (route_.groups[static_cast<std::size_t>(g)] != owner) continue;
      for (int s = g * 8; s < g * 8 + 8; ++s)
        if (route_.slots[static_cast<std::size_t>(s)] == kSlotFree) return s;
    }
    for (int g = startGroup; g < kRouteGroups; ++g)
      if (route_.groups[static_cast<std::size_t>(g)] == kGroupFree) return g * 8;
    return -1;
  }

  int Wakeup(std::string_view rest) {
    const auto numbers = Numbers(rest);
    if (numbers.empty()) return 0;
    for (int i = 0; i < route_.entryCount; ++i) {
      RouteEntry& entry = route_.entries[static_cast<std::size_t>(i)];
      if (entry.routeNumber != numbers[0]) continue;
      entry.wakeup = 1;
      route_.wakeupMask[entry.slot / 8u] = static_cast<uint8_t>(route_.wakeupMask[entry.slot / 8u] & ~(0x80u >> (entry.slot % 8)));
      return 0;
    }
    return kRouteWakeupUnknown;
  }

  SystemCompiler& m_;
  RouteTable& route_;
  Waiting waiting_;
  int nextBaseSlot_ = 0;
};

}  // namespace

int SystemCompiler::ReadRouteFile(const std::string& fileName) {
  std::string path;
  std::FILE* file = OpenLoadFile(fileName, &path);
  const int rc = ReadRouteStream(file, path);
  if (file) std::fclose(file);
  return rc;
}

int SystemCompiler::ReadRouteStream(std::FILE* file, const std::string& path) {
  ClearRouteTable();
  int rc = kRouteFileOpen;
  if (file) {
    RouteReader reader(*this);
    rc = reader.Run(file);
  }
  if (rc < 0) ClearRouteTable();
  devicelink::LogText("\r\nLoad_Route=" + path + "=" + std::to_string(rc) + "\r\n");
  return rc;
}

}  // namespace sysdef
