#pragma once
// The mapping tables a two-wire host keeps for an outside controller (the
// parallel controller interface, MODBUS, the IVC bus): for each RTU of the
// two-wire cycle and each of its two channels, the controller point that
// drives the RTU output or that the RTU input feeds. Here: the descriptions
// a caller hands the mapping dialog, the one value rule for host replies
// and mapping files, the reader of the host's "list" reply in its three
// layouts and the command list that programs the tables back.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"

namespace hostcfg {

constexpr int kMappingRtus = 128;
constexpr int kMuxChannels = 8;
constexpr int kPointNameMax = 29;

// 128 RTU rows of channel 1 and channel 2. A value is 0 (not used), a
// controller point, or mux channel x 1000 + point in the IVC MUX mode.
struct MappingTable {
  std::array<std::array<uint16_t, 2>, kMappingRtus> value{};
  uint16_t& At(int rtu, int channel) { return value[static_cast<std::size_t>(rtu)][static_cast<std::size_t>(channel - 1)]; }
  uint16_t At(int rtu, int channel) const {
    return value[static_cast<std::size_t>(rtu)][static_cast<std::size_t>(channel - 1)];
  }
  bool operator==(const MappingTable&) const = default;
};

enum class InterfaceKind : uint8_t { ParallelMap = 1, ParallelPlayback = 2, Bus = 3 };

struct InterfaceDescriptor {
  std::string title, shortName, longName;
  std::string prefix;   // "w2s", "mbs", "ivc"
  std::string mapWord;  // "ps", "map"
  InterfaceKind kind = InterfaceKind::Bus;
  // The dialog works on both directions only for a bus.
  int Directions() const { return kind == InterfaceKind::Bus ? 2 : 1; }
  int FirstDirection() const { return kind == InterfaceKind::ParallelPlayback ? 1 : 0; }
  bool Parallel() const { return mapWord == "ps"; }
  bool Ivc() const { return prefix == "ivc"; }
};

// Entry 0 is the host's output side ("do"), entry 1 its input side ("di").
struct MappingDirection {
  MappingTable* table = nullptr;
  std::vector<std::string>* names = nullptr;  // point n at index n - 1
  std::string hostWord, word, pluralTitle, pointLabel, itemName;
  int count = 0;
  bool severalPerPoint = false;
};
using MappingDirections = std::array<MappingDirection, 2>;

// The interfaces' descriptions. `ivcVariant` 0 IVC-64, 1 IVC-PRO, 2 IVC-MUX.
InterfaceDescriptor ParallelInterface(int launcherMode);
InterfaceDescriptor ModbusInterface();
InterfaceDescriptor IvcInterface(int ivcVariant);
// The texts of a direction of each interface; the caller binds table and names.
MappingDirections ParallelDirections();
MappingDirections ModbusDirections();
MappingDirections IvcDirections(int ivcVariant);
// "%s %d" from the item name, points 1 to n.
std::vector<std::string> DefaultPointNames(const std::string& itemName, int n);

enum class ReplyLayout { Narrow, Wide, Mux };

// The one rule for a value from the host or from a file: negative, a mux
// channel above 8, a point above `limit`, a mux channel outside the mux
// layout or none inside it all become 0 (not used).
uint16_t NormaliseMappingValue(long value, bool mux, int limit);
uint16_t NormaliseReplyValue(long value, ReplyLayout layout, int count);

// What the reader needs of the connected host.
struct MappingHost {
  int twoWireCycle = kMappingRtus;
  std::string version;  // ConnectedVersion
};

// The host's "list" reply, one line at a time (each at most 79 characters).
// Rows are laid out as follows; the field area starts at the row's first
// character in the wide and mux layouts, at its sixth in the narrow one:
//   narrow: row number first; per RTU "cc cc  " (2, blank, 2, 2 blanks), 10 RTUs
//   wide:   per RTU "ccc:ccc " (3, separator, 3, separator), 10 RTUs
//   mux:    per RTU "cccc:cccc " (4, separator, 4, separator), 8 RTUs
class MappingReplyReader {
public:
  enum class Step { More, SectionDone, Failed };
  MappingReplyReader(const MappingHost& host, const MappingDirections& directions);
  // Starts section s: heading "Output Mappings" (0) or "Input Mappings" (1).
  void BeginSection(int section);
  Step Take(const std::string& line);
  int RowsRead() const { return row_; }
  ReplyLayout Layout() const { return layout_; }
  // Why the last section failed, for the debug log.
  const std::string& Problem() const { return problem_; }

private:
  enum class Phase { Heading, Header, Rows };
  Step Row(const std::string& line);
  Step Fail(const std::string& why);

  MappingHost host_;
  const MappingDirections& directions_;
  int section_ = 0;
  Phase phase_ = Phase::Heading;
  ReplyLayout layout_ = ReplyLayout::Narrow;
  int row_ = 0;
  int stored_ = 0;  // channels stored, RTU by RTU
  std::string problem_;
};

// Whether the host lists its input section too (from "v1.42").
bool HostListsInputs(const std::string& version);

// Reads both host tables into the directions' tables. `step` is called once
// per table row (12 steps a direction). 0 on success, 1 on failure.
int ReadInterfaceMapping(devicelink::LinkSession& link, const InterfaceDescriptor& iface,
                         const MappingDirections& directions, const MappingHost& host,
                         const std::function<void()>& step = {});

// What programming needs besides the tables.
struct ProgramContext {
  bool muxMode = false;          // control mode IVC MUX
  bool ivcMuxSupported = false;  // IvcMuxSupported
  bool twoWireHost = false;      // LinkType 5
  int twoWireCycle = kMappingRtus;
  int currentDirection = 0;      // the one programmed for the parallel kinds
};

struct ProgramCommand {
  std::string text;         // without the line end
  uint32_t timeoutMs = 0;   // for its "ok"
};
// The commands that program the tables, in order. Values go out under the
// same rule as a reply's (a file's values reach the host only this way).
std::vector<ProgramCommand> ProgramCommands(const InterfaceDescriptor& iface, const MappingDirections& directions,
                                            const ProgramContext& context);
// The progress steps of programming: 257 per direction worked on.
int ProgramSteps(const InterfaceDescriptor& iface);
// Sends them with echo, each waiting for its "ok"; the first failure stops.
// `step` is called after each command. true when every "ok" came.
bool ProgramInterfaceMapping(devicelink::LinkSession& link, const std::vector<ProgramCommand>& commands,
                             const std::function<void()>& step = {});
std::string ProgramErrorText(const InterfaceDescriptor& iface);

// Every value of the directions worked on becomes 0.
void ClearMapping(const InterfaceDescriptor& iface, const MappingDirections& directions, int currentDirection);
// The values above 64 in both tables (for the switch to IVC-64), and
// clearing them.
int CountAbove64(const MappingDirections& directions);
void ClearAbove64(const MappingDirections& directions);
std::string SwitchToIvc64Question(int count);

}  // namespace hostcfg
