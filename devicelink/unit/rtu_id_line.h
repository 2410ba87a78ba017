#pragma once
// A two-wire RTU says who it is in one line beginning "ID": its RTU id,
// pre-empt value, firmware version, ESN and, on the eight-output RTUx8,
// which RTU ids it occupies. The RTU setup and monitors read what the last
// identification left here.
#include <cstdint>
#include <string>

namespace devicelink {

struct ConnectedUnitInfo;

// The ids an RTUx8 occupies: bit k of a mask stands for RTU id + 2k, each
// id serving outputs 2k+1 and 2k+2. A plain RTU uses one id (masks of 1).
struct RtuX8Layout {
  int idsInUse = 0;
  int idsFitted = 0;
  int inUseMask = 0;  // the unit's first mask AND the fitted mask
  int fittedMask = 0;
};

// The eight values of an id line, in the unit's order.
struct RtuIdRecord {
  int rtuId = 0;
  int preempt = 0;
  int versionCode = 0;  // the version field after its first two digits; 733 below 100
  int esnNumber = 0;
  int idsInUse = 0;
  int idsFitted = 0;
  int inUseMask = 0;
  int fittedMask = 0;
};

// All an id line says.
struct RtuIdLine {
  RtuIdRecord record;
  RtuX8Layout layout;
  std::string versionText;  // "v1.34"
  std::string esnText;      // the ESN number in unsigned decimal
  int platform = 0;         // 733 plain RTU, 862 and up RTUx8
  bool rtuX8 = false;
};

enum RtuIdResult : int {
  kRtuIdComplete = 0,
  kRtuIdIncomplete = 1,  // no ESN after the version, an ESN of 000..., or no fitted id
  kRtuIdMissing = -1,    // no "ID"
  kRtuIdMalformed = -2,  // neither "ID:" nor "ID" plus one character and ':'
};

// Reads `text` from its "ID" on. `line` is cleared first, so an incomplete
// line never leaves the masks of the unit identified before it.
int ParseRtuIdLine(const std::string& text, RtuIdLine& line);

// What the last identified RTU left for the setup and monitors; owned like
// the link state (the thread holding the port, or the UI thread).
struct ConnectedRtuState {
  int rtuId = 0;
  RtuX8Layout layout;
  RtuIdRecord record;  // the whole of the last id line
};
ConnectedRtuState& ConnectedRtu();

// Parses the line into the connected RTU's identity: the unit's version,
// ESN and variant in `unit`, the role in the link state, the id and layout
// in ConnectedRtu(). What identification does with an "ID" line.
int ApplyRtuIdLine(const std::string& text, ConnectedUnitInfo& unit, RtuIdRecord* record = nullptr);

}  // namespace devicelink
