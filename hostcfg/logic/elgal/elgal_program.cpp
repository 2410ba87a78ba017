// The exchanges of the Elgal configuration besides the cards themselves
// (elgal_program.h).
#include "hostcfg/logic/elgal/elgal_program.h"

#include "hostcfg/logic/reply_tokens.h"
#include "hostcfg/logic/text_format.h"

namespace hostcfg {

using devicelink::DeviceType;
using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;

namespace {

constexpr SendFlag kFlags5 = SendFlag::Echo | SendFlag::Playback;
constexpr uint32_t kElgalWriteTimeoutMs = 6000;
// The enable write and a Kestrum unit's Sentek switch-off each count as five steps of the progress
// box, however many lines the device prints.
constexpr int kStageSteps = 5;

// Only these two link types are sent "quiet", both before the multiplexer check and after the
// enable write.
bool Quietens(DeviceType linkType) { return linkType == DeviceType::HostV1 || linkType == DeviceType::TwoWireHost; }

// Reads up to a line whose first word is `word`; false on a time-out.
bool ReadUpTo(LinkSession& link, const char* word, std::string* found = nullptr) {
  std::string line;
  for (;;) {
    if (link.ReadLine(line, 128, kElgalLineTimeoutMs) != LinkResult::Ok) return false;
    // Lines that do not start with the word are dropped.
    if (FirstWordIs(line, word)) {
      if (found) *found = line;
      return true;
    }
  }
}

// A Kestrum unit restarts after "set elgal" or "set sentek": its lines up
// to "lcd_init", the first five stepping the box.
bool ReadRestartLines(LinkSession& link, ElgalProgress* progress, int& stepped) {
  std::string line;
  for (;;) {
    if (link.ReadLine(line, 128, kElgalLineTimeoutMs) != LinkResult::Ok) return false;
    // Only the first five lines step the box, so a long restart listing cannot push a stage past
    // kStageSteps.
    if (stepped < kStageSteps) {
      ++stepped;
      if (progress) progress->Step();
    }
    if (FirstWordIs(line, "lcd_init")) return true;
  }
}

// Adds the steps a stage did not use, so each stage ends at its full count. For example, after
// three restart lines, two more steps are added.
void StepTo(ElgalProgress* progress, int& stepped, int total) {
  for (; stepped < total; ++stepped)
    if (progress) progress->Step();
}

}  // namespace

std::optional<ElgalControllerState> ReadElgalControllerState(LinkSession& link, DeviceType linkType) {
  if (link.Send("show cfg", kFlags5) != LinkResult::Ok) return std::nullopt;
  const bool kestrum = linkType == DeviceType::Kestrum;
  // Lines before the key line are skipped. A Kestrum unit lists its applications on "apps =",
  // while a host shows its controller on "ctrl=".
  const char* key = kestrum ? "apps =" : "ctrl=";
  ElgalControllerState state;
  std::string line;
  for (;;) {
    if (link.ReadLine(line, 128, kElgalLineTimeoutMs) != LinkResult::Ok) return std::nullopt;
    if (line.find(key) == std::string::npos) continue;
    state.elgalInHost = line.find("elgal") != std::string::npos;
    // Sentek is only counted on a Kestrum unit.
    state.sentekInHost = kestrum && line.find("sentek") != std::string::npos;
    break;
  }
  // The key line may itself be the "ok". Otherwise the rest is read up to it, and a time-out there
  // fails the whole read.
  if (!FirstWordIs(line, "ok") && !ReadUpTo(link, "ok")) return std::nullopt;
  return state;
}

int CheckIvcMultiplexer(LinkSession& link, DeviceType linkType) {
  if (linkType != DeviceType::TwoWireHost) return -1;
  if (link.Send("ivc show", kFlags5) != LinkResult::Ok) return -1;
  std::string line;
  std::size_t at = std::string::npos;
  while (at == std::string::npos) {
    if (link.ReadLine(line, 128, kElgalLineTimeoutMs) != LinkResult::Ok) return -1;
    // The value is searched after the four characters of "mux=", so any later "on" in that line
    // gives 1.
    at = line.find("mux=");
  }
  const int on = line.find("on", at + 4) != std::string::npos ? 1 : 0;
  // The rest of the listing; its end decides nothing.
  if (!FirstWordIs(line, "ok")) (void)ReadUpTo(link, "ok");
  return on;
}

bool SendElgalUnlock(LinkSession& link, ElgalProgress* progress) {
  if (progress) progress->Start("Saving", "Unlocking Elgal configuration", 6);
  // Each command steps the box once, and the first failed send stops the rest.
  for (const char* command : {"w2s ctrl = ivc", "ivc mux = 0", "w2s ctrl = elgal"}) {
    if (link.Send(command, kFlags5) != LinkResult::Ok) return false;
    if (progress) progress->Step();
  }
  return true;
}

bool ElgalEnableMustBeWritten(const ElgalProgramState& state) {
  // The state is written when the device's state was never read, or when the wanted state differs
  // from it.
  return !state.readDone || state.enableElgal != state.elgalInHost;
}

int ElgalProgramSteps(const ElgalProgramState& state, const ElgalCardTable& cards, DeviceType linkType) {
  // Each slot adds its point count plus one. With the enable written, Sentek on a Kestrum unit and
  // eight cards with 4, 8 and six times 0 points, this gives 5 + 5 + 5 + 9 + 6 = 30.
  int steps = ElgalEnableMustBeWritten(state) ? kStageSteps : 0;
  if (state.enableElgal) {
    if (linkType == DeviceType::Kestrum && state.sentekInHost) steps += kStageSteps;
    for (const auto& card : cards) steps += (card ? card->PointCount() : 0) + 1;
  }
  return steps;
}

ElgalProgramResult ProgramElgalCards(DeviceType linkType, ElgalProgramState& state, const ElgalCardTable& cards,
                                     ElgalProgress* progress, const std::function<void()>& restart) {
  // Elgal is neither wanted nor on in the device, so nothing is sent and no box is started.
  if (!state.enableElgal && !state.elgalInHost) return ElgalProgramResult::NothingToDo;
  const bool kestrum = linkType == DeviceType::Kestrum;
  const bool writeEnable = ElgalEnableMustBeWritten(state);
  const int steps = ElgalProgramSteps(state, cards, linkType);
  bool unlocked = false;
  {
    // This session lives only within the block, so it is closed before restart runs.
    LinkSession link;
    if (Quietens(linkType)) {
      if (link.Send("quiet", SendFlag::Echo) != LinkResult::Ok) {
        // Said like every other failed step, not passed over in silence.
        if (progress) progress->Start("Saving", "Saving Elgal configuration", steps);
        return ElgalProgramResult::Failed;
      }
      (void)link.Flush();
    }
    // A failed check (-1) is handled like a multiplexer that is off, and programming goes on
    // without unlock or restart.
    if (CheckIvcMultiplexer(link, linkType) == 1) {
      if (!SendElgalUnlock(link, progress)) return ElgalProgramResult::Failed;
      unlocked = true;
    }
  }
  // The restart takes the port itself.
  if (unlocked && restart) restart();

  // This is a new session after any restart.
  LinkSession link;
  if (progress) progress->Start("Saving", "Saving Elgal configuration", steps);
  if (writeEnable) {
    std::string command;
    // Hosts are sent a controller command naming elgal or ps, and a Kestrum unit "set elgal 1" or
    // "set elgal 0". Any other link type is sent nothing yet still counts as written.
    if (linkType == DeviceType::HostV1) command = std::string("host ctrl = ") + (state.enableElgal ? "elgal" : "ps");
    else if (linkType == DeviceType::TwoWireHost) command = std::string("w2s ctrl = ") + (state.enableElgal ? "elgal" : "ps");
    else if (kestrum) command = FormatText("set elgal %d", state.enableElgal ? 1 : 0);
    int stepped = 0;
    if (!command.empty()) {
      if (link.Send(command, SendFlag::Echo) != LinkResult::Ok) return ElgalProgramResult::Failed;
      // Only a Kestrum unit restarts here, and its restart lines fill this stage's steps.
      if (kestrum && !ReadRestartLines(link, progress, stepped)) return ElgalProgramResult::Failed;
    }
    // The enable state is recorded as written before "quiet" is sent, so a failed "quiet" leaves
    // elgalInHost already updated.
    state.elgalInHost = state.enableElgal;
    if (Quietens(linkType)) {
      if (link.Send("quiet", SendFlag::Echo) != LinkResult::Ok) return ElgalProgramResult::Failed;
      (void)link.Flush();
    }
    StepTo(progress, stepped, kStageSteps);
  }
  // With Elgal turned off, the run ends after the enable stage and the cards are not sent.
  if (!state.enableElgal) return ElgalProgramResult::Done;

  if (kestrum) {
    int stepped = 0;
    // Sentek is switched off before the cards, which restarts the unit again. The flag is cleared,
    // so a later run skips this stage.
    if (state.sentekInHost) {
      if (link.Send("set sentek 0", SendFlag::Echo) != LinkResult::Ok) return ElgalProgramResult::Failed;
      if (!ReadRestartLines(link, progress, stepped)) return ElgalProgramResult::Failed;
      (void)link.Flush();
      state.sentekInHost = false;
      StepTo(progress, stepped, kStageSteps);
    }
  }
  for (int slot = 0; slot < kElgalSlots; ++slot) {
    ElgalCard* card = cards[static_cast<std::size_t>(slot)].get();
    if (!card) continue;
    // Each card command must answer ok before the card writes its points.
    const std::string command = kestrum ? FormatText("set %s %d", card->KindName(), slot)
                                        : FormatText("elgal card %d %s", slot, card->KindName());
    if (link.SendWaitOk(command) != LinkResult::Ok) return ElgalProgramResult::Failed;
    // A true return from WriteToHost ends programming as failed.
    if (card->WriteToHost(link, progress)) return ElgalProgramResult::Failed;
    // Only a slot written in full copies its edit mark. Slots from a failed one onward keep their
    // old host marks and still show as unprogrammed.
    state.hostSlotMarks[static_cast<std::size_t>(slot)] = state.editSlotMarks[static_cast<std::size_t>(slot)];
    if (progress) progress->Step();
  }
  if (kestrum) {
    // The unit must answer ok within kElgalWriteTimeoutMs, or the whole run counts as failed.
    if (link.Send("elgal write", SendFlag::Echo) != LinkResult::Ok || link.WaitOk(kElgalWriteTimeoutMs) != LinkResult::Ok)
      return ElgalProgramResult::Failed;
  }
  return ElgalProgramResult::Done;
}

}  // namespace hostcfg
