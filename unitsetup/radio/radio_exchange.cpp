/*
 * Runs the radio setup's command-and-reply exchanges over the caller's LinkSession: the factory
 * probe, the full read of the settings, and the two programming passes. ReadTo skips reply lines
 * until one holds a label, the radio_replies readers take the number from that line, and Take and
 * TRY turn a missing number or a failed link result into an early return. PlanProgramming and
 * ProgramRadioSettings both take their change flags from ChangesOf. ProgramRadioSettings writes a
 * setting into `current` only after the radio's reply was accepted, so after a failure `current`
 * holds what was confirmed so far.
 */
#include "unitsetup/radio/radio_exchange.h"

#include <optional>

#include "platform/clock.h"
#include "unitsetup/radio/radio_replies.h"

namespace radio {

using devicelink::LinkResult;
using devicelink::LinkSession;

namespace {

// Largest line length passed to every ReadLine here.
constexpr int kLineSize = 260;
// The first generation answers "config now" at once or not yet.
constexpr uint32_t kConfigLineMs = 1000;

// Lines until one holds `label`.
LinkResult ReadTo(LinkSession& link, const std::string& label, std::string& line) {
  // There is no limit on the number of lines; the loop ends only on a line holding the label, or
  // on a read that fails or times out after kLineTimeoutMs.
  for (;;) {
    const LinkResult r = link.ReadLine(line, kLineSize, kLineTimeoutMs);
    if (r != LinkResult::Ok) return r;
    if (line.find(label) != std::string::npos) return LinkResult::Ok;
  }
}

// A reply whose number is not where it should be ends the read as a lost
// line, never as a 0 taken for a setting.
template <typename T>
LinkResult Take(const std::optional<T>& value, int& into) {
  // A missing number becomes Lost, so the caller's TRY ends the whole read instead of storing a
  // default.
  if (!value) return LinkResult::Lost;
  into = static_cast<int>(*value);
  return LinkResult::Ok;
}

// Evaluates the expression once and returns any non-Ok result from the enclosing function; the
// do-while(0) wrapper makes it one statement, so it works under an unbraced if.
#define TRY(expr)                                  \
  do {                                             \
    const LinkResult r_ = (expr);                  \
    if (r_ != LinkResult::Ok) return r_;           \
  } while (0)

// The progress box steps once the command is sent, before its reply is read; the number is read
// `offset` characters after the start of the label.
LinkResult ReadNumber(LinkSession& link, const std::string& command, const std::string& label, std::size_t offset,
                      int& into, const SetupProgress& progress) {
  TRY(link.Send(command));
  progress.Step();
  std::string line;
  TRY(ReadTo(link, label, line));
  return Take(NumberAt(line, label, offset), into);
}

// Same as ReadNumber, but the reply is read as a voltage in tenths, so "11.5" is stored as 115.
LinkResult ReadVolts(LinkSession& link, const std::string& command, const std::string& label, std::size_t offset,
                     int& into, const SetupProgress& progress) {
  TRY(link.Send(command));
  progress.Step();
  std::string line;
  TRY(ReadTo(link, label, line));
  return Take(ReadTenths(line, label, offset), into);
}

}  // namespace

// The result of "radio down" is ignored. Each reply line is checked for "!Unknown" before the
// echoed "Command: batt", and lines holding neither are skipped until one of them arrives or a
// read fails. An unknown "batt" means factory firmware, except on Dcp kinds.
LinkResult ProbeFactoryMode(LinkSession& link, const RadioKind& kind, bool& factoryMode) {
  (void)link.Send("radio down");
  TRY(link.Send("batt"));
  std::string line;
  for (;;) {
    TRY(link.ReadLine(line, kLineSize, kLineTimeoutMs));
    if (line.find("!Unknown") != std::string::npos) {
      factoryMode = !kind.Dcp();
      return LinkResult::Ok;
    }
    if (line.find("Command: batt") != std::string::npos) {
      factoryMode = false;
      return LinkResult::Ok;
    }
  }
}

// The factory count of 5 follows LoadRadioSettings: one step for the range, two for frequency and
// power, one for the network id, and one for the skipped battery read, after which the read
// returns.
int LoadSteps(const RadioKind& kind, bool factoryMode) {
  if (factoryMode) return 5;
  if (kind.V1()) return 10;
  return kind.versionWord < 565 ? 12 : 15;
}

LinkResult LoadRadioSettings(LinkSession& link, const RadioKind& kind, RadioSettings& s,
                             const SetupProgress& progress) {
  // The results of the carriage return and "debug 0" are not checked.
  progress.Start("Loading", "Loading radio info", LoadSteps(kind, s.factoryMode));
  (void)link.WriteChar('\r');
  (void)link.Send("debug 0");

  // The range: a radio without frequency commands gets the whole band.
  static const std::string kWholeBand = "range (400025000 - 499975000";
  // The reply loop waits for a line holding "range ("; "!Unknown" or "orrupt for " replies are
  // replaced with kWholeBand, so ReadRange then parses 400025000 to 499975000.
  TRY(link.Send("set freq 500000000"));
  s.freqSettable = true;
  std::string line;
  for (;;) {
    TRY(link.ReadLine(line, kLineSize, kLineTimeoutMs));
    if (line.find("!Unknown") != std::string::npos) {
      s.freqSettable = false;
      line = kWholeBand;
    } else if (line.find("orrupt for ") != std::string::npos) {
      s.factoryMode = true;
      line = kWholeBand;
    }
    if (line.find("range (") != std::string::npos) break;
  }
  // A range line that does not parse ends the read as Lost.
  const auto range = ReadRange(line);
  if (!range) return LinkResult::Lost;
  s.rangeMin = range->min;
  s.rangeMax = range->max;
  progress.Step();

  // Frequency and power.
  int value = 0;
  // V1 radios report frequency and power in the reply to a single "show freq". Other kinds use two
  // queries whose send results are not checked; a lost send then shows up as a failed ReadTo.
  if (kind.V1()) {
    TRY(link.Send("show freq"));
    progress.Step();
    TRY(ReadTo(link, "Freq=", line));
    const auto f = NumberAt(line, "Freq=", 5);
    // The frequency must fit in uint32_t, or the read ends as Lost.
    if (!f || *f < 0 || *f > 0xFFFFFFFFLL) return LinkResult::Lost;
    s.frequency = static_cast<uint32_t>(*f);
    progress.Step();
    TRY(ReadTo(link, "dBm:", line));
    TRY(Take(NumberAt(line, "dBm:", 5), s.powerDbm));
  } else {
    (void)link.Send("get freq");
    progress.Step();
    TRY(ReadTo(link, "Frequency:", line));
    const auto f = NumberAt(line, "Frequency:", 10);
    if (!f || *f < 0 || *f > 0xFFFFFFFFLL) return LinkResult::Lost;
    s.frequency = static_cast<uint32_t>(*f);
    progress.Step();
    (void)link.Send("get dbm limit");
    TRY(ReadTo(link, "dBm Limit:", line));
    TRY(Take(NumberAt(line, "dBm Limit:", 10), s.powerDbm));
  }
  // "Max:" is looked for in the line that held the power. Without it, maxDbm equals powerDbm.
  const auto max = NumberAfter(line, "Max:");
  s.maxDbm = max ? static_cast<int>(*max) : s.powerDbm;

  // Network.
  TRY(link.Send("netid"));
  progress.Step();
  // The first line holding either label form decides the network id.
  for (;;) {
    TRY(link.ReadLine(line, kLineSize, kLineTimeoutMs));
    if (line.find("Network ID:") != std::string::npos) {
      TRY(Take(NumberAt(line, "Network ID:", 11), s.netId));
      break;
    }
    if (line.find("net:") != std::string::npos) {
      TRY(Take(NumberAt(line, "net:", 4), s.netId));
      break;
    }
  }

  const RadioFeatures f = FeaturesOf(kind, s.factoryMode);
  const BatteryLimits limits = BatteryLimitTable(kind.versionWord, kind.base);
  if (s.factoryMode) {
    progress.Step();
  } else if (f.battsWord) {
    TRY(link.Send("batts"));
    progress.Step();
    TRY(ReadTo(link, "Batts ", line));
    const auto t = ReadBattsWord(line);
    if (!t) return LinkResult::Lost;
    s.batt = *t;
  } else if (f.thresholds) {
    TRY(ReadVolts(link, "batt good", "good =", 6, s.batt.good, progress));
    TRY(ReadVolts(link, "batt warn", "warn =", 7, s.batt.warn, progress));
    TRY(ReadVolts(link, "batt low", "low =", 6, s.batt.low, progress));
    TRY(ReadVolts(link, "batt fail", "fail =", 7, s.batt.fail, progress));
  }
  // Runs in factory mode too, where no threshold was read from the radio.
  if (s.batt.fail > limits.failMax) s.batt.fail = limits.failMax;
  // Factory firmware is read no further than the battery step.
  if (s.factoryMode) return LinkResult::Ok;

  if (f.safLevel) {
    TRY(ReadNumber(link, "saflvl", "saflvl:", 7, value, progress));
    // Only bit 0 of the reply is kept.
    s.safLevel = value & 1;
  }
  if (kind.base) {
    if (f.commissioning) {
      TRY(link.Send("showcom"));
      progress.Step();
      TRY(ReadTo(link, "mission", line));
      // Commissioning is 1 unless "off" appears at or after "mission" in the same line. ReadTo has
      // already made sure "mission" is present.
      s.commissioning = line.find("off", line.find("mission")) == std::string::npos ? 1 : 0;
    }
    return LinkResult::Ok;
  }
  // An unbraced if around TRY is only valid because of the macro's do-while form.
  if (f.ocTest) TRY(ReadNumber(link, "oc test", "oc test =", 9, s.ocTestMask, progress));
  // Dcp radios stop after the oc test; fire level, inputs and time-outs are read only from the
  // remaining remote kinds.
  if (kind.Dcp()) return LinkResult::Ok;
  TRY(ReadVolts(link, "fire level", "level =", 8, s.fireLevel, progress));
  TRY(ReadNumber(link, "di asap", "di asap =", 9, s.diAsapMask, progress));
  TRY(link.Send("rf timeouts"));
  progress.Step();
  TRY(ReadTo(link, "RF Timeouts ", line));
  const auto rf = ReadRfTimeouts(line);
  if (!rf) return LinkResult::Lost;
  // The reported seconds are snapped to indexes into the editor's time tables, not stored as
  // seconds.
  s.outOnIndex = SnapOutputOnIndex(rf->outputOnSeconds);
  s.idleIndex = SnapWhenIdleIndex(rf->whenIdleSeconds);
  if (kind.versionWord < 565) return LinkResult::Ok;
  // The label omits the first letter, so it matches a reply with either a capital or a small r
  // there; an offset of 12 is the label's length.
  TRY(ReadNumber(link, "rep after", "eport after ", 12, s.repAfter, progress));
  TRY(ReadNumber(link, "rep under", "under % =", 10, s.repUnder, progress));
  TRY(ReadNumber(link, "rep over", "over % =", 9, s.repOver, progress));
  TRY(ReadNumber(link, "di over", "di over =", 9, s.diOver, progress));
  return LinkResult::Ok;
}

// Each pass moves a threshold only once its wanted value already lies between its current
// neighbours, and `now` is updated at once, so a later check in the same pass sees the move.
// Example: current 130/120/110/100, wanted 100/90/80/70. Pass one moves fail (70 < 110) and then
// low (80 lies between 70 and 120). Pass two moves warn (90 lies between 80 and 130). Pass three
// moves good (90 < 100). Thresholds still not placed after eight passes are left out of the
// result.
std::vector<Threshold> ThresholdOrder(const Thresholds& current, const Thresholds& wanted) {
  std::vector<Threshold> order;
  Thresholds now = current;
  bool done[4] = {false, false, false, false};
  // Each pass handles what the radio's ordering allows now; a wanted set
  // that is not strictly ordered could never finish, so the passes are
  // bounded.
  for (int pass = 0; pass < 8 && !(done[0] && done[1] && done[2] && done[3]); ++pass) {
    if (!done[0] && now.warn < wanted.good) {
      done[0] = true, now.good = wanted.good, order.push_back(Threshold::Good);
    }
    if (!done[3] && wanted.fail < now.low) {
      done[3] = true, now.fail = wanted.fail, order.push_back(Threshold::Fail);
    }
    if (!done[1] && wanted.warn > now.low && wanted.warn < now.good) {
      done[1] = true, now.warn = wanted.warn, order.push_back(Threshold::Warn);
    }
    if (!done[2] && wanted.low > now.fail && wanted.low < now.warn) {
      done[2] = true, now.low = wanted.low, order.push_back(Threshold::Low);
    }
  }
  return order;
}

namespace {

// Battery thresholds count as changed only when the kind has them; any field difference in the set
// counts.
bool ThresholdsChange(const RadioFeatures& f, const RadioSettings& a, const RadioSettings& b) {
  return f.thresholds && !(a.batt == b.batt);
}

// Steps and changes of the second pass.
struct Changes {
  bool netId, frequency, power, fire, repAfter, repOver, repUnder, diOver, oc, asap, rf;
};
Changes ChangesOf(const RadioKind& kind, const RadioFeatures& f, const RadioSettings& r, const RadioSettings& w) {
  Changes c{};
  c.netId = w.netId != r.netId;
  // Frequency and power count only if the reported settings say the radio accepts frequency
  // commands. Frequency compares the edited value with the reported one.
  c.frequency = r.freqSettable && w.editFrequency != r.frequency;
  c.power = r.freqSettable && w.powerDbm != r.powerDbm;
  // The oc test, di asap and rf time-out changes count only on remote kinds that are not V1.
  const bool remoteNotV1 = !kind.base && !kind.V1();
  c.fire = f.fireAndTimeouts && w.fireLevel != r.fireLevel;
  c.repAfter = f.reportRates && w.repAfter != r.repAfter;
  c.repOver = f.reportRates && w.repOver != r.repOver;
  c.repUnder = f.reportRates && w.repUnder != r.repUnder;
  c.diOver = f.reportRates && w.diOver != r.diOver;
  c.oc = f.ocTest && remoteNotV1 && w.ocTestMask != r.ocTestMask;
  c.asap = f.diAsap && remoteNotV1 && w.diAsapMask != r.diAsapMask;
  c.rf = f.fireAndTimeouts && remoteNotV1 && (w.outOnIndex != r.outOnIndex || w.idleIndex != r.idleIndex);
  return c;
}

}  // namespace

ProgramPlan PlanProgramming(const RadioKind& kind, const RadioFeatures& f, const RadioSettings& r,
                            const RadioSettings& w) {
  ProgramPlan p;
  const Changes c = ChangesOf(kind, f, r, w);
  // Adds the steps of a changed item and marks the plan as having work.
  auto count = [&p](bool changed, int steps = 1) {
    if (changed) p.steps += steps, p.any = true;
  };
  count(c.netId);
  // On V1 radios, a change to frequency, power or both is sent as one block of five commands.
  if (kind.V1())
    count(c.frequency || c.power, 5);
  else
    count(c.power), count(c.frequency);
  // A battsWord radio takes all four thresholds in one command; the others need one command per
  // threshold.
  if (ThresholdsChange(f, r, w)) count(true, f.battsWord ? 1 : 4);
  for (bool b : {c.fire, c.repAfter, c.repOver, c.repUnder, c.diOver, c.oc, c.asap, c.rf}) count(b);
  // A network id, frequency or power change is what makes non-V1 radios reset after programming.
  p.disruptive = c.netId || c.frequency || c.power;
  return p;
}

namespace {

// A command whose confirmation may be "system busy": sent again, a few
// times, then the unit counts as gone.
LinkResult SendConfirmed(LinkSession& link, const std::string& command, const std::string& wait, std::string* copy) {
  // Only a Refused wait causes the command to be sent again. Any other failure, or success, is
  // returned at once, and ten refusals end as Lost.
  for (int tries = 0; tries < kBusyTries; ++tries) {
    TRY(link.Send(command));
    const LinkResult r = link.WaitFor(wait, copy, kConfirmTimeoutMs);
    if (r != LinkResult::Refused) return r;
  }
  return LinkResult::Lost;
}

// The number right after `wait` in the confirming line must equal the value sent. For example,
// "set dbm limit 30" needs "30" after "limit set to", or the step ends as Lost.
LinkResult SendChecked(LinkSession& link, const std::string& command, const std::string& wait, long long expected) {
  std::string copy;
  TRY(SendConfirmed(link, command, wait, &copy));
  const auto n = NumberAfter(copy, wait);
  return n && *n == expected ? LinkResult::Ok : LinkResult::Lost;
}

// V1 radios take the raw tenths, others volts with one decimal: 115 becomes "115" or "11.5".
std::string Volts(bool v1, int tenths) { return v1 ? std::to_string(tenths) : VoltsText(tenths); }

}  // namespace

ProgramOutcome ProgramRadioSettings(LinkSession& link, const RadioKind& kind, const RadioFeatures& f,
                                    RadioSettings& cur, const RadioSettings& w, const SetupProgress& progress) {
  ProgramOutcome out;
  // The flags come from `cur` before any update, so later updates to `cur` do not change which
  // items are sent.
  const Changes c = ChangesOf(kind, f, cur, w);
  const bool v1 = kind.V1();
  const std::string ok = v1 ? "ok" : ">";
  // Returns with the failing result while keeping the updates already made to `cur`.
  auto fail = [&out](LinkResult r) {
    out.result = r;
    return out;
  };
// The progress box steps only after a step has succeeded.
#define STEP(expr)                                  \
  do {                                              \
    const LinkResult r_ = (expr);                   \
    if (r_ != LinkResult::Ok) return fail(r_);      \
    progress.Step();                                \
  } while (0)

  // With nothing to change, the function returns Ok without "config now" or a reset.
  const ProgramPlan plan = PlanProgramming(kind, f, cur, w);
  if (!plan.any) return out;
  if (c.netId) {
    STEP(SendConfirmed(link, "netid " + std::to_string(w.netId), ok, nullptr));
    cur.netId = w.netId;
  }
  // The five V1 commands are sent without reading their replies; those replies are flushed before
  // "config now".
  if (v1 && (c.frequency || c.power)) {
    const std::string f9 = std::to_string(w.editFrequency);
    for (const std::string& cmd : {"setdbm " + std::to_string(w.powerDbm), "setfreq " + f9, std::string("show freq"),
                                   "freq=" + f9, "dbm =" + std::to_string(w.powerDbm)})
      STEP(link.Send(cmd));
    cur.powerDbm = w.powerDbm;
    cur.frequency = w.editFrequency;
  } else {
    if (c.power) {
      STEP(SendChecked(link, "set dbm limit " + std::to_string(w.powerDbm), "limit set to", w.powerDbm));
      cur.powerDbm = w.powerDbm;
    }
    if (c.frequency) {
      STEP(SendChecked(link, "set freq " + std::to_string(w.editFrequency), "requency set to", w.editFrequency));
      cur.frequency = w.editFrequency;
    }
  }
  if (ThresholdsChange(f, cur, w)) {
    if (f.battsWord) {
      // One byte per threshold, good in the top byte: 130/120/110/100 gives 2188930660, the layout
      // ReadBattsWord reads back.
      const unsigned long word = static_cast<unsigned long>(w.batt.good) * 16777216ul +
                                 static_cast<unsigned long>(w.batt.warn) * 65536ul +
                                 static_cast<unsigned long>(w.batt.low) * 256ul + static_cast<unsigned long>(w.batt.fail);
      STEP(SendConfirmed(link, "batts " + std::to_string(word), "batts ", nullptr));
      cur.batt = w.batt;
    } else {
      // `now` refers to the field inside `cur`, so each confirmed command updates `cur` at once. A
      // threshold already at its wanted value is skipped without a progress step.
      for (Threshold t : ThresholdOrder(cur.batt, w.batt)) {
        static const char* const kNames[] = {"good", "warn", "low", "fail"};
        const int i = static_cast<int>(t);
        int& now = i == 0 ? cur.batt.good : i == 1 ? cur.batt.warn : i == 2 ? cur.batt.low : cur.batt.fail;
        const int want = i == 0 ? w.batt.good : i == 1 ? w.batt.warn : i == 2 ? w.batt.low : w.batt.fail;
        if (now == want) continue;
        const std::string name = kNames[i];
        STEP(SendConfirmed(link, "batt " + name + " " + Volts(v1, want), v1 ? "ok" : "batt " + name + " =",
                           nullptr));
        now = want;
      }
      // A threshold ThresholdOrder could not place leaves `cur` unequal, so programming stops as
      // Refused before the remaining settings are sent.
      if (!(cur.batt == w.batt)) return fail(LinkResult::Refused);
    }
  }
  if (c.fire) {
    STEP(SendConfirmed(link, "fire level " + Volts(v1, w.fireLevel), ok, nullptr));
    cur.fireLevel = w.fireLevel;
  }
  // The report-after command carries four times the edited value. Every rate command is confirmed
  // by ">" on all kinds.
  const std::pair<bool, std::pair<std::string, int>> rates[] = {
      {c.repAfter, {"rep after ", w.repAfter * 4}},
      {c.repOver, {"rep over ", w.repOver}},
      {c.repUnder, {"rep under ", w.repUnder}},
      {c.diOver, {"di over ", w.diOver}},
  };
  for (const auto& [changed, command] : rates)
    if (changed) STEP(SendConfirmed(link, command.first + std::to_string(command.second), ">", nullptr));
  cur.repAfter = w.repAfter, cur.repOver = w.repOver, cur.repUnder = w.repUnder, cur.diOver = w.diOver;
  if (c.oc) {
    STEP(SendChecked(link, "oc test " + std::to_string(w.ocTestMask), "oc test =", w.ocTestMask));
    cur.ocTestMask = w.ocTestMask;
  }
  if (c.asap) {
    // The di asap reply is checked by reading back the mask after its label, not through
    // SendConfirmed, so a busy reply is not retried.
    const LinkResult sent = link.Send("di asap " + std::to_string(w.diAsapMask));
    if (sent != LinkResult::Ok) return fail(sent);
    std::string line;
    const LinkResult read = ReadTo(link, "di asap =", line);
    if (read != LinkResult::Ok) return fail(read);
    const auto n = NumberAt(line, "di asap =", 9);
    if (!n || *n != w.diAsapMask) return fail(LinkResult::Lost);
    progress.Step();
    cur.diAsapMask = w.diAsapMask;
  }
  // The indexes select seconds from the same tables the read snapped to. A time-out on the
  // confirmation still counts as success.
  if (c.rf) {
    const std::string cmd = "rf timeouts " + std::to_string(OutputOnTimes()[w.outOnIndex]) + " " +
                            std::to_string(WhenIdleTimes()[w.idleIndex]);
    const LinkResult r = SendConfirmed(link, cmd, "rf timeouts (", nullptr);
    // The radio may take the new time-outs without saying so.
    if (r != LinkResult::Ok && r != LinkResult::TimedOut) return fail(r);
    progress.Step();
    cur.outOnIndex = w.outOnIndex, cur.idleIndex = w.idleIndex;
  }

  // The radio takes the settings.
  if (v1) {
    // What the row's own commands answered is not read; it would stand
    // between "config now" and its "Done".
    (void)link.Flush();
    // "config now" is sent again after each pause longer than kConfigLineMs between reply lines,
    // until a line holds "Done", the link is lost, or 10000 ticks have passed since the start.
    const uint32_t start = platform::GetClock().TickCount();
    bool done = false;
    while (!done && platform::TicksSince(start) <= 10000) {
      if (link.Send("config now") != LinkResult::Ok) return fail(LinkResult::Lost);
      std::string line;
      while (!done && link.ReadLine(line, kLineSize, kConfigLineMs) == LinkResult::Ok)
        done = line.find("Done") != std::string::npos;
      if (link.Lost()) return fail(LinkResult::Lost);
    }
  } else if (plan.disruptive) {
    // The reset is sent twice; if either send fails, the result is Lost. Otherwise the caller must
    // connect to the radio again.
    if (link.Send("reset") != LinkResult::Ok || link.Send("reset") != LinkResult::Ok) return fail(LinkResult::Lost);
    out.reconnect = true;
  }
  return out;
#undef STEP
}

}  // namespace radio
