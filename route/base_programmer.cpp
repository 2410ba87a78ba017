/*
 * Programs a base unit's route table with text commands over the device link, either through a
 * host-v3 target, where table commands go out through target_.commands without their replies being
 * read, or directly, where ReadUntil matches each command's reply. CheckBase must run first: in
 * any mode but WaitOnly it lists the units to set baseUnit_ and baseVersion_, which ResetBase's
 * host path and the id-255 rule read. ProgramRouteData then clears the table, resets and waits for
 * the base, sends each route-file line, waits for pending units, resets again and checks the
 * listed table against parents_ and unitsAdded_. Most steps return kLost (0) for a lost link, 1
 * for success and a negative number for a refused command.
 */
#include "route/base_programmer.h"

#include <cstdio>
#include <fstream>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/shared/network_cycle.h"
#include "devicelink/shared/problem_table.h"
#include "devicelink/unit/unit_version.h"
#include "platform/clock.h"
#include "route/base_replies.h"
#include "route/route_marks.h"

namespace route {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;

namespace {

constexpr int kLineRoom = 201;  // 200 characters and the terminator
// A unit that talks without end is as good as silent: no read-until loop
// takes more lines than this.
constexpr int kLineLimit = 512;
// ProgramRouteData tests CheckBase(WaitOnly).value against this, which matches the {0, text}
// results for a lost link or missing base, while WaitOnly success is -1.
constexpr int kLost = 0;
constexpr const char* kConnectionLost = "Connection lost";
constexpr const char* kNotDetected = "Base is not detected at the moment.";

// Compares through a signed difference, so a wrapping tick count is harmless: with deadline
// 0xFFFFFFF0 and a count of 0x10 the difference is 0x20, which is positive, so the deadline has
// passed.
bool Passed(uint32_t deadline) {
  return static_cast<int32_t>(platform::GetClock().TickCount() - deadline) > 0;
}
uint32_t After(uint32_t ms) { return platform::GetClock().TickCount() + ms; }

// Strips every trailing CR and LF, so a CRLF route file yields the same command as an LF one.
std::string Trimmed(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The number at the start of an argument text, or -1.
int LeadingNumber(const std::string& argument) { return ReadRouteArguments(argument).radioId; }

}  // namespace

// -1 in a parent slot means no route unit was sent for that id; VerifyRouteTable counts a listed
// unit as a mismatch unless its slot holds the listed parent.
BaseProgrammer::BaseProgrammer(BaseTarget target) : target_(std::move(target)) { parents_.fill(-1); }

// Progress calls do nothing when the target has no progress sink.
void BaseProgrammer::Status(const std::string& text) {
  if (target_.progress) target_.progress->Status(text);
}
void BaseProgrammer::Range(int steps) {
  if (target_.progress) target_.progress->Range(steps);
}
void BaseProgrammer::Step() {
  if (target_.progress) target_.progress->Step();
}

void BaseProgrammer::SendToBase(LinkSession& link, const std::string& text) {
  // The text carries its own CR (a route-file line brings the one that took
  // its line feed's place), so the base sees the command and an empty line.
  // Exactly one: a third CR's echo would be matched against the reply and
  // eat it. Whether the echo matched is not what tells a silent base: its
  // reply time-out does.
  const bool ownCr = !text.empty() && text.back() == '\r';
  (void)link.Send(ownCr ? text : text + "\r", SendFlag::Echo | SendFlag::Paced);
}

// Returns the position, in wanted's order, of the first text found in a line, checking all wanted
// texts against one line before the next line is read. It returns -2 on a lost link, and -1 on a
// time-out, another read failure or kLineLimit lines without a match. timeoutMs applies to each
// line, not to the whole wait.
int BaseProgrammer::ReadUntil(LinkSession& link, std::initializer_list<const char*> wanted, uint32_t timeoutMs,
                              std::string* found) {
  std::string line;
  for (int lines = 0; lines < kLineLimit; ++lines) {
    const LinkResult read = link.ReadLine(line, kLineRoom, timeoutMs);
    if (read == LinkResult::Lost) return -2;
    if (read != LinkResult::Ok) return -1;
    int index = 0;
    for (const char* text : wanted) {
      if (line.find(text) != std::string::npos) {
        if (found) *found = line;
        return index;
      }
      ++index;
    }
  }
  return -1;
}

// Fails when the command can't be sent or when no line containing "check" arrives before a 3.5 s
// gap between lines.
bool BaseProgrammer::ReadStateLine(LinkSession& link, std::string& line) {
  if (link.Send("show cfg", SendFlag::Echo) != LinkResult::Ok) return false;
  return ReadUntil(link, {"check"}, 3500, &line) == 0;
}

// Returns {0, message} for a lost link, a missing base or a base that is too old, {-1, ""} after
// WaitOnly, and otherwise the base version with an empty message.
CheckResult BaseProgrammer::CheckBase(CheckMode mode) {
  const CheckResult lost{0, kConnectionLost};
  MarkRouteRun(kMarkCheckStart);
  LinkSession link;
  const uint32_t deadline = After(10000);
  // The host's pending count gets the time the base's loading gets.
  const uint32_t pendingDeadline = After(60000);
  (void)link.Flush();
  // Starting below any real count makes the first count that is read take a progress step; for
  // example counts 5, 5, 3, 0 give three steps.
  int lastPending = -1;
  for (;;) {
    std::string line;
    if (!ReadStateLine(link, line)) return lost;
    const std::optional<unsigned> word = BaseStateWord(line);
    if (!word) return lost;
    // While the no-base bit is set, the state is polled every 250 ms for up to 10 s from the
    // start.
    if (*word & kNoBaseBit) {
      Step();
      if (Passed(deadline)) return {0, kNotDetected};
      link.Pause(250);
      continue;
    }
    // Full mode lists the units as soon as a base is seen; the other modes first wait, for up to
    // 60 s, until the pending count reaches 0 or is missing from the line.
    if (mode == CheckMode::Full) {
      MarkRouteRun(kMarkCheckBaseSeen);
      break;
    }
    const std::optional<int> pending = PendingCount(line);
    if (!pending) break;
    if (*pending != lastPending) Step();
    lastPending = *pending;
    if (*pending == 0) break;
    if (Passed(pendingDeadline)) return lost;
    link.Pause(250);
  }
  if (mode == CheckMode::WaitOnly) {
    MarkRouteRun(kMarkCheckPendingDone);
    return {-1, ""};
  }

  if (link.Send("show units", SendFlag::Echo) != LinkResult::Ok) return lost;
  // These defaults are what the scan leaves if no unit line qualifies; version 0 then ends the
  // method with the not-detected message after the cycle read.
  devicelink::NetworkCycle() = 0;
  baseVersion_ = 0;
  baseUnit_ = 1;
  for (int lines = 0;; ++lines) {
    std::string line;
    if (lines >= kLineLimit || link.ReadLine(line, kLineRoom, 3500) != LinkResult::Ok) return lost;
    if (line.find("Total=") != std::string::npos) break;
    const std::optional<BaseUnitLine> unit = ReadBaseUnitLine(line);
    // Unparsed lines and units in state 77 are skipped. A unit in state 129 is taken and ends the
    // scan; without one, the last line taken before "Total=" sets the unit and version.
    if (!unit || unit->state == 77) continue;
    baseUnit_ = unit->unit;
    baseVersion_ = unit->version;
    if (unit->state == 129) break;
  }
  MarkRouteRun(kMarkCheckUnitsListed);

  (void)link.Send("net 1", SendFlag::Echo);
  (void)link.Send("unit " + std::to_string(static_cast<unsigned>(baseUnit_)), SendFlag::Echo);
  (void)link.Send("host unsol = 1", SendFlag::Echo);
  (void)link.Send("cycle get", SendFlag::Echo);
  std::string cycleLine;
  if (ReadUntil(link, {"has cycle"}, 3500, &cycleLine) != 0) return lost;
  const std::optional<int> cycle = ReportedCycle(cycleLine);
  if (!cycle) return lost;
  devicelink::NetworkCycle() = devicelink::CycleFromReport(*cycle);
  MarkRouteRun(kMarkCheckCycleRead);

  (void)link.Send(target_.hostFirmwareNumber >= kUnsolTwoFirmware ? "host unsol = 2" : "host unsol = 0",
                  SendFlag::Echo);
  // Version 0 means no unit line was taken, so it reports a missing base rather than an old one.
  if (baseVersion_ < kMinimumHostBase) {
    if (baseVersion_ == 0) return {0, kNotDetected};
    return {0, "You need to upgrade Base to at least v2.57\nbefore you can program route table via host."};
  }
  MarkRouteRun(kMarkCheckDone);
  return {baseVersion_, ""};
}

// The host path sends without waiting for a reply and always counts as done. The direct path waits
// up to 1 s for one of two replies.
int BaseProgrammer::ClearBaseUnits() {
  MarkRouteRun(kMarkClearUnits);
  if (target_.hostV3) {
    if (!target_.commands) return kLost;
    target_.commands->SendText("clear units", "", 500);
    MarkRouteRun(kMarkClearUnitsDone);
    return 1;
  }
  LinkSession link;
  // A base busy with its table asks again; it gets a few tries, not for ever.
  for (int tries = 0; tries < 40; ++tries) {
    SendToBase(link, "clear units");
    // Index 0 is the success reply; index 1 is the busy reply and leads to another try 250 ms
    // later. A time-out ends the call as kLost, the same as a lost link or 40 busy replies.
    const int found = ReadUntil(link, {"next reboot", "try again"}, 1000);
    if (found == 0) {
      MarkRouteRun(kMarkClearUnitsDone);
      return 1;
    }
    if (found != 1) return kLost;
    link.Pause(250);
  }
  return kLost;
}

// The host path selects network 1 and the unit found by CheckBase, resets that unit, then waits 2
// s and flushes. The direct path must send "reset" twice, the first reply asking for it again, and
// then waits for two more reply texts in order. After that it silences unsolicited, debug and
// timestamp output, taking seven progress steps in all.
int BaseProgrammer::ResetBase() {
  MarkRouteRun(kMarkResetBase);
  LinkSession link;
  if (target_.hostV3) {
    (void)link.Flush();
    for (const std::string& text : {std::string("net 1"), "unit " + std::to_string(static_cast<unsigned>(baseUnit_)),
                                    std::string("reset unit")})
      if (link.Send(text, SendFlag::Echo) != LinkResult::Ok) return kLost;
    link.Pause(2000);
    (void)link.Flush();
    MarkRouteRun(kMarkResetBaseDone);
    return 1;
  }
  SendToBase(link, "reset");
  if (ReadUntil(link, {"'reset' again"}, 3000) != 0) return kLost;
  Step();
  SendToBase(link, "reset");
  if (ReadUntil(link, {"Ostrana"}, 3000) != 0) return kLost;
  Step();
  if (ReadUntil(link, {"Suicide"}, 5000) != 0) return kLost;
  Step();
  (void)link.Flush();
  Step();
  for (const char* quiet : {"unsol 0", "debug 0", "timestamp 0"}) {
    SendToBase(link, quiet);
    Step();
  }
  (void)link.Flush();
  MarkRouteRun(kMarkResetBaseDone);
  return 1;
}

// Direct links return 1 at once. Otherwise the state is polled every 250 ms, with a fresh
// LinkSession each pass, until neither the no-base bit nor the loading bit is set (1), or until
// the deadline passes or the link is lost (kLost).
int BaseProgrammer::WaitForBaseReady(bool alreadyLoaded) {
  if (!target_.hostV3) return 1;
  MarkRouteRun(kMarkWaitReady);
  uint32_t deadline = After(60000);
  if (!alreadyLoaded) {
    Status("Waiting for Base");
    Range(100);
  }
  // With alreadyLoaded set, the loading phase below never runs.
  bool loaded = alreadyLoaded;
  unsigned word = 0;
  for (;;) {
    {
      LinkSession link;
      std::string line;
      if (!ReadStateLine(link, line)) return kLost;
      // A "check" line without its word leaves the last one read (none yet:
      // not ready, so the deadline decides).
      if (const std::optional<unsigned> read = BaseStateWord(line)) word = *read;
      else if (word == 0) word = kNoBaseBit;
      if ((word & (kNoBaseBit | kLoadingBit)) == 0) {
        Step();
        MarkRouteRun(kMarkWaitReadyDone);
        return 1;
      }
      // The first report of loading switches the progress bar to a range sized from unitsAdded_.
      // It also turns unsolicited and comms output on, so that lines with the listed RX prefixes
      // can be counted as progress.
      if ((word & kLoadingBit) && !(word & kNoBaseBit) && !loaded) {
        loaded = true;
        MarkRouteRun(kMarkWaitReadyLoading);
        Status("Loading Route");
        Range(unitsAdded_ + 42);
        deadline = After(30000);
        for (const char* text : {"host unsol = 1", "host unsol = 1", "host comms = 1", "host comms = 1"})
          (void)link.Send(text, SendFlag::None);
        for (;;) {
          if (link.ReadLine(line, kLineRoom, 6000) != LinkResult::Ok) break;
          if (line.find("Loaded") != std::string::npos) break;
          // Each such line pushes the deadline 15 s ahead. Any other line read after the deadline
          // has passed ends the reading and leaves 30 s for the outer poll; a 6 s line time-out or
          // "Loaded" also ends it.
          if (line.find("RX 72.") != std::string::npos || line.find("RX 73.") != std::string::npos ||
              line.find("RX 25.") != std::string::npos || line.find("RX 10.") != std::string::npos) {
            deadline = After(15000);
            Step();
          } else if (Passed(deadline)) {
            deadline = After(30000);
            break;
          }
        }
        for (const char* text : {"host comms = 0", "host unsol = 0", "host comms = 0", "host unsol = 0"})
          (void)link.Send(text, SendFlag::None);
        MarkRouteRun(kMarkWaitReadyLoaded);
      }
      if (link.Lost()) return kLost;
    }
    if (Passed(deadline)) return kLost;
    Step();
    platform::GetClock().Sleep(250);
  }
}

// Returns 1 for the "added with ID" reply or any host send, kLost for a lost link, and -1 for a
// time-out.
int BaseProgrammer::SendAddUnit(const std::string& argument) {
  if (target_.hostV3) {
    if (!target_.commands) return kLost;
    target_.commands->SendText("add unit", argument, 200);
    return 1;
  }
  LinkSession link;
  SendToBase(link, "add unit " + argument);
  const int found = ReadUntil(link, {"added with ID"}, 1000);
  return found == 0 ? 1 : found == -2 ? kLost : -1;
}

// Returns -2 without sending for an id outside 0 to 255, or for 255 when duAllowed is false. The
// parent is recorded before sending, so a later refusal still leaves it in parents_.
int BaseProgrammer::SendRouteUnit(const std::string& argument, bool duAllowed) {
  const RouteArguments args = ReadRouteArguments(argument);
  // The id is checked before its parent is stored: the table ends at 256.
  if (args.radioId < 0 || args.radioId > 255 || (args.radioId == 255 && !duAllowed)) return -2;
  parents_[static_cast<std::size_t>(args.radioId)] = args.parent;
  if (target_.hostV3) {
    if (!target_.commands) return kLost;
    target_.commands->SendText("route unit", argument, 200);
    return 1;
  }
  LinkSession link;
  SendToBase(link, "route unit " + argument);
  std::string line;
  int found = ReadUntil(link, {"Space Reserved", "Unit Routed"}, 1000, &line);
  // A "Unit Routed" line without "Bucket" leads to a wait for a second line containing either
  // text, and the result comes from that wait; for example "Unit Routed" followed by a time-out
  // returns -1.
  if (found == 1 && line.find("Bucket") == std::string::npos)
    found = ReadUntil(link, {"Space Reserved", "Bucket"}, 1000);
  return found >= 0 ? 1 : found == -2 ? kLost : -1;
}

// Id 0 counts as done without sending anything, and ids below 0 or from 255 up give -2. A "not
// routed" reply gives -3, which ProgramRouteData reports as "Could not".
int BaseProgrammer::SendWakeup(const std::string& argument) {
  const int id = LeadingNumber(argument);
  if (id == 0) return 1;
  if (id < 0 || id >= 255) return -2;
  if (target_.hostV3) {
    if (!target_.commands) return kLost;
    target_.commands->SendText("wakeup", argument, 200);
    return 1;
  }
  LinkSession link;
  SendToBase(link, "wakeup " + argument);
  const int found = ReadUntil(link, {"not routed", "Wakeup Enabled"}, 1000);
  return found == 0 ? -3 : found == 1 ? 1 : found == -2 ? kLost : -1;
}

int BaseProgrammer::SendCycle(const std::string& argument) {
  if (target_.hostV3) {
    if (!target_.commands) return kLost;
    target_.commands->SendText("cycle", argument, 250);
    return 1;
  }
  LinkSession link;
  SendToBase(link, "cycle " + argument);
  const int found = ReadUntil(link, {"Cycle Length"}, 1000);
  return found == 0 ? 1 : found == -2 ? kLost : -1;
}

// Returns 1 at once on direct links. Otherwise it resets the host, waits 2 s (6 s from v3.22),
// reconnects, waits for the base and compares the unit list with what this run sent. It sends base
// poll 3 on every exit after the reset.
int BaseProgrammer::VerifyRouteTable() {
  if (!target_.hostV3) return 1;
  const auto basePoll3 = [] {
    LinkSession link;
    (void)link.Send("base poll 3", SendFlag::Echo);
  };
  MarkRouteRun(kMarkVerifyStart);
  Status("Resetting Host");
  Range(3);
  {
    LinkSession link;
    (void)link.Send("reset now", SendFlag::Echo);
  }
  MarkRouteRun(kMarkVerifyHostReset);
  const int seconds = devicelink::VersionAtLeast(target_.hostVersionText, "v3.22") ? 6 : 2;
  for (int s = 0; s < seconds; ++s) {
    platform::GetClock().Sleep(1000);
    Step();
  }
  if (target_.reconnect && !target_.reconnect()) {
    basePoll3();
    return kLost;
  }
  MarkRouteRun(kMarkVerifyReconnected);
  {
    LinkSession link;
    (void)link.Send("base poll 12", SendFlag::Echo);
  }
  Step();
  const int ready = WaitForBaseReady(false);
  if (ready < 1) {
    basePoll3();
    return ready;
  }
  MarkRouteRun(kMarkVerifyBaseReady);
  Status("Verifying Route");
  Range(unitsAdded_);
  int result = kLost;
  {
    LinkSession link;
    if (link.Send("show units", SendFlag::Echo) == LinkResult::Ok) {
      int rogue = 0, orphan = 0, match = 0, mismatch = 0;
      std::string line;
      for (int lines = 0; lines < kLineLimit * 2; ++lines) {
        // If a read fails or no "Total" line comes within 1024 lines, result stays kLost.
        if (link.ReadLine(line, kLineRoom, 3500) != LinkResult::Ok) break;
        if (line.find("Total") != std::string::npos) {
          // With unitsAdded_ at 3, three matching lines plus one rogue give 2, while a missing
          // unit leaves match at 2 and gives -1.
          result = (orphan || mismatch || match != unitsAdded_) ? -1 : rogue ? 2 : 1;
          MarkRouteRun(kMarkVerifyUnitsListed);
          break;
        }
        const std::optional<RoutedUnitLine> unit = ReadRoutedUnitLine(line);
        if (!unit) continue;
        // A rogue line is counted as rogue even if it also contains orphan. Only lines with
        // neither word are compared with parents_, and an id outside the slots counts as a
        // mismatch.
        if (line.find("rogue") != std::string::npos) ++rogue;
        else if (line.find("orphan") != std::string::npos) ++orphan;
        else if (unit->unit >= 0 && unit->unit < kRouteParentSlots &&
                 parents_[static_cast<std::size_t>(unit->unit)] == unit->parent)
          ++match;
        else ++mismatch;
        Step();
      }
    }
  }
  basePoll3();
  MarkRouteRun(kMarkVerifyDone);
  return result;
}

// On the direct path, the 21 extra steps are this method's fixed steps (four before the lines, two
// after and one on success) plus seven in each of the two ResetBase calls; each file line takes
// one more step.
ProgramOutcome BaseProgrammer::ProgramRouteData(const std::string& routeFilePath, int linesWritten) {
  std::ifstream file(routeFilePath, std::ios::binary);
  if (!file) {
    char text[300];
    // %.220s keeps the path from overflowing the 300-byte text.
    std::snprintf(text, sizeof text, "Error opening temporary file %.220s", routeFilePath.c_str());
    return {false, text, false};
  }
  const bool host = target_.hostV3;
  MarkRouteRun(kMarkDataStart);
  Status("Programming Route data");
  Range(linesWritten + (host ? 11 : 21));

  std::string failure;
  int verify = 0;
  // Returns false on a lost link, with failure empty, or on the first line the base refuses, with
  // failure set.
  const auto run = [&]() -> bool {
    if (host) {
      if (!target_.commands) return false;
    } else {
      LinkSession link;
      (void)link.WriteChar('\r');
      SendToBase(link, "unsol 0");
    }
    MarkRouteRun(kMarkDataLinkReady);
    Step();
    if (ClearBaseUnits() == kLost) return false;
    MarkRouteRun(kMarkDataCleared);
    Step();
    if (host) {
      LinkSession link;
      (void)link.Send("base poll 12", SendFlag::Echo);
    }
    if (ResetBase() == kLost) return false;
    MarkRouteRun(kMarkDataBaseReset);
    Step();
    if (WaitForBaseReady(true) < 1) return false;
    MarkRouteRun(kMarkDataBaseReady);
    Step();
    unitsAdded_ = 0;
    parents_.fill(-1);
    // Trace: baseVersion_ 1284 gives 1284 / 256 = 5 and 5 % 10 = 5 > 3, so id 255 is allowed; 836
    // gives 3 and is not.
    const bool duAllowed = (baseVersion_ / 256) % 10 > 3;
    int done = 0;
    char buffer[kLineRoom];
    // Lines are taken 200 characters at a time as the base takes them; the
    // rest of a longer line is a line of its own (and no known command).
    while (file.getline(buffer, sizeof buffer) || file.gcount() > 0) {
      // Filling all 200 characters before a newline sets failbit; clearing it lets the next read
      // go on with the same line. At the end of the file eofbit is left alone, so the loop ends.
      if (file.fail() && !file.eof()) file.clear();
      const std::string line = Trimmed(buffer);
      // On the direct path, this CR stays on every argument cut from the line and serves as the CR
      // that SendToBase looks for; the host path's commands object gets the line without one.
      const std::string sent = host ? line : line + "\r";
      // The argument is everything after the first place the key appears anywhere in the line, so
      // the keys are tried in the order below and the first one present wins.
      const auto argumentAfter = [&](const char* key) -> std::optional<std::string> {
        const std::size_t at = sent.find(key);
        if (at == std::string::npos) return std::nullopt;
        return sent.substr(at + std::char_traits<char>::length(key));
      };
      char text[300];
      if (const auto arg = argumentAfter("add unit ")) {
        const int r = SendAddUnit(*arg);
        if (r == kLost) return false;
        if (r < 0) std::snprintf(text, sizeof text, "\r\nFailed to %s\n", line.c_str()), failure = text;
        else ++unitsAdded_;
      } else if (const auto arg = argumentAfter("route unit ")) {
        // Id 255 without duAllowed is skipped but still counted as done on the console, so it
        // never stops the run.
        if (ReadRouteArguments(*arg).radioId == 255 && !duAllowed) {
          std::fprintf(stderr, "\r%d ", ++done);
        } else {
          const int r = SendRouteUnit(*arg, duAllowed);
          if (r == kLost) return false;
          if (r == -1) std::snprintf(text, sizeof text, "\r\nFailed to %s\n", line.c_str()), failure = text;
          else if (r < 0) std::snprintf(text, sizeof text, "\r\nCould not %s\n", line.c_str()), failure = text;
          else std::fprintf(stderr, "\r%d ", ++done);
        }
      } else if (const auto arg = argumentAfter("wakeup ")) {
        const int r = SendWakeup(*arg);
        if (r == kLost) return false;
        if (r == -1) std::snprintf(text, sizeof text, "\r\nFailed to %s\n", line.c_str()), failure = text;
        else if (r < 0) std::snprintf(text, sizeof text, "\r\nCould not %s\n", line.c_str()), failure = text;
        else std::fprintf(stderr, "\r%d ", ++done);
      } else if (const auto arg = argumentAfter("cycle ")) {
        const int r = SendCycle(*arg);
        if (r == kLost) return false;
        if (r < 0) std::snprintf(text, sizeof text, "\r\nProblem setting %s\n", line.c_str()), failure = text;
      } else {
        // Any other line, an empty one included, sets failure and stops the run.
        std::snprintf(text, sizeof text, "Unknown cmd %s", line.c_str());
        failure = text;
      }
      Step();
      if (!failure.empty()) return false;
    }
    MarkRouteRun(kMarkDataLinesSent);
    // Waits for the base's pending count to drain before the second reset.
    if (CheckBase(CheckMode::WaitOnly).value == kLost) return false;
    MarkRouteRun(kMarkDataPendingDone);
    Step();
    if (ResetBase() == kLost) return false;
    MarkRouteRun(kMarkDataResetAgain);
    Step();
    verify = VerifyRouteTable();
    if (verify != kLost) MarkRouteRun(kMarkDataVerified);
    return verify != kLost;
  };

  ProgramOutcome outcome;
  if (run()) {
    // A finished run whose verification gave -1 reports a badly programmed table.
    if (verify < 0) {
      outcome.text = "Failed to program Route Table properly!";
    } else {
      Step();
      if (host) {
        LinkSession link;
        (void)link.Send("base poll 2", SendFlag::Echo);
      }
      outcome.success = true;
      MarkRouteRun(kMarkDataSucceeded);
      // 2 from VerifyRouteTable means the base listed rogue units beyond the table that was sent.
      outcome.text = verify == 2 ? "Route data programmed successfully\n\nHOWEVER the Host capture needs to be "
                                   "updated\nbecause it has unrouted units!"
                                 : "Route data programmed successfully";
    }
  } else {
    // A lost link without a failure text is reported as lost comms. Every failed run also closes
    // the dialog and releases comms.
    outcome.text = failure.empty() ? "Lost comms with base" : failure;
    outcome.closeDialog = true;
    MarkRouteRun(kMarkDataFailed);
    if (host) {
      LinkSession link;
      (void)link.Send("base poll 3", SendFlag::Echo);
    }
    devicelink::CommsRelease(true);
  }
  // The problem table is updated on every outcome; the second entry gets 0 on success and 1
  // otherwise.
  devicelink::ProblemSet(1, 0, 0);
  devicelink::ProblemSet(1, 1, outcome.success ? 0 : 1);
  return outcome;
}

}  // namespace route
