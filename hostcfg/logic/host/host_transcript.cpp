// Host transcripts (host_transcript.h).
#include "hostcfg/logic/host/host_transcript.h"

#include <cstdio>
#include <fstream>

#include "devicelink/link/link_session.h"
#include "devicelink/link/transcript.h"
#include "devicelink/unit/unit_version.h"
#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "sysdef/model/system_compiler.h"

namespace hostcfg {
namespace {

using devicelink::LinkSession;
using devicelink::SendFlag;

// Builds the transcript files that record a host's console answers. OpenTranscriptFile makes the
// folders, picks a stamped or fixed name, stores it in TranscriptPath and writes the time-zone
// head; one of two writers then fills the file and closes it. RecordHostTranscript drives real
// captures stage by stage, each stage in its own link session, and chooses the unit to record from
// the captured "show units" answer in between. WriteRadioUnitTranscript writes made-up answers
// instead. It merges in unit lines from the queue copy that OpenTranscriptFile opened into the
// function-static stream QueueCopy, the state both functions share.
constexpr int kFilePasses = 2;
constexpr std::size_t kQueueReadSize = 117;
// The made-up lists count from this number when the queue copy yields no unit line, and the unit
// written is one past the last number seen; with no queue it becomes 401.
constexpr unsigned kFirstMadeUpUnit = 400;
// A state equal to this ends the search in ChooseTranscriptUnit at once, whatever states were seen
// before it.
constexpr long kChosenState = 129;

// The queue copy the made-up writer reads, open from OpenTranscriptFile on.
std::ifstream& QueueCopy() {
  // A function-local static, so OpenTranscriptFile and WriteRadioUnitTranscript reach the same
  // stream; it stays open across calls until the writer closes it or the next fixed-name open
  // resets it.
  static std::ifstream copy;
  return copy;
}

// Formats one head line as name=value ended by CR LF, e.g. Line("GMTOff", -300) gives
// "GMTOff=-300\r\n".
std::string Line(const char* name, long long value) { return std::string(name) + "=" + std::to_string(value) + "\r\n"; }

// The number after the first " Unit " of a line; `otherwise` without one.
unsigned UnitNumberOf(const std::string& text, std::size_t from, unsigned otherwise) {
  // Searches for "Unit" starting at `from`; when the caller passes npos as `from`, find fails and
  // `otherwise` comes back unchanged.
  const std::size_t at = text.find("Unit", from);
  if (at == std::string::npos) return otherwise;
  // Skips the four letters of "Unit" and hands the rest of the text to LeadingNumber.
  return static_cast<unsigned>(LeadingNumber(text.substr(at + 4)));
}

}  // namespace

const char* const kExportFailedText =
    "Failed to successfully extract information for Export from host.\n\nPlease Disconnect, Connect and try again.";

// Set by every OpenTranscriptFile call that gets past creating the folders, before the export is
// opened; returned by reference so callers can read or replace it.
std::string& TranscriptPath() {
  static std::string path;
  return path;
}

std::string TranscriptNameProblem(const std::string& name) {
  if (name.empty()) return "Please enter a name for the system.";
  // Rejects either separator and any "..", so a name cannot point outside the transcripts' folder;
  // "a..b" is refused as well.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
    return "A system name cannot hold \"/\", \"\\\" or \"..\".";
  return {};
}

std::string StampedTranscriptName(const std::string& name, const std::tm& t, unsigned version) {
  char stamp[48];
  // tm_year % 100 gives the two-digit year and tm_mon + 1 turns the 0-based month into 1..12; the
  // stamp is a dot, six digits, an underscore, six digits, ".expv" and the version.
  std::snprintf(stamp, sizeof stamp, ".%02d%02d%02d_%02d%02d%02d.expv%u", t.tm_year % 100, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, version);
  return name + stamp;
}

std::string TranscriptTimeLines(const configdb::TimeZoneInfo& z) {
  // GMT is cut to 32 bits before printing, and the flags go out as an unsigned number.
  return Line("GMT", static_cast<uint32_t>(z.now)) + Line("GMTOff", z.standardOffset) +
         Line("DSTOff", z.daylightShift) + Line("Info", static_cast<unsigned long>(z.flags));
}

int OpenTranscriptFile(const std::string& programFolder, unsigned version, bool fixedName, const std::string& name,
                       bool mergeQueue, bool queuePending) {
  // The folders are made outer first; each failure shows its message before returning, -2 for the
  // systems folder and -3 for the transcripts folder.
  const std::string systems = programFolder + "/" + sysdef::kSystemsFolderName;
  if (!platform::CreateFolder(systems)) {
    platform::ShowMessageBox("Can't create directory for Tavix Systems", "Corvane", platform::kMbOk | platform::kMbIconWarning);
    return -2;
  }
  const std::string folder = systems + "/" + kTranscriptFolderName;
  if (!platform::CreateFolder(folder)) {
    platform::ShowMessageBox("Can't create directory for expv" + std::to_string(version) + " files", "Corvane",
                             platform::kMbOk | platform::kMbIconWarning);
    return -3;
  }
  std::string path;
  if (fixedName) {
    // A fixed name always gets ".expv3", whatever `version` is.
    path = folder + "/" + name + ".expv3";
    const std::string queue = folder + "/" + name + "Q.expv3";
    // The stream is closed and its error flags cleared on every fixed-name open, so a queue copy
    // left from an earlier call is not read into this file.
    QueueCopy().close();
    QueueCopy().clear();
    // The copy is made only when merging is wanted, a queue is pending and the copy succeeds; the
    // existing fixed file becomes the queue copy before ExportOpen opens that path. Otherwise
    // QueueCopy stays closed and the made-up writer skips the queue lines.
    if (mergeQueue && queuePending && platform::CopyFile(path, queue, false)) QueueCopy().open(queue, std::ios::binary);
  } else {
    path = folder + "/" + StampedTranscriptName(name, platform::LocalTimeNow(), version);
  }
  TranscriptPath() = path;
  // kFilePasses becomes the file's agreement count, which CaptureCommands puts back after any
  // command with its own count; the result of ExportOpen is discarded.
  static_cast<void>(devicelink::ExportOpen(path, version, kFilePasses));
  configdb::TimeZoneInfo zone;
  configdb::GetTimeZoneInfo(zone);
  // The time-zone lines come before any command answer in the file.
  devicelink::ExportWrite(TranscriptTimeLines(zone));
  return 0;
}

std::vector<TranscriptStage> TranscriptStagesBeforeUnit(unsigned version, const std::string& hostVersion) {
  const bool v3 = version == 3;
  TranscriptStage system{"Exporting System Information", v3 ? 11 : 10, {}, {}, {}};
  for (const char* c : {"show date", "show time", "show cfg", "show esn", "ivc show", "ivc max offset", "mbs show",
                        "mbs max offsets", "elgal card list", "show ps cards"})
    system.commands.push_back({c, "ok", 0, false});
  // Version 3 adds "show tvz" and, for hosts at or past the version checked, two commands with an
  // agreement count of 1.
  if (v3) {
    if (devicelink::VersionAtLeast(hostVersion, "v3.29")) {
      system.commands.push_back({"show structs", "ok", 1, false});
      system.commands.push_back({"show images", "ok", 1, false});
    }
    system.commands.push_back({"show tvz", "ok", 0, false});
  }
  // "show units" is the only command in these stages that copies its answer out, which lets the
  // caller choose the unit from it; version 3 follows it with "show hailers all".
  TranscriptStage units{"Exporting Unit Information", 9, {}, {}, {}};
  units.commands.push_back({"check route", "ok", 0, false});
  if (!v3) units.commands.push_back({"show capture", "ok", 0, false});
  for (const char* c : {"show map", "show cards"}) units.commands.push_back({c, "ok", 0, false});
  units.commands.push_back({"show units", "ok", 0, true});
  if (v3) units.commands.push_back({"show hailers all", "ok", 1, false});
  return {system, units};
}

TranscriptStage TranscriptMiscStage(const std::string& hostVersion) {
  // Its `after` list sends "global" and "host unsol=0" once the misc captures are done, undoing
  // the "host unsol=1" of the unit session.
  TranscriptStage misc{"Exporting Misc Settings", 7, {}, {}, {"global", "host unsol=0"}};
  // Each end pattern here is a piece of the answer's own text rather than "ok".
  misc.commands = {{"freq get", "has Freq", 0, false},
                   {"power get", "has power", 0, false},
                   {"rf timeouts get", "has RF t", 0, false},
                   {"delay do", "Delayed Do", 0, false},
                   {"host refresh get", "Refresh =", 0, false}};
  if (devicelink::VersionAtLeast(hostVersion, "v2.19"))
    misc.commands.push_back({"show period shifts", "Period Shifts =", 0, false});
  misc.commands.push_back({"poll", "Running=", 0, false});
  return misc;
}

unsigned ChooseTranscriptUnit(const std::string& text) {
  // Unit 1 is returned when no "Net   1" match is followed by a state.
  unsigned unit = 1;
  long best = -1;
  // Each "Net   1" match is scanned; the next "state=" after it, possibly further on in the text,
  // gives that entry's state.
  for (std::size_t at = text.find("Net   1"); at != std::string::npos; at = text.find("Net   1", at + 1)) {
    const std::size_t state = text.find("state=", at);
    // No "state=" after this match means no later match has one either, so the loop stops.
    if (state == std::string::npos) break;
    // The state is read from at most 12 characters after "state=".
    const long value = LeadingNumber(text.substr(state + 6, 12));
    // Only a strictly higher state replaces the choice, so ties keep the first: for states 3, 7, 7
    // the second entry wins. kChosenState wins at once and ends the scan.
    if (value > best || value == kChosenState) {
      // The unit number is sought in the first 40 characters of the match; without "Unit" there,
      // the previous choice is kept.
      unit = UnitNumberOf(text.substr(at, 40), 0, unit);
      if (value == kChosenState) break;
      best = value;
    }
  }
  return unit;
}

namespace {

// Captures a stage's commands in one session; the names of those that did
// not end cleanly go to `incomplete`.
void CaptureCommands(LinkSession& link, const std::vector<TranscriptCommand>& commands,
                     devicelink::RestartProgress& progress, std::vector<std::string>& incomplete,
                     std::string* copied) {
  // The file's agreement count is read once so that each command with its own count can restore it
  // afterwards.
  const int filePasses = devicelink::ExportAgreementPasses();
  for (const TranscriptCommand& c : commands) {
    if (c.passes > 0) devicelink::ExportSetAgreementPasses(c.passes);
    std::string out;
    const bool ended = devicelink::ExportCapture(link, &c.command, &c.endPattern, c.copyOut ? &out : nullptr);
    // A command whose end never came or whose passes disagreed is named as incomplete, and capture
    // goes on with the next command.
    if (!ended || devicelink::ExportLastCaptureDisagreed()) incomplete.push_back(c.command);
    // The copy overwrites `copied`, so the caller holds the answer of the last copyOut command.
    if (c.copyOut && copied) *copied = out;
    if (c.passes > 0) devicelink::ExportSetAgreementPasses(filePasses);
    // One progress step per command, whether or not it ended cleanly.
    progress.Step();
  }
}

void SendQuietly(LinkSession& link, const std::vector<std::string>& commands) {
  // Send results are discarded and nothing is captured.
  for (const std::string& c : commands) static_cast<void>(link.Send(c, SendFlag::None));
}

}  // namespace

RecordedTranscript RecordHostTranscript(unsigned version, const std::string& hostVersion,
                                        devicelink::RestartProgress& progress) {
  RecordedTranscript r;
  {
    // A first session sets up the host's console output before any capture and ends before the
    // stages start.
    LinkSession link;
    SendQuietly(link, {"host unsol=0", "host comms=0", "host dbg=0", "host pc=1", "host timestamp=0", "debug set 0",
                       "global"});
    static_cast<void>(link.Flush());
    static_cast<void>(link.EnterTerminal());
  }
  std::string units;
  // Each stage opens and ends its own session, so the port is released between stages.
  for (const TranscriptStage& stage : TranscriptStagesBeforeUnit(version, hostVersion)) {
    progress.Start("Exporting", stage.text, stage.steps);
    LinkSession link;
    // `units` receives the "show units" answer.
    CaptureCommands(link, stage.commands, progress, r.incomplete, &units);
  }
  // The unit list is parsed without the port, so another thread may use it.
  const unsigned unit = ChooseTranscriptUnit(units);
  progress.Step();
  {
    LinkSession link;
    SendQuietly(link, {"host unsol=1"});
    // These three captures get no progress Start of their own, so they count against the unit
    // stage's 9 steps: its five commands, the unit choice and these three.
    CaptureCommands(link,
                    {{"net 1", "ok", 0, false}, {"unit " + std::to_string(unit), "ok", 0, false},
                     {"cycle get", "has cycle", 0, false}},
                    progress, r.incomplete, nullptr);
  }
  const TranscriptStage misc = TranscriptMiscStage(hostVersion);
  progress.Start("Exporting", misc.text, misc.steps);
  {
    LinkSession link;
    CaptureCommands(link, misc.commands, progress, r.incomplete, nullptr);
    // The after list is sent in the same session, after the last capture.
    SendQuietly(link, misc.after);
  }
  // The file is closed whatever was incomplete; `closed` reports only the close.
  r.closed = devicelink::ExportClose();
  return r;
}

std::string IncompleteSectionsWarning(const std::vector<std::string>& incomplete) {
  // No warning text when every command ended cleanly.
  if (incomplete.empty()) return {};
  std::string text = "The host's answers to these commands are incomplete in the export:\n";
  // One indented line per command, in capture order, with duplicates kept.
  for (const std::string& c : incomplete) text += "\n  " + c;
  return text + "\n\nThe import may miss what they hold.";
}

int WriteRadioUnitTranscript(const std::string& programFolder, const std::string& name,
                             const RadioUnitForTranscript& unit, bool mergeQueue, bool queuePending) {
  // Always version 3 with the fixed name, so the file is <name>.expv3, and any prepared queue copy
  // holds that file's former content.
  const int opened = OpenTranscriptFile(programFolder, 3, true, name, mergeQueue, queuePending);
  if (opened != 0) return opened;
  std::array<std::string, 6> cards = unit.cards;
  // Each card text is cut to its first three characters; shorter ones stay whole.
  for (std::string& c : cards) c = c.substr(0, 3);
  unsigned last = kFirstMadeUpUnit;
  unsigned count = 0;
  const std::tm now = platform::LocalTimeNow();
  char text[256];
  // The date and time answers come from the local clock, not from a host.
  std::snprintf(text, sizeof text, "> show date\r\nDate=%04d-%02d-%02d\r\nok\r\n> show time\r\nTime=%02d:%02d:%02d\r\nok\r\n",
                now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
  devicelink::ExportWrite(text);
  devicelink::ExportWrite("> show cfg\r\n769 Tavix Radio Host v3.17 (Oct  6 2015 16:39:59)\r\nok\r\n> show cards\r\n");

  std::ifstream& queue = QueueCopy();
  std::string line;
  auto next = [&queue](std::string& l) {
    // Lines of at most 117 characters; a longer one is read in pieces.
    l.clear();
    char c = 0;
    while (l.size() < kQueueReadSize && queue.get(c)) {
      // A newline ends the line and is not kept; carriage returns are dropped wherever they
      // appear.
      if (c == '\n') return true;
      if (c != '\r') l += c;
    }
    // A blank line returns true through the newline branch; false comes only at the end of input
    // with nothing read.
    return !l.empty();
  };
  if (queue.is_open()) {
    // This pass copies the card lines: lines before the first card line are skipped, and the first
    // non-card line after one ends the pass.
    while (next(line)) {
      if (line.find(") Cards ") == std::string::npos) {
        if (count > 0) break;
        continue;
      }
      // The unit number is taken before the ESN check, so the connected unit's own line still
      // advances `last` even though it is not copied.
      last = UnitNumberOf(line, line.find(" Unit "), last);
      if (line.find(unit.esn) != std::string::npos) continue;
      devicelink::ExportWrite(line + "\r\n");
      ++count;
    }
  }
  // The unit is added one past the last unit number seen, and Total counts the copied lines plus
  // this one; copied units 3 and 5 give Unit 006 and Total=3.
  std::snprintf(text, sizeof text, "Net   2 Unit %03u (ESN=%s) Cards %s|%s|%s|%s|%s|%s\r\nTotal=%u\r\nok\r\n> show units\r\n",
                last + 1, unit.esn.c_str(), cards[0].c_str(), cards[1].c_str(), cards[2].c_str(), cards[3].c_str(),
                cards[4].c_str(), cards[5].c_str(), count + 1);
  devicelink::ExportWrite(text);
  // The second pass goes on from the line after the one that ended the first pass, and its
  // numbering restarts from kFirstMadeUpUnit.
  last = kFirstMadeUpUnit;
  count = 0;
  if (queue.is_open()) {
    while (next(line)) {
      // Only "= Radio" lines are kept, again leaving out the connected unit's ESN.
      if (line.find("= Radio") == std::string::npos || line.find(unit.esn) != std::string::npos) continue;
      last = UnitNumberOf(line, line.find(" Unit "), last);
      devicelink::ExportWrite(line + "\r\n");
      ++count;
    }
    // Once closed, the queue is read again only if OpenTranscriptFile prepares a new copy.
    queue.close();
  }
  // The type follows the 16-digit ESN and one separator of the "esn 0" answer.
  unsigned type = 0;
  const std::size_t esnAt = unit.esnZeroAnswer.find(unit.esn);
  // The bound check makes sure the character after the ESN and its one separator exists.
  if (esnAt != std::string::npos && esnAt + unit.esn.size() + 1 < unit.esnZeroAnswer.size())
    type = static_cast<unsigned char>(unit.esnZeroAnswer[esnAt + unit.esn.size() + 1]) & 3u;
  std::string firmware;
  // Nonzero variant bits put a digit 1..3 in front of the firmware text.
  if ((unit.variantBits & 3u) != 0) firmware = std::to_string(unit.variantBits & 3u);
  const std::size_t point = unit.firmware.find('.');
  // With a point, the text keeps two characters after it, so "3.17b" becomes "3.17"; without a
  // point it is kept whole.
  firmware += point == std::string::npos ? unit.firmware : unit.firmware.substr(0, point + 3);
  std::snprintf(text, sizeof text, "Net   2 Unit %03u= Radio Data Acqn (%s:%02X) FW=%s\r\nTotal=%u\r\nok\r\n", last + 1,
                unit.esn.c_str(), 0x80 + 5 * type, firmware.c_str(), count + 1);
  devicelink::ExportWrite(text);
  // 1 when the close succeeds, otherwise 0.
  return devicelink::ExportClose() ? 1 : 0;
}

}  // namespace hostcfg
