// Controller map files (map_file.h).
#include "hostcfg/logic/designer/map_file.h"
#include "hostcfg/logic/text_format.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstdio>

namespace hostcfg {

const char* const kUnusableMapText = "WARNING !\n\nProblems with system saved in mapping file.\n\nIt is not usable.";

namespace {


// rfind from position 0 can only match at the start, so this tests the prefix without scanning the
// line.
bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The decimal number at `at` (after blanks and a sign), 0 without one;
// clamped to the int range.
int NumberAt(const std::string& line, std::size_t at) {
  while (at < line.size() && line[at] == ' ') ++at;
  bool negative = false;
  // The sign is consumed; only '-' makes the value negative.
  if (at < line.size() && (line[at] == '-' || line[at] == '+')) negative = line[at++] == '-';
  long long value = 0;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
    value = value * 10 + (line[at++] - '0');
    // Clamping at each digit keeps the long long from overflowing; "-99999999999" gives -INT_MAX.
    if (value > INT_MAX) value = INT_MAX;
  }
  // Text with no digit after the blanks and sign gives 0, the same as "0".
  return static_cast<int>(negative ? -value : value);
}

// The number after `key`, 0 when the key is missing.
int NumberAfter(const std::string& line, const char* key, std::size_t from = 0, std::size_t* end = nullptr) {
  const std::size_t at = line.find(key, from);
  if (at == std::string::npos) return 0;
  // `end` is written only when the key is found, so callers preset it to 0 to detect a missing
  // key.
  if (end) *end = at + std::char_traits<char>::length(key);
  return NumberAt(line, at + std::char_traits<char>::length(key));
}

// The 16-character ESN after `key`; empty when the line does not hold all 16.
std::string EsnAfter(const std::string& line, const char* key, std::size_t from = 0) {
  const std::size_t at = line.find(key, from);
  if (at == std::string::npos) return {};
  const std::size_t start = at + std::char_traits<char>::length(key);
  // A longer tail is cut to its first 16 characters.
  if (line.size() < start + 16) return {};
  return line.substr(start, 16);
}

// File names in the messages below are cut to their first 44 characters.
std::string Cut44(const std::string& file) { return file.substr(0, 44); }

std::string Header(const MapMode& mode) {
  // Playback mode always gets the playback header; otherwise shortName "IVC" gives "Tavix IVC
  // config".
  return mode.playback ? "Tavix Playback config" : "Tavix " + mode.shortName + " config";
}

sysdef::TreeIoEntry* IoOfCard(sysdef::CardNode& card, int number) {
  for (int i = 0; i < card.IoCount(); ++i)
    if (card.Io(i).number == number - 1) return &card.Io(i);
  return nullptr;
}

std::string TrimmedList(std::string list) {
  // Drops the ", " that the list builders append after each item: "Net 3, Unit X, " becomes "Net
  // 3, Unit X".
  if (list.size() >= 2) list.resize(list.size() - 2);
  return list;
}

}  // namespace

std::string OpenErrorText(const std::string& file) { return "Error opening file " + Cut44(file); }
std::string WriteErrorText(const std::string& file) { return "Error writing file " + Cut44(file); }
std::string ReadErrorText(const std::string& file) { return "Error reading file " + Cut44(file); }
std::string NotMapFileText(const std::string& file, const std::string& shortName) {
  return "Error: File " + Cut44(file) + "\r\nis not an Tavix " + shortName + " config file.";
}

std::string WriteMapFile(const MapMode& mode, const PointNames& names, const sysdef::SystemTree* tree) {
  std::string out = Header(mode) + "\r\n";
  // Elgal modes write no name lines, so the system section follows the header.
  if (!mode.Elgal()) {
    for (int page = 0; page < 2; ++page) {
      const char* dir = page == kPageOutputs ? "Output" : "Input";
      if (mode.Mux()) {
        // Point numbers restart at 1 on each channel while the name table runs on: channel 2,
        // point 5 reads name kMuxPoints+5.
        for (int c = 1; c <= mode.channels; ++c)
          for (int p = 1; p <= mode.n; ++p)
            out += FormatText("%s %d %s %3d = %s\r\n", mode.shortName.c_str(), c, dir, p,
                          names.Name(page, (c - 1) * kMuxPoints + p).c_str());
      } else {
        for (int p = 1; p <= mode.n; ++p)
          out += FormatText("%s %s %3d = %s\r\n", mode.shortName.c_str(), dir, p, names.Name(page, p).c_str());
      }
    }
  }
  // Without a tree the file holds only the header, the names and "End".
  if (tree) {
    out += "\r\n";
    for (int n = 0; n < tree->NetworkCount(); ++n) {
      const sysdef::NetNode& net = *tree->NetworkAt(n);
      // A network fed from another records its parent id and its base unit's ESN, which Compare
      // and Build read back from the "from Network" text.
      if (net.parentId != 0)
        out += FormatText("Network %d (from Network %d, Unit %s)\r\n", net.id, net.parentId, net.baseEsnText.c_str());
      else
        out += FormatText("Network %d\r\n", net.id);
      for (int u = 0; u < net.UnitCount(); ++u) {
        const sysdef::UnitNode& unit = *net.UnitAt(u);
        out += "Unit " + unit.esnText + "\r\n";
        for (int c = 0; c < unit.CardCount(); ++c) {
          const sysdef::CardNode& card = *unit.CardAt(c);
          // The card code is written as three zero-padded digits and read back after " - ".
          out += FormatText("Card %d - %03u\r\n", card.number, static_cast<unsigned>(card.code));
          for (int i = 0; i < card.IoCount(); ++i) {
            const sysdef::TreeIoEntry& io = card.Io(i);
            // I/O numbers are written 1-based, matching IoOfCard's lookup on reading.
            out += FormatText("I/O %d [%s] = %s\r\n", io.number + 1, sysdef::TreeIoKindName(io.kind),
                          FileTargetText(mode, io.kind, PointValue(io)).c_str());
          }
        }
      }
    }
  }
  // Compare, Apply and Build need this "End" line and report ReadError without it.
  return out + "End\r\n";
}

std::string WritePlaybackFile(const PlaybackTable& slots) {
  std::string out = "Tavix Playback config\r\n";
  for (int s = 0; s < kPlaybackPoints; ++s) {
    const PlaybackEntry& e = slots[static_cast<std::size_t>(s)];
    // A zero value marks an unused slot.
    if (e.value == 0)
      out += FormatText("Playback %2d = not used\r\n", s + 1);
    else
      out += FormatText("Playback %2d = Network %2d Unit %s IO %d.%d\r\n", s + 1, e.network, e.esn.c_str(), e.card, e.io + 1);
  }
  return out + "End\r\n";
}

std::vector<std::string> SplitFileLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A trailing newline adds no empty last line, while empty lines inside are kept; empty content
  // gives no lines, which HeaderOk rejects.
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    // Every '\r' is removed, not only one before the newline.
    std::erase(line, '\r');
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

MapFileLoader::MapFileLoader(MappingDesigner& designer, std::vector<std::string> lines)
    : designer_(designer), lines_(std::move(lines)) {}

bool MapFileLoader::HeaderOk() const {
  // The header may sit anywhere in the first line, not only at its start.
  return !lines_.empty() && lines_[0].find(Header(designer_.Mode())) != std::string::npos;
}

// Matching is by node address, as Compare inserted the nodes.
bool MapFileLoader::Matched(const void* node) const { return matched_.contains(node); }

std::size_t MapFileLoader::ReadNames(PointNames& names, bool storeNames) const {
  const MapMode& mode = designer_.Mode();
  // Elgal files have no name section: their system lines may follow the header.
  if (mode.ElgalCodes()) return 1;
  std::size_t at = 1;
  for (; at < lines_.size(); ++at) {
    const std::string& line = lines_[at];
    if (!StartsWith(line, "IVC ") && !StartsWith(line, "Elgal ") && !StartsWith(line, "Modbus ") &&
        !StartsWith(line, "Parallel "))
      return at + 1;  // the separator is consumed
    // Without storing, the loop still runs to find where the names end.
    if (!storeNames) continue;
    const std::size_t put = line.find("put ");
    const std::size_t equals = line.find('=');
    if (put == std::string::npos || put < 2 || equals == std::string::npos) continue;
    // Two characters before "put " is 'I' in "Input" and 'u' in "Output".
    const int page = line[put - 2] == 'I' ? kPageInputs : kPageOutputs;
    int point = NumberAt(line, put + 4);
    if (StartsWith(line, "IVC ")) {
      // The channel follows "IVC " directly; a line like "IVC Input 3" gives channel 0 and keeps
      // its plain point number.
      const int channel = NumberAt(line, 4);
      // Channel 3, point 7 becomes 2*kMuxPoints+7.
      if (channel >= 1 && channel <= mode.channels && point >= 1 && point <= kMuxPoints)
        point += (channel - 1) * kMuxPoints;
    }
    // A point outside the table is no name of this controller.
    if (point < 1 || point > mode.PointCount()) continue;
    // The name starts two characters past '=', after "= "; a line ending at '=' gets an empty
    // name.
    names.SetName(page, point, equals + 2 <= line.size() ? line.substr(equals + 2) : std::string());
  }
  // A file holding only name lines returns the line count, so the caller's loop ends at once
  // without "End".
  return at;
}

int MapFileLoader::Target(const std::string& line) const {
  int value = 0;
  std::size_t after = 0;
  if (line.find("= IVC ") != std::string::npos) {
    const std::size_t at = line.find("= IVC ") + 6;
    std::size_t digit = at;
    while (digit < line.size() && line[digit] == ' ') ++digit;
    // A digit or sign after the blanks marks the channel form; "= IVC Output 5" has none and gives
    // point 5 as it stands.
    const bool hasChannel = digit < line.size() && (std::isdigit(static_cast<unsigned char>(line[digit])) ||
                                                    line[digit] == '-' || line[digit] == '+');
    const int channel = NumberAt(line, at);
    const int point = NumberAfter(line, "put ", at);
    if (!hasChannel) return point;
    // Channel and point only within an IVC's ranges, as the name lines are
    // read: a channel past the last would otherwise wrap onto a real point.
    // One in range that this controller lacks still counts as unavailable.
    if (channel < 1 || channel > kIvcMuxChannels || point < 1 || point > kMuxPoints) return 0;
    // Channel 2, point 3 gives kMuxPoints+3.
    value = point + (channel - 1) * kMuxPoints;
  } else if (line.find("= Elgal ", 0) != std::string::npos || line.find("= Modbus ") != std::string::npos ||
             line.find("= Parallel ") != std::string::npos) {
    // The search for "put " starts at "= " so only the target's own text is read.
    value = NumberAfter(line, "put ", line.find("= "), &after);
  }
  // Any other target text gives 0, which the loaders take as unmapped.
  return value;
}

LoadOutcome MapFileLoader::Compare(PointNames& names, bool storeNames) {
  // No lines at all count as a read error; lines without the header count as not a map file.
  if (!HeaderOk()) return lines_.empty() ? LoadOutcome::ReadError : LoadOutcome::NotMapFile;
  sysdef::SystemTree* held = designer_.System();
  matched_.clear();
  fileOnly.clear();
  fileMapped.clear();
  baseNamed_ = false;
  // a counts the held system's I/Os, t the file's I/O lines, l those with a target, m those that
  // also find an I/O with a valid value, and o those of m the held system already maps.
  a = t = l = m = o = 0;
  if (held) ForEachIo(*held, [&](auto&, auto&, auto&, auto&) { ++a; });
  sysdef::NetNode* net = nullptr;
  sysdef::UnitNode* unit = nullptr;
  sysdef::CardNode* card = nullptr;
  bool netFound = false;
  for (std::size_t at = ReadNames(names, storeNames); at < lines_.size(); ++at) {
    const std::string& line = lines_[at];
    if (StartsWith(line, "Network ")) {
      const int id = NumberAt(line, 8);
      // Ids outside 1..255 are not looked up and land in the file-only list.
      net = held && id >= 1 && id <= 255 ? held->FindNetwork(id) : nullptr;
      // netFound keeps whether the Network line itself matched, even after a Unit search below
      // moves net elsewhere.
      netFound = net != nullptr;
      unit = nullptr;
      card = nullptr;
      if (net) matched_.insert(net);
      else fileOnly += FormatText("Net %d, ", id);
      // baseNamed_ is set when a fed network names a base unit that exists in held network 1;
      // FixUpLiveBase reads it.
      if (id > 1 && line.find("from Network ") != std::string::npos) {
        const std::string via = EsnAfter(line, "Unit ", line.find("from Network "));
        sysdef::NetNode* first = held ? held->FindNetwork(1) : nullptr;
        if (first && !via.empty() && first->FindUnitByEsnText(via)) baseNamed_ = true;
      }
    } else if (StartsWith(line, "Unit ")) {
      const std::string esn = EsnAfter(line, "Unit ");
      card = nullptr;
      unit = nullptr;
      if (!esn.empty() && held) {
        if (netFound) {
          unit = net->FindUnitByEsnText(esn);
        } else {
          // Under an unmatched network the unit is sought in every held network; the first hit
          // wins and net follows it.
          for (int n = 0; n < held->NetworkCount() && !unit; ++n)
            if ((unit = held->NetworkAt(n)->FindUnitByEsnText(esn))) net = held->NetworkAt(n);
        }
      }
      if (unit) matched_.insert(unit);
      else fileOnly += "Unit " + (esn.empty() ? line.substr(5) : esn) + ", ";
      if (!unit) net = netFound ? net : nullptr;
    } else if (StartsWith(line, "Card ")) {
      const int number = NumberAt(line, 5);
      const int code = NumberAfter(line, " - ");
      card = unit ? unit->FindCard(number) : nullptr;
      // A card with the right number but another code is a different card and does not match.
      if (card && static_cast<int>(card->code) != code) card = nullptr;
      if (card) matched_.insert(card);
      else if (unit) fileOnly += FormatText("Unit %s Card %d - %d, ", unit->esnText.c_str(), number, code);
    } else if (StartsWith(line, "I/O ")) {
      ++t;
      const int target = Target(line);
      // A line with no target is counted in t only.
      if (target == 0) continue;
      ++l;
      sysdef::TreeIoEntry* io = card ? IoOfCard(*card, NumberAt(line, 4)) : nullptr;
      // An I/O the held system lacks, or a value this controller cannot take, stays out of m and
      // counts as unavailable.
      if (!io || !designer_.ValidValue(target)) continue;
      ++m;
      if (PointValue(*io) != 0) {
        ++o;
        matched_.insert(io);
      } else {
        // An io implies a card, which implies a unit, so unit is not null here; this I/O is mapped
        // by the file but unmapped in the held system.
        fileMapped += FormatText("Unit %s Card %d IO %d, ", unit->esnText.c_str(), card->number, NumberAt(line, 4));
      }
    } else if (StartsWith(line, "End")) {
      // The captured-only lists are built only once the file reaches "End".
      CollectCapturedOnly();
      return LoadOutcome::Done;
    }
  }
  return LoadOutcome::ReadError;
}

void MapFileLoader::CollectCapturedOnly() {
  capturedOnly.clear();
  capturedMapped.clear();
  sysdef::SystemTree* held = designer_.System();
  if (!held) return;
  for (int n = 0; n < held->NetworkCount(); ++n) {
    sysdef::NetNode& net = *held->NetworkAt(n);
    // An unmatched node is listed once and its children are skipped.
    if (!Matched(&net)) {
      capturedOnly += FormatText("Net %d, ", net.id);
      continue;
    }
    for (int u = 0; u < net.UnitCount(); ++u) {
      sysdef::UnitNode& unit = *net.UnitAt(u);
      if (!Matched(&unit)) {
        capturedOnly += "Unit " + unit.esnText + ", ";
        continue;
      }
      for (int c = 0; c < unit.CardCount(); ++c) {
        sysdef::CardNode& card = *unit.CardAt(c);
        if (!Matched(&card)) {
          capturedOnly += FormatText("Unit %s Card %d - %d, ", unit.esnText.c_str(), card.number, static_cast<int>(card.code));
          continue;
        }
        // An I/O of a matched card that Compare did not match but that holds a value goes into
        // capturedMapped.
        for (int i = 0; i < card.IoCount(); ++i)
          if (!Matched(&card.Io(i)) && PointValue(card.Io(i)) != 0)
            capturedMapped += FormatText("Unit %s Card %d IO %d, ", unit.esnText.c_str(), card.number, card.Io(i).number + 1);
      }
    }
  }
}

bool MapFileLoader::NeedsAlert(int captured) const {
  // No alert when every mapped file line was supported and `captured` is 0.
  if (m == l && captured == 0) return false;
  // Nor when the counts line up: a=t=10, l=captured=6 and m=o=6 give false, while m=o=5 would give
  // true.
  if (a == t && l == captured && m == o && m == l) return false;
  return true;
}

std::string MapFileLoader::CompatLogLine(int captured) const {
  // The counters appear as captured/a:t m:o:l.
  return FormatText("[[File compat = %d/%d:%d %d:%d:%d]]", captured, a, t, m, o, l);
}

std::string MapFileLoader::AlertText() const {
  // "%%" prints one '%'; the wording depends on whether every mapped line was supported.
  std::string text = FormatText("Warning!\n\nSelected file is not 100%% %s existing Captured system!\n",
                            m == l ? "identical to" : "compatible with");
  text += FormatText("\nSelected file contains %u IOs and maps %u of them.", static_cast<unsigned>(t), static_cast<unsigned>(l));
  text += FormatText("\nOf the %u IOs mapped in the Selected file, the Captured system:\n\tsupports %u of them and maps %u of them.",
                 static_cast<unsigned>(l), static_cast<unsigned>(m), static_cast<unsigned>(o));
  // l-m counts the mapped lines with no I/O or no valid value here.
  if (l != m) text += FormatText("\n\t%u of them are unavailable.\n", static_cast<unsigned>(l - m));
  if (!fileOnly.empty())
    text += "\nThe following items are only included in the selected file (they will not be loaded):\n" +
            TrimmedList(fileOnly) + "\n";
  // The text ends with the captured-only heading; its list is not added here.
  text += "\nThe following items are only included in the captured system (they will not be modified):\n";
  return text;
}

void MapFileLoader::FixUpLiveBase(const std::string& liveBase) {
  sysdef::SystemTree* held = designer_.System();
  // Without a live base or a held system nothing changes and nothing is logged.
  if (liveBase.empty() || !held) return;
  sysdef::NetNode* first = held->FindNetwork(1);
  // A captured network's first unit is the last one the host listed (all
  // carry id 255), not necessarily the base; with the live base already in
  // the network, renaming it would give two units one ESN and send the
  // apply pass's matching to the wrong unit.
  if (first && first->UnitCount() > 0 && !first->FindUnitByEsnText(liveBase)) {
    log.push_back(FormatText("[[Changing base ESN %s to live %s]]", first->UnitAt(0)->esnText.c_str(), liveBase.c_str()));
    first->UnitAt(0)->esnText = liveBase;
  }
  // Only network 2's base is set, and only when the file named no base found in network 1.
  if (!baseNamed_) {
    log.push_back(FormatText("[[Setting base ESN to live %s]]", liveBase.c_str()));
    if (sysdef::NetNode* second = held->FindNetwork(2)) second->baseEsnText = liveBase;
  }
}

LoadOutcome MapFileLoader::Apply(PointNames& names, bool storeNames) {
  if (!HeaderOk()) return lines_.empty() ? LoadOutcome::ReadError : LoadOutcome::NotMapFile;
  sysdef::SystemTree* held = designer_.System();
  // The changes wait for "End": a file cut short leaves the system as it was.
  std::vector<std::pair<sysdef::TreeIoEntry*, int>> targets;
  sysdef::NetNode* net = nullptr;
  sysdef::UnitNode* unit = nullptr;
  sysdef::CardNode* card = nullptr;
  for (std::size_t at = ReadNames(names, storeNames); at < lines_.size(); ++at) {
    const std::string& line = lines_[at];
    if (StartsWith(line, "Network ")) {
      const int id = NumberAt(line, 8);
      net = held && id >= 1 && id <= 255 ? held->FindNetwork(id) : nullptr;
      unit = nullptr;
      card = nullptr;
    } else if (StartsWith(line, "Unit ")) {
      const std::string esn = EsnAfter(line, "Unit ");
      unit = nullptr;
      card = nullptr;
      if (esn.empty() || !held) continue;
      if (net) {
        unit = net->FindUnitByEsnText(esn);
      } else {
        // Under an unmatched network every held network is searched; net stays null, so the next
        // Unit searches again.
        for (int n = 0; n < held->NetworkCount() && !unit; ++n) unit = held->NetworkAt(n)->FindUnitByEsnText(esn);
      }
    } else if (StartsWith(line, "Card ")) {
      card = unit ? unit->FindCard(NumberAt(line, 5)) : nullptr;
      // As in Compare, a card must match both number and code.
      if (card && static_cast<int>(card->code) != NumberAfter(line, " - ")) card = nullptr;
    } else if (StartsWith(line, "I/O ")) {
      sysdef::TreeIoEntry* io = card ? IoOfCard(*card, NumberAt(line, 4)) : nullptr;
      if (!io) continue;
      const int target = Target(line);
      // A target this controller cannot take is stored as 0, so loading clears that I/O's mapping.
      targets.emplace_back(io, designer_.ValidValue(target) ? target : 0);
    } else if (StartsWith(line, "End")) {
      // Every I/O drops its old mark and takes its new value before any mark is set again, so a
      // value moved from one I/O to another ends up marked.
      for (auto& [io, value] : targets) {
        designer_.MarkPointUsed(*io, false);
        SetPointValue(*io, value);
      }
      for (auto& [io, value] : targets) designer_.MarkPointUsed(*io, true);
      // One refresh after all the changes.
      designer_.Refresh();
      return LoadOutcome::Done;
    }
  }
  return LoadOutcome::ReadError;
}

std::unique_ptr<sysdef::SystemTree> MapFileLoader::Build(PointNames& names, bool storeNames, const std::string& liveBase,
                                                         LoadOutcome& outcome) {
  outcome = LoadOutcome::Done;
  if (!HeaderOk()) {
    outcome = lines_.empty() ? LoadOutcome::ReadError : LoadOutcome::NotMapFile;
    return nullptr;
  }
  auto tree = std::make_unique<sysdef::SystemTree>();
  sysdef::NetNode* net = nullptr;
  sysdef::UnitNode* unit = nullptr;
  sysdef::CardNode* card = nullptr;
  // Returning nullptr from here frees the partial tree and reports Unusable.
  auto unusable = [&] {
    outcome = LoadOutcome::Unusable;
    return nullptr;
  };
  for (std::size_t at = ReadNames(names, storeNames); at < lines_.size(); ++at) {
    const std::string& line = lines_[at];
    if (StartsWith(line, "Network ")) {
      const int id = NumberAt(line, 8);
      // An id outside 1..255, or a network AddNetwork refuses, makes the whole file unusable.
      if (id < 1 || id > 255 || !(net = sysdef::AddNetwork(*tree, id))) return unusable();
      unit = nullptr;
      card = nullptr;
      const std::size_t from = line.find("from Network ");
      if (from == std::string::npos) continue;
      const int parent = NumberAfter(line, "from Network ");
      std::string via = EsnAfter(line, "Unit ", from);
      // A "from Network" line must give a parent in 0..255 and a full 16-character base ESN.
      if (parent < 0 || parent > 255 || via.empty()) return unusable();
      net->parentId = static_cast<uint8_t>(parent);
      // Network 1 must already be built for the rename: its unit named as the base takes the live
      // ESN, and this network then records the live ESN as its base.
      if (!liveBase.empty() && id > 1 && via != liveBase) {
        sysdef::NetNode* first = tree->FindNetwork(1);
        if (sysdef::UnitNode* base = first ? first->FindUnitByEsnText(via) : nullptr) {
          base->esnText = liveBase;
          log.push_back(FormatText("[[Changed base ESN %s to live %s]]", via.c_str(), liveBase.c_str()));
          via = liveBase;
        }
      }
      net->baseEsnText = via;
    } else if (StartsWith(line, "Unit ")) {
      if (!net) return unusable();
      const std::string esn = EsnAfter(line, "Unit ");
      // Unit ids follow file order from 1; the 255th unit in a network makes the file unusable.
      const int id = net->UnitCount() + 1;
      if (esn.empty() || id >= 255 || !(unit = sysdef::AddUnit(*net, id))) return unusable();
      unit->esnText = esn;
      card = nullptr;
    } else if (StartsWith(line, "Card ")) {
      // A Card line before any Unit line is ignored, not fatal.
      if (!unit) continue;
      const int number = NumberAt(line, 5);
      const int code = NumberAfter(line, " - ");
      if (number < 0 || number > 255 || code < 0 ||
          !(card = sysdef::AddCard(*unit, number, static_cast<uint32_t>(code), true)))
        return unusable();
    } else if (StartsWith(line, "I/O ")) {
      sysdef::TreeIoEntry* io = card ? IoOfCard(*card, NumberAt(line, 4)) : nullptr;
      const int target = Target(line);
      // An I/O the card lacks, or a target that is absent or invalid, is left as AddCard made it.
      if (io && target != 0 && designer_.ValidValue(target)) SetPointValue(*io, target);
    } else if (StartsWith(line, "End")) {
      return tree;
    }
  }
  // Running out of lines before "End" is a read error, not an unusable system.
  outcome = LoadOutcome::ReadError;
  return nullptr;
}

LoadOutcome MapFileLoader::LoadPlayback(PlaybackTable& slots) {
  if (lines_.empty()) return LoadOutcome::ReadError;
  if (lines_[0].find("Tavix Playback config") == std::string::npos) return LoadOutcome::NotMapFile;
  // Works on a copy; `slots` changes only on success, or is emptied on failure.
  PlaybackTable read = slots;
  std::array<bool, kPlaybackPoints> named{};
  std::size_t s = 1;
  // Only the kPlaybackPoints lines after the header are read; anything after them is ignored.
  for (; s <= kPlaybackPoints && s < lines_.size(); ++s) {
    const std::string& line = lines_[s];
    PlaybackEntry& slot = read[s - 1];
    // Each line must be "Playback N" with N its own position; any mismatch empties every slot and
    // reports ReadError.
    if (!StartsWith(line, "Playback") || NumberAfter(line, "Playback ") != static_cast<int>(s)) {
      slots = PlaybackTable{};
      return LoadOutcome::ReadError;
    }
    const std::size_t network = line.find("Network ");
    if (network == std::string::npos) {
      // A line with no "Network " is an unused slot.
      slot = PlaybackEntry{};
      continue;
    }
    std::size_t ioAt = 0;
    const std::string esn = EsnAfter(line, "Unit ", network);
    const int cardNumber = NumberAfter(line, "IO ", network, &ioAt);
    // ioAt stays 0 when "IO " is missing; both it and a full ESN are required.
    if (esn.empty() || ioAt == 0) {
      slots = PlaybackTable{};
      return LoadOutcome::ReadError;
    }
    slot.network = NumberAt(line, network + 8);
    slot.esn = esn;
    slot.card = cardNumber;
    // "IO 4.2" gives card 4 and io 1, stored 0-based.
    slot.io = NumberAfter(line, ".", ioAt) - 1;
    named[s - 1] = true;
  }
  // A slot a line named replays what its I/O is mapped to now; a file that
  // ends early leaves the later slots as they were.
  sysdef::SystemTree* held = designer_.System();
  for (int i = 0; i < kPlaybackPoints; ++i) {
    if (!named[static_cast<std::size_t>(i)]) continue;
    PlaybackEntry& slot = read[static_cast<std::size_t>(i)];
    sysdef::NetNode* net = held && slot.network >= 1 && slot.network <= 255 ? held->FindNetwork(slot.network) : nullptr;
    sysdef::UnitNode* unit = net ? net->FindUnitByEsnText(slot.esn) : nullptr;
    sysdef::CardNode* card = unit && slot.card >= 0 && slot.card <= 255 ? unit->FindCard(slot.card) : nullptr;
    sysdef::TreeIoEntry* io = card ? IoOfCard(*card, slot.io + 1) : nullptr;
    // An I/O not found in the held system leaves the slot with value 0, unused.
    slot.value = io ? PointValue(*io) : 0;
  }
  slots = read;
  return LoadOutcome::Done;
}

}  // namespace hostcfg
