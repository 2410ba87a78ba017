// The "irrigate" commands with which the sequence editor reads, writes,
// deletes and aborts a host's irrigation sequences, each inside the caller's
// link session (irrigation_exchange.h).
#include "hostcfg/logic/irrigation/irrigation_exchange.h"

#include "devicelink/debug/debug_log.h"
#include "hostcfg/logic/reply_tokens.h"
#include "hostcfg/logic/irrigation/sequence_reply.h"

namespace hostcfg {
namespace {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;

// Runs the irrigation commands inside a link session the caller already holds, sending each with
// echo. Single-answer commands go through Exchange, which sends and then waits for the first
// non-blank line. The list and show readers read until "ok" or a complete reply, capped at
// kMaxReplyLines. WriteCommands turns a sequence block into the ordered command list that
// WriteSequence sends, stopping at the first failed exchange.
constexpr int kLineSize = 256;
// Blank lines a reply may hold before its line (the end of the echo is one).
constexpr int kBlankLinesAllowed = 8;
// A reply longer than this is no reply of a host that holds 16 sequences
// of 16 valves: the exchange fails instead of reading for ever.
constexpr int kMaxReplyLines = 256;

bool Send(LinkSession& link, const std::string& command) { return link.Send(command, SendFlag::Echo) == LinkResult::Ok; }

bool ReadLine(LinkSession& link, std::string& line) {
  // Each line is bounded to kLineSize and waits at most kIrrigateLineTimeoutMs.
  return link.ReadLine(line, kLineSize, kIrrigateLineTimeoutMs) == LinkResult::Ok;
}

// The next line that holds anything.
bool ReadReplyLine(LinkSession& link, std::string& line) {
  // At most kBlankLinesAllowed + 1 lines are read; after that, true is returned with the last line
  // read.
  for (int blank = 0; blank <= kBlankLinesAllowed; ++blank) {
    if (!ReadLine(link, line)) return false;
    if (line.find_first_not_of(" \t\r\n") != std::string::npos) return true;
  }
  return true;
}

// A command and the one line that answers it.
bool Exchange(LinkSession& link, const std::string& command) {
  std::string reply;
  // Only the arrival of a line is checked, not its content.
  return Send(link, command) && ReadReplyLine(link, reply);
}

bool FirstWordIsOk(const std::string& line) {
  // Keyword 0 is the index of "ok" in the list given to SplitReply.
  const std::vector<ReplyToken> t = SplitReply(line, {"ok"});
  return !t.empty() && t[0].keyword == 0;
}

std::string TwoNumbers(const char* prefix, int a, int b, char separator) {
  return prefix + std::to_string(a) + separator + std::to_string(b);
}

}  // namespace

std::optional<uint16_t> ListSequences(LinkSession& link) {
  // Hosts flagged quiet-on-connect get "quiet" first.
  if (link.State().quietOnConnect && !Send(link, "quiet")) return std::nullopt;
  if (!Send(link, "irrigate seq list")) return std::nullopt;
  std::string line;
  if (!ReadLine(link, line)) return std::nullopt;  // the end of the echoed command
  uint16_t mask = 0;
  for (int lines = 0; lines < kMaxReplyLines; ++lines) {
    if (!ReadLine(link, line)) return std::nullopt;
    if (FirstWordIsOk(line)) return mask;
    const std::vector<ReplyToken> t = SplitReply(line);
    // A line starting with a number below 16 sets that bit: lines "0 ..." and "3 ..." give mask
    // 0x0009, and other lines are ignored.
    if (!t.empty() && t[0].number && t[0].value < 16) mask = static_cast<uint16_t>(mask | (1u << t[0].value));
  }
  // 256 lines without "ok" fail the list rather than return a partial mask.
  return std::nullopt;
}

bool ReadSequence(LinkSession& link, int number, SequenceBlock& block, std::vector<IrrigationValve>& valves,
                  ReadNotes* notes) {
  if (!Send(link, "irrigate seq show " + std::to_string(number))) return false;
  SequenceReplyReader reader(number, valves);
  std::string line;
  // The reader decides when the reply is complete, and the cap counts the lines read.
  for (int lines = 0; !reader.Complete(); ++lines) {
    if (lines >= kMaxReplyLines || !ReadLine(link, line)) return false;
    reader.Take(line);
  }
  // Every note is logged whether or not the caller asked for notes.
  for (const std::string& note : reader.Notes()) devicelink::LogText("\r\n((irrigate: " + note + "))\r\n");
  if (notes) {
    notes->ignored.insert(notes->ignored.end(), reader.Notes().begin(), reader.Notes().end());
    notes->disagreements.insert(notes->disagreements.end(), reader.Disagreements().begin(),
                                reader.Disagreements().end());
  }
  block = reader.Block();
  // Number and modified are set after the copy, overriding whatever the reader's block held.
  block.number = static_cast<uint8_t>(number);
  block.modified = 0;
  return true;
}

std::vector<std::string> WriteCommands(const SequenceBlock& b, const std::vector<IrrigationValve>& valves) {
  std::vector<std::string> c;
  // "irrigate reset" opens the list and "seq write" closes it, with the settings in between.
  c.push_back("irrigate reset");
  c.push_back(TwoNumbers("irrigate startdate ", b.startDay, b.startMonth, '/'));
  c.push_back(TwoNumbers("irrigate enddate ", b.endDay, b.endMonth, '/'));
  if (b.dayMethod == kSelectedWeekdays) {
    static const char* const kDays[7] = {" mon", " tue", " wed", " thu", " fri", " sat", " sun"};
    std::string days = "irrigate seldays";
    // Set days are listed Monday first, so flags for Monday and Friday give "irrigate seldays mon
    // fri".
    for (std::size_t d = 0; d < 7; ++d)
      if (b.weekdays[d]) days += kDays[d];
    c.push_back(days);
  } else {
    c.push_back("irrigate interval " + std::to_string(b.interval));
  }
  if (b.timeMethod == kCyclicMethod) {
    // A cyclic time gives one line without padding, e.g. "irrigate schedrep 6:0,1:30,4".
    c.push_back(TwoNumbers("irrigate schedrep ", b.cycleStart.hour, b.cycleStart.minute, ':') + "," +
                TwoNumbers("", b.period.hour, b.period.minute, ':') + "," + std::to_string(b.repeats));
  } else {
    // Otherwise one schedat line is written per set start time.
    for (std::size_t k = 0; k < kStartTimes; ++k)
      if (b.startSet[k]) c.push_back(TwoNumbers("irrigate schedat ", b.startTimes[k].hour, b.startTimes[k].minute, ':'));
  }
  for (int32_t slot : b.slots) {
    // Slots outside the valve list are skipped without notice.
    if (slot < 0 || static_cast<std::size_t>(slot) >= valves.size()) continue;
    c.push_back("irrigate valve " + valves[static_cast<std::size_t>(slot)].CommandForm());
  }
  c.push_back("irrigate seq write " + std::to_string(b.number));
  return c;
}

bool WriteSequence(LinkSession& link, const SequenceBlock& block, const std::vector<IrrigationValve>& valves) {
  for (const std::string& command : WriteCommands(block, valves))
    if (!Exchange(link, command)) return false;
  return true;
}

bool DeleteSequence(LinkSession& link, int number) {
  return Exchange(link, "irrigate seq del " + std::to_string(number));
}

bool AbortSequence(LinkSession& link) { return Exchange(link, "irrigate seq abort"); }

}  // namespace hostcfg
