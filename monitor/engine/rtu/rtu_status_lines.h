#pragma once
// What a two-wire RTU connected to the PC says of its inputs and outputs,
// and the output commands it takes. A plain RTU answers "status 0" with one
// "St=" line; an RTUx8 answers "status" with an "StO:" and an "StI:" line.
// A line that does not follow its grammar gives nothing, so the monitor
// keeps what it showed before.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace monitor {

// The plain RTU's "St=" line. Voltages are in tenths of a volt.
struct RtuStatus {
  int lineTenths = 0;
  int charge1Tenths = 0;
  int charge2Tenths = 0;
  int input1 = 0;
  int input2 = 0;
  bool output1 = false;
  bool output2 = false;
  bool hasStates = false;  // a sixth field came
  int state1 = 0;          // index into RtuOutputStateText
  int state2 = 0;
};
std::optional<RtuStatus> ReadRtuStatusLine(const std::string& line);

// The unit's raw voltage count in tenths of a volt (its divider's ratio).
int RtuRawToTenths(int raw);
// " ", "O/C", "LoC", "S/C", "to 1", "to 1", "to 0", "to 0"; " " outside 0..7.
const char* RtuOutputStateText(int index);
// Whether the unit's version text is `version` or later; either may lack
// its leading 'v'.
bool RtuFirmwareAtLeast(const std::string& unitVersion, const std::string& version);

// "\rout N": output 1 counts 1, output 2 counts 2 when wanted on.
std::string RtuOutputCommand(int wanted1, int wanted2);

// The RTUx8's "StO:" line.
struct RtuX8OutputWords {
  std::array<int, 4> capacitorTenths{};
  unsigned states = 0;
  unsigned unused = 0;
  unsigned faultA = 0;
  unsigned faultB = 0;
};
std::optional<RtuX8OutputWords> ReadRtuX8OutputLine(const std::string& line);
// The RTUx8's "StI:" line: input n's count at index n-1.
std::optional<std::array<int, 16>> ReadRtuX8InputLine(const std::string& line);

// Output n (1..16) in the "StO:" words and in the "\rout" command.
unsigned RtuX8StateBit(int output);
unsigned RtuX8CommandBit(int output);
// What the monitor shows for output n: "1" / "0", or from firmware v3.11
// the fault ("O/C", "LoC", "S/C") the fault words report.
std::string RtuX8OutputText(const RtuX8OutputWords& words, int output, bool faultsReported);
// "%u.%u" of a capacitor's tenths.
std::string RtuX8CapacitorText(int tenths);

// The outputs the user has switched since the last command went out.
class RtuX8OutputRequests {
public:
  // Returns the command that carries every request so far.
  std::string Request(int output, bool on);
  void Sent() { changed_ = 0; }
  unsigned Wanted() const { return wanted_; }
  unsigned Changed() const { return changed_; }

private:
  unsigned wanted_ = 0;  // all off until the user switches one
  unsigned changed_ = 0;
};

}  // namespace monitor

namespace monitor {

// The plain RTU's wanted outputs: unknown (-1) until the first status that
// arrives while no command waits, then changed only by the user.
class RtuOutputWants {
public:
  void Seen(const RtuStatus& status, bool commandPending);
  // Output 1 or 2 wanted on or off; returns the command that asks for it.
  std::string Request(int output, bool on);
  int Wanted(int output) const { return output == 1 ? out1_ : out2_; }

private:
  int out1_ = -1;
  int out2_ = -1;
};

}  // namespace monitor
