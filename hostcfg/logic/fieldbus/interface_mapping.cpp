// The mapping tables a two-wire host keeps for an outside controller (the
// parallel controller interface, MODBUS, the IVC bus) (interface_mapping.h).
#include "hostcfg/logic/fieldbus/interface_mapping.h"

#include <cctype>

#include "devicelink/debug/debug_log.h"
#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include "devicelink/unit/unit_version.h"
#include "hostcfg/logic/reply_tokens.h"

namespace hostcfg {
namespace {

using devicelink::LinkResult;
using devicelink::SendFlag;

// A full row of 79 characters may end in a separator: the line is read
// with room for it and cut, so its line end is not taken for a row.
constexpr int kReplyLineRoom = 81;
// The line is read with room for 81 characters and cut to 79.
constexpr std::size_t kReplyLineCut = 79;
constexpr uint32_t kReplyLineTimeoutMs = 3500;
// The section ends after 17 rows even if fewer channels than wanted were stored. The same bound
// stops RowBeginsWith from reading long digit runs.
constexpr int kMaxRows = 17;
// This is the point limit for the Wide and Mux layouts; Narrow uses the direction's count.
constexpr int kPlainPointLimit = 256;
// Each plain row holds 10 RTUs (20 channels), and each mux row holds 8.
constexpr int kPlainColumns = 10;
constexpr int kMuxColumns = 8;
// Lines a host may send around a section before the reader gives up on it.
constexpr int kMaxLinesPerPhase = 64;

// Indexed by section: 0 for outputs, 1 for inputs.
const char* const kHeadings[2] = {"Output Mappings", "Input Mappings"};

struct FieldShape {
  int start, width, pitch, columns;  // per RTU: channel 1 at +0, channel 2 at +width+gap
  int gap;
};

// The field offset is start + column x pitch + channel x (width + gap). In Narrow, column 3,
// channel 2 lies at 5 + 21 + 3 = 29, two characters wide. In Mux, column 2, channel 2 lies at 0 +
// 20 + 5 = 25, four characters wide.
FieldShape Shape(ReplyLayout layout) {
  switch (layout) {
    case ReplyLayout::Narrow: return {5, 2, 7, kPlainColumns, 1};
    case ReplyLayout::Wide: return {0, 3, 8, kPlainColumns, 1};
    case ReplyLayout::Mux: return {0, 4, 10, kMuxColumns, 1};
  }
  // Outside the three layouts there are zero columns, so Row stores nothing.
  return {0, 0, 0, 0, 0};
}

// A field cut to its width: blanks read as 0; anything but blanks around an
// optionally signed run of digits is no number.
bool FieldValue(const std::string& line, std::size_t at, int width, long& out) {
  // A field past the line's end is no number. One that starts inside but runs past the end is read
  // from what is there.
  if (at >= line.size()) return false;
  const std::string field = line.substr(at, static_cast<std::size_t>(width));
  std::size_t i = field.find_first_not_of(' ');
  out = 0;
  // "  7" gives 7, all blanks give 0, "-3" gives -3, and "7x", "1 2" or a lone "+" are no number.
  if (i == std::string::npos) return true;
  bool negative = false;
  if (field[i] == '-' || field[i] == '+') negative = field[i++] == '-';
  bool digits = false;
  for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
    out = out * 10 + (field[i] - '0');
    digits = true;
  }
  if (!digits || field.find_first_not_of(' ', i) != std::string::npos) return false;
  if (negative) out = -out;
  return true;
}

// The leading number must equal row. Digits stop once the value passes kMaxRows, so "12345" is
// read as 123 and matches no row.
bool RowBeginsWith(const std::string& line, int row) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  long n = 0;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && n <= kMaxRows; ++i)
    n = n * 10 + (line[i] - '0');
  return n == row;
}

MappingDirection Direction(const char* hostWord, const char* word, const std::string& plural,
                           const std::string& label, const std::string& item, int count, bool several) {
  MappingDirection d;
  d.hostWord = hostWord;
  d.word = word;
  d.pluralTitle = plural;
  d.pointLabel = label;
  d.itemName = item;
  d.count = count;
  d.severalPerPoint = several;
  return d;
}

// A line cut to 79 characters loses its trailing characters, so a separator after a full row is
// not seen as another row.
bool ReadReplyLine(devicelink::LinkSession& link, std::string& line) {
  if (link.ReadLine(line, kReplyLineRoom, kReplyLineTimeoutMs) != LinkResult::Ok) return false;
  if (line.size() > kReplyLineCut) line.resize(kReplyLineCut);
  return true;
}

}  // namespace

InterfaceDescriptor ParallelInterface(int launcherMode) {
  InterfaceDescriptor d;
  // Launcher mode 2 opens the playback kind; any other mode opens the map kind.
  d.title = launcherMode == 2 ? "Configure Playback" : "Configure Two-Wire Parallel Interface";
  d.shortName = "Parallel";
  d.longName = "Parallel I/O configuration";
  d.prefix = "w2s";
  d.mapWord = "ps";
  d.kind = launcherMode == 2 ? InterfaceKind::ParallelPlayback : InterfaceKind::ParallelMap;
  return d;
}

InterfaceDescriptor ModbusInterface() {
  return {"Configure Modbus Address Mapping", "Modbus", "Modbus I/O mapping configuration", "mbs", "map",
          InterfaceKind::Bus};
}

InterfaceDescriptor IvcInterface(int ivcVariant) {
  static const char* const kShort[3] = {"IVC-64", "IVC-PRO", "IVC-MUX"};
  // A variant outside 0 to 2 takes the IVC-PRO name.
  const std::string name = kShort[ivcVariant < 0 || ivcVariant > 2 ? 1 : ivcVariant];
  return {"Configure " + name + " Address Mapping", name, name + " I/O mapping configuration", "ivc", "map",
          InterfaceKind::Bus};
}

// Each direction has 48 points. The input direction (host word "do") lets several channels share a
// point; the output direction takes one channel per point.
MappingDirections ParallelDirections() {
  // The two-wire outputs drive the controller's inputs.
  return {Direction("do", "Input", "Parallel Inputs", "Input Number:", "Parallel Input", 48, true),
          Direction("di", "Output", "Parallel Outputs", "Output Number:", "Parallel Output", 48, false)};
}

MappingDirections ModbusDirections() {
  return {Direction("do", "Output", "Modbus Outputs", "Modbus Output:", "Modbus Output", 255, true),
          Direction("di", "Input", "Modbus Inputs", "Modbus Input:", "Modbus Input", 255, false)};
}

MappingDirections IvcDirections(int ivcVariant) {
  // IVC-64 has 64 points and the other variants 255.
  const int count = ivcVariant == 0 ? 64 : 255;
  return {Direction("do", "Output", "IVC Outputs", "IVC Output:", "IVC Output", count, true),
          Direction("di", "Input", "IVC Inputs", "IVC Input:", "IVC Input", count, false)};
}

std::vector<std::string> DefaultPointNames(const std::string& itemName, int n) {
  std::vector<std::string> names;
  // "Modbus Output 12" and the like, cut to kPointNameMax characters.
  for (int k = 1; k <= n; ++k) names.push_back((itemName + " " + std::to_string(k)).substr(0, kPointNameMax));
  return names;
}

// A value is mux channel x 1000 + point. It becomes 0 when it is 0 or less, when the channel
// exceeds kMuxChannels, when the point exceeds limit, or when having a channel disagrees with mux.
// In mux mode 3012 is kept; outside it 3012 gives 0, and 65 gives 0 under a limit of 64. Otherwise
// the value comes back unchanged.
uint16_t NormaliseMappingValue(long value, bool mux, int limit) {
  if (value <= 0) return 0;
  const long b = value / 1000, r = value % 1000;
  if (b > kMuxChannels || r > limit || (b != 0) != mux) return 0;
  return static_cast<uint16_t>(b * 1000 + r);
}

// Only Narrow replies use the direction's count as their limit; Wide and Mux use 256.
uint16_t NormaliseReplyValue(long value, ReplyLayout layout, int count) {
  return NormaliseMappingValue(value, layout == ReplyLayout::Mux,
                               layout == ReplyLayout::Narrow ? count : kPlainPointLimit);
}

MappingReplyReader::MappingReplyReader(const MappingHost& host, const MappingDirections& directions)
    : host_(host), directions_(directions) {
  // A cycle outside 0 to kMappingRtus reads the whole table.
  if (host_.twoWireCycle < 0 || host_.twoWireCycle > kMappingRtus) host_.twoWireCycle = kMappingRtus;
}

// layout_ is not reset here because the header of each section sets it again.
void MappingReplyReader::BeginSection(int section) {
  section_ = section;
  phase_ = Phase::Heading;
  row_ = 0;
  stored_ = 0;
  problem_.clear();
}

MappingReplyReader::Step MappingReplyReader::Fail(const std::string& why) {
  problem_ = why;
  return Step::Failed;
}

// The heading phase skips lines until the section's title. In the header phase a line with ':'
// means Mux and is itself the first row. Otherwise lines are skipped until "x9" is found: "x8"
// exactly 8 characters before it, matching Wide's pitch of 8, means Wide, and anything else means
// Narrow.
MappingReplyReader::Step MappingReplyReader::Take(const std::string& line) {
  switch (phase_) {
    case Phase::Heading:
      if (line.find(kHeadings[section_]) != std::string::npos) phase_ = Phase::Header;
      return Step::More;
    case Phase::Header: {
      if (line.find(':') != std::string::npos) {
        layout_ = ReplyLayout::Mux;
        phase_ = Phase::Rows;
        return Row(line);
      }
      const std::size_t x9 = line.find("x9");
      if (x9 == std::string::npos) return Step::More;
      const std::size_t x8 = line.find("x8");
      layout_ = x8 != std::string::npos && x9 == x8 + 8 ? ReplyLayout::Wide : ReplyLayout::Narrow;
      phase_ = Phase::Rows;
      return Step::More;
    }
    case Phase::Rows: return Row(line);
  }
  return Step::Failed;
}

MappingReplyReader::Step MappingReplyReader::Row(const std::string& line) {
  // A Narrow row must begin with its own row number; Wide and Mux rows only need a ':'.
  if (layout_ == ReplyLayout::Narrow ? !RowBeginsWith(line, row_) : line.find(':') == std::string::npos)
    return Fail("row " + std::to_string(row_) + " breaks its layout");
  const FieldShape s = Shape(layout_);
  const int wanted = 2 * host_.twoWireCycle;
  MappingTable& table = *directions_[static_cast<std::size_t>(section_)].table;
  const int count = directions_[static_cast<std::size_t>(section_)].count;
  // stored_ runs across rows and counts channels: channel number stored_ goes to RTU stored_ / 2,
  // channel stored_ % 2 + 1. With a cycle of 15 in Narrow, 30 are wanted; row 0 stores 20 and row
  // 1 stores 10, then ends the section.
  for (int column = 0; column < s.columns && stored_ < wanted; ++column) {
    for (int channel = 0; channel < 2 && stored_ < wanted; ++channel) {
      const std::size_t at = static_cast<std::size_t>(s.start + column * s.pitch + channel * (s.width + s.gap));
      long v = 0;
      if (!FieldValue(line, at, s.width, v))
        return Fail("row " + std::to_string(row_) + " field " + std::to_string(column) + " is no number");
      table.At(stored_ / 2, stored_ % 2 + 1) = NormaliseReplyValue(v, layout_, count);
      ++stored_;
    }
  }
  ++row_;
  return stored_ >= wanted || row_ >= kMaxRows ? Step::SectionDone : Step::More;
}

bool HostListsInputs(const std::string& version) { return devicelink::VersionAtLeast(version, "v1.42"); }

// The result is 0 on success and 1 on any failure. A lost link fails before anything is sent.
int ReadInterfaceMapping(devicelink::LinkSession& link, const InterfaceDescriptor& iface,
                         const MappingDirections& directions, const MappingHost& host,
                         const std::function<void()>& step) {
  if (link.Lost()) return 1;
  // The reply is read even when the send failed; that failure is only returned once the first
  // section's loop ends.
  const bool sent =
      link.Send(iface.prefix + " " + iface.mapWord + " list", SendFlag::Echo | SendFlag::Playback) == LinkResult::Ok;
  MappingReplyReader reader(host, directions);
  std::string line;
  for (int section = 0; section < 2; ++section) {
    reader.BeginSection(section);
    int lines = 0;
    MappingReplyReader::Step s = MappingReplyReader::Step::More;
    int rows = 0;
    while (s == MappingReplyReader::Step::More) {
      if (!ReadReplyLine(link, line)) return 1;
      // Each section may take 64 + 17 = 81 lines.
      if (++lines > kMaxLinesPerPhase + kMaxRows) return 1;
      s = reader.Take(line);
      // step runs once for each row newly read.
      for (; rows < reader.RowsRead(); ++rows)
        if (step) step();
    }
    if (!sent) return 1;
    if (s == MappingReplyReader::Step::Failed) {
      devicelink::LogText("\r\n((" + iface.shortName + " mapping: " + reader.Problem() + "))\r\n");
      return 1;
    }
    // Hosts below v1.42 send only the output section.
    if (section == 0 && !HostListsInputs(host.version)) break;
  }
  // After the sections, up to 64 lines are read for one whose first token is keyword 0, "ok".
  for (int lines = 0; lines < kMaxLinesPerPhase; ++lines) {
    if (!ReadReplyLine(link, line)) return 1;
    const std::vector<ReplyToken> t = SplitReply(line, {"ok"});
    if (!t.empty() && t[0].keyword == 0) return 0;
  }
  return 1;
}

std::vector<ProgramCommand> ProgramCommands(const InterfaceDescriptor& iface, const MappingDirections& directions,
                                            const ProgramContext& c) {
  // In mux mode every command uses "ivc mux" whatever the interface's prefix.
  const std::string prefix = c.muxMode ? std::string("ivc mux") : iface.prefix;
  const int cycle = c.twoWireCycle < 0 || c.twoWireCycle > kMappingRtus ? kMappingRtus : c.twoWireCycle;
  std::vector<ProgramCommand> out;
  // An interface with two directions writes both; a parallel one writes only currentDirection.
  const int first = iface.Directions() == 2 ? 0 : c.currentDirection;
  const int last = iface.Directions() == 2 ? 1 : c.currentDirection;
  for (int d = first; d <= last; ++d) {
    const MappingDirection& dir = directions[static_cast<std::size_t>(d)];
    if (c.ivcMuxSupported && c.twoWireHost && c.muxMode) out.push_back({"ivc mux map " + dir.hostWord + " clear", 10000});
    // Bus entries holding 0 are skipped below, so for "ivc" and "mbs" this clear is the only
    // command that touches them. The parallel prefix and "ivc mux" get no clear here.
    if (prefix == "ivc" || prefix == "mbs") out.push_back({prefix + " map " + dir.hostWord + " clear", 10000});
    for (int k = 0; k < cycle; ++k) {
      for (int l = 1; l <= 2; ++l) {
        // Entries are normalised again before sending, so a value that breaks the rule is sent as
        // 0, or not at all on a bus.
        const uint16_t v = NormaliseMappingValue(dir.table->At(k, l), c.muxMode, dir.count);
        if (v == 0 && !iface.Parallel()) continue;
        std::string text = prefix + " " + iface.mapWord + " " + dir.hostWord + " " + std::to_string(k) + "," +
                           std::to_string(l) + " = ";
        // In mux mode 3012 is sent as "3,12"; otherwise the plain number is sent.
        text += c.muxMode ? std::to_string(v / 1000) + "," + std::to_string(v % 1000) : std::to_string(v);
        out.push_back({text, 2500});
      }
    }
  }
  return out;
}

int ProgramSteps(const InterfaceDescriptor& iface) { return 257 * iface.Directions(); }

// Sending stops at the first failed send or missing "ok", and later commands are not sent. step
// runs after each confirmed command.
bool ProgramInterfaceMapping(devicelink::LinkSession& link, const std::vector<ProgramCommand>& commands,
                             const std::function<void()>& step) {
  for (const ProgramCommand& c : commands) {
    if (link.Send(c.text, SendFlag::Echo) != LinkResult::Ok) return false;
    if (!AwaitOk(link, c.timeoutMs)) return false;
    if (step) step();
  }
  return true;
}

std::string ProgramErrorText(const InterfaceDescriptor& iface) { return iface.shortName + " Interface program error"; }

// Tables outside the worked directions keep their entries.
void ClearMapping(const InterfaceDescriptor& iface, const MappingDirections& directions, int currentDirection) {
  for (int d = 0; d < 2; ++d)
    if (iface.Directions() == 2 || d == currentDirection) *directions[static_cast<std::size_t>(d)].table = {};
}

// Both directions are counted whatever the interface, and every entry above 64 counts, mux-coded
// ones such as 1005 included.
int CountAbove64(const MappingDirections& directions) {
  int n = 0;
  for (const MappingDirection& d : directions)
    for (const auto& row : d.table->value)
      for (uint16_t v : row) n += v > 64;
  return n;
}

// Zeroes exactly the entries CountAbove64 counts.
void ClearAbove64(const MappingDirections& directions) {
  for (const MappingDirection& d : directions)
    for (auto& row : d.table->value)
      for (uint16_t& v : row)
        if (v > 64) v = 0;
}

std::string SwitchToIvc64Question(int count) {
  return "The current mapping uses  " + std::to_string(count) +
         "  I/Os which are only available in IVC-PRO mode.\nAre you sure you want to switch to IVC-64?";
}

}  // namespace hostcfg
