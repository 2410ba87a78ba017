// The commands of the DCP monitor's menus. Commands are composed as
// strings of any length: the ring keeps strings, so neither a UI command of
// 40 characters nor its prefixes are ever cut.
#include "monitor/dcp/dcp_unit_commands.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "devicelink/shared/command_ring.h"
#include "monitor/dcp/dcp_unit_commands_target.h"
#include "monitor/dcp/dcp_engine_hold.h"
#include "monitor/engine/common/named_event.h"
#include "platform/message_box.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_frames.h"

namespace monitor {

namespace {

// Firmware words of a data-collection unit: up to this one an output is
// switched through its parameter in the image; from it the unit takes
// "reg erase" as a text task.
constexpr int kParamSwitchFirmware = 786;
// From this firmware the open-circuit dialog names the unit's outputs.
constexpr int kNamedOutputsFirmware = 796;
// A dump shows at most this much of an image.
constexpr std::size_t kDumpLimit = 512;
// Set into a unit's battery word by refetch, together with refreshNow, so the unit's facts are
// read again.
constexpr uint16_t kRefetchMark = 0x800;
// A set bit in outputCheck means the open-circuit mask is not known. The open-circuit command then
// only asks for the mask, and a changed mask is reset to this value.
constexpr uint16_t kOcUnknown = 0x8000;
// The captured card type of a card whose outputs the open-circuit test
// cannot switch off.
constexpr uint32_t kOcFixedCard = 826;

const char* const kNoBitText = "Can't find bit in DCP unit";
const char* const kInvalidImageText = "Invalid image";
const char* const kNoDigOutputsText = "Unit has no Dig Outputs";
const char* const kNoArecsText = "Unit has no Arecs";

// Decimal text for the numbers in composed commands.
std::string U(unsigned v) { return std::to_string(v); }
// Volts and tenths of a threshold kept in tenths.
std::string Tenths(int v) { return U(static_cast<unsigned>(v) / 10) + "." + U(static_cast<unsigned>(v) % 10); }

// Maps io kinds 0..3 to the selector word; any other kind gives null, and then no selector is
// sent.
const char* IoSelector(int ioKind) {
  static const char* const words[] = {"di", "do", "ai", "ao"};
  return ioKind >= 0 && ioKind < 4 ? words[ioKind] : nullptr;
}

// Refuses every byte below space and DEL, tab included.
bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Trims spaces and tabs at both ends; an all-blank text becomes "".
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Marks an image byte changed in the record's change map, which follows the
// value image and its mask, one bit per image byte.
void MarkChanged(sysdef::UnitRecord& record, const uint8_t* byte) {
  // The change map begins after the value image and its mask, at 2 * size. E.g. size 100 and
  // offset 19 give map byte 202, bit 3.
  const std::size_t size = record.valueImageSize;
  if (!byte || record.valueImage.empty() || byte < record.valueImage.data()) return;
  const std::size_t offset = static_cast<std::size_t>(byte - record.valueImage.data());
  const std::size_t at = 2 * size + offset / 8;
  // An offset past the image or the mask length, or a map byte past the vector's end, marks
  // nothing.
  if (offset >= size || offset / 8 >= record.valueMaskLength || at >= record.valueImage.size()) return;
  record.valueImage[at] = static_cast<uint8_t>(record.valueImage[at] | 1u << (offset % 8));
}

// Bytes [data, data + length) when they lie inside the record's value image.
bool InsideImage(const sysdef::UnitRecord& record, const uint8_t* data, std::size_t length) {
  // Takes the smaller of the declared size and the storage, so a declared size larger than the
  // vector cannot let a range through.
  const std::size_t size = std::min<std::size_t>(record.valueImageSize, record.valueImage.size());
  if (!data || size == 0 || data < record.valueImage.data()) return false;
  const std::size_t offset = static_cast<std::size_t>(data - record.valueImage.data());
  // Compares length with size minus offset, so offset + length cannot overflow. E.g. with size 64
  // and offset 60, length 4 passes and length 5 fails.
  return offset <= size && length <= size - offset;
}

}  // namespace

// Sixteen bytes to a line, each line opened by a newline and a three-digit hex offset. E.g. 20
// bytes give "\n000:" with 16 values, then "\n010:" with 4. Length 0 gives "".
std::string DcpHexDump(const uint8_t* data, std::size_t length) {
  std::string text;
  char cell[16];
  for (std::size_t i = 0; i < length; ++i) {
    if (i % 16 == 0) {
      std::snprintf(cell, sizeof cell, "\n%03X:", static_cast<unsigned>(i));
      text += cell;
    }
    std::snprintf(cell, sizeof cell, " %02X", static_cast<unsigned>(data[i]));
    text += cell;
  }
  return text;
}

// Stage 1 picks the main text command or finishes early. Stage 2 handles each command's own work
// under a hold. Stage 3 queues the prefixes, the main command and the further commands. Returns
// false for an unknown id, a missing engine or target, or a cancelled dialog.
bool DcpUnitCommands::Run(int id, const DcpCommandContext& context, const DcpCommandState& state) {
  if (id < kDcpFirstCommand || id > kDcpLastCommand) return false;

  // ---- stage 1: the main command, or an early end ----
  std::optional<std::string> main;
  // Only the poll and On/Off commands put a di/do/ai/ao selector before the main command.
  bool ioSelectorAllowed = false;
  switch (id) {
    case kDcpCmdUnitPoll:
    case kDcpCmdVoltageRssiTemp:
    // These two ids share "rssi req" with the unit poll.
    case 34020:
    case 34021:
      main = "rssi req";
      break;
    case kDcpCmdDiPoll:
    case kDcpCmdDoPoll:
      main = "get";
      ioSelectorAllowed = true;
      break;
    case kDcpCmdOn:
    case kDcpCmdOff:
      main = id == kDcpCmdOn ? "set 1" : "set 0";
      ioSelectorAllowed = true;
      break;
    case kDcpCmdResetUnit:
      main = "reset unit";
      break;
    case kDcpCmdPollData:
      main = "ldm poll";
      break;
    case kDcpCmdSaveSnapshot: {
      {
        // The hold only checks that an engine exists and that the monitor is not stopping. It ends
        // before the host is called, so the host never runs while this hold is taken.
        DcpEngineHold hold(params_);
        if (!hold) return false;
      }
      host_.SaveSnapshot();
      return true;
    }
    // These set no main command here; stage 2 decides what each one sends.
    case kDcpCmdHurry:
    case kDcpCmdBeacon:
    case kDcpCmdAllowedUnits:
    case kDcpCmdImage:
    case kDcpCmdUpdateStructure:
    case kDcpCmdRead:
    case kDcpCmdUiCommand:
    case kDcpCmdViewData:
    case kDcpCmdBattery:
    case kDcpCmdRefetchBattery:
    case kDcpCmdOpenCircuit:
    case kDcpCmdRefetchOpenCircuit:
    case kDcpCmdArecInfo:
    case kDcpCmdFirmwareDate:
      break;
    default:
      return false;
  }

  // Kept in a unique_ptr so that it can be given up and taken again around boxes and dialogs.
  auto hold = std::make_unique<DcpEngineHold>(params_);
  if (!*hold) return false;
  // Kept so that, after the hold is taken again, a replaced engine can be told apart from this
  // one.
  DcpMonitorEngine* const engine = hold->Engine();
  std::optional<DcpTarget> target = ResolveTarget(context);
  // A context that resolves to nothing, or to a record without a node, sends nothing.
  if (!target || !target->record->node) return false;
  // A dialog the host runs lets the worker go on, and may let it stop: the
  // hold is given up around it and the context found again after it.
  auto runDialog = [&](auto&& dialog) -> int {
    const ItemRecord* before = target->record;
    hold.reset();
    const bool ok = dialog();
    hold = std::make_unique<DcpEngineHold>(params_);
    // -1 means the engine changed or the target moved while the dialog was up; 0 means the dialog
    // returned false; 1 means it returned true.
    if (hold->Engine() != engine) return -1;
    target = ResolveTarget(context);
    if (!target || target->record != before) return -1;
    return ok ? 1 : 0;
  };

  bool refresh = false;
  // Gives up the hold before asking the host to refresh, so the refresh never runs under the hold.
  auto finish = [&](bool did) {
    hold.reset();
    if (refresh) host_.RefreshViews();
    return did;
  };

  sysdef::NetNode* const net = target->net;
  sysdef::UnitNode* const unit = target->unit;
  sysdef::CardNode* const card = target->card;
  sysdef::TreeIoEntry* const io = target->io;

  // "O&n" / "O&ff" on the Dig Outs tab show the state asked for at once.
  if ((id == kDcpCmdOn || id == kDcpCmdOff) && state.tabKind == kDcpTabDigOuts && io) {
    std::lock_guard<std::mutex> model(engine->modelLock);
    IoStatus& status = engine->IoStatusOf(*io);
    uint16_t word = status.outputWord;
    // When either 0xC0 bit is set, the word is masked with 0xFB3C and takes 0x402 or 0x001;
    // otherwise only bit 0x02 changes. E.g. On turns 0x0041 into 0x0402 and 0x0001 into 0x0003.
    if (word & 0xC0)
      word = static_cast<uint16_t>((word & 0xFB3C) | (id == kDcpCmdOn ? 0x402 : 0x001));
    else
      word = static_cast<uint16_t>(id == kDcpCmdOn ? word | 0x02 : word & ~0x02);
    status.outputWord = word;
    // The view shows the asked-for state before the unit answers.
    refresh = true;
  }

  // The prefixes, from the context's kind upwards.
  bool netPrefix = net != nullptr;
  // These say which of the net, unit and io selector commands go before the main command; the UI
  // command clears all three.
  bool unitPrefix = unit != nullptr;
  bool ioPrefix = io != nullptr;
  sysdef::SystemCompiler* const model = params_.model;
  DcpUnitFacts facts;
  // The facts are copied under the model lock. An unknown unit keeps the default facts, so it is
  // not a data collector.
  if (unit) {
    std::lock_guard<std::mutex> lock(engine->modelLock);
    if (const DcpUnitFacts* known = engine->FindFacts(*unit)) facts = *known;
  }
  // Found by ESN in the model; null when there is no model or no unit.
  sysdef::UnitRecord* const record = unit && model ? model->FindUnitByEsn(unit->esn) : nullptr;
  const bool dataCollector = (facts.platform & kPlatformDcp) != 0;
  const int firmware = facts.firmware;
  std::vector<std::string> further;
  // Lets stage 3 go on with no main command: the prefixes are still queued and the worker is
  // hurried.
  bool sendNothingMark = false;

  // The re-fetch mark: the battery sweep reads the unit again, now.
  auto refetch = [&](DcpUnitFacts& f) {
    f.battery = static_cast<uint16_t>(f.battery | kRefetchMark);
    engine->refreshNow = 1;
  };
  // Checks the range (1..kDumpLimit bytes, inside the image) and formats it under the lock, then
  // drops the hold before the box. It returns true even when the box says the image is invalid.
  auto dump = [&](const uint8_t* data, std::size_t length) {
    bool valid = false;
    std::string text;
    {
      std::lock_guard<std::mutex> lock(engine->modelLock);
      valid = record && length >= 1 && length <= kDumpLimit && InsideImage(*record, data, length);
      if (valid) text = DcpHexDump(data, length);
    }
    hold.reset();
    if (valid)
      host_.ShowMessage(text, platform::kMbOk | platform::kMbIconInformation);
    else
      host_.ShowMessage(kInvalidImageText, platform::kMbOk);
    return true;
  };

  // ---- stage 2 ----
  switch (id) {
    case kDcpCmdOn:
    case kDcpCmdOff: {
      // An On/Off for any other unit, or without an io or card, skips the image write; stage 3's
      // text commands still go.
      if (!dataCollector || !io || !card) break;
      const uint32_t value = id == kDcpCmdOn ? 1 : 0;
      const bool outputsTab = state.tabKind == kDcpTabDigOuts || state.tabKind == kDcpTabDirectIo;
      // On the outputs tabs, firmware above kParamSwitchFirmware gets only the text commands.
      if (outputsTab && firmware > kParamSwitchFirmware) break;
      bool written = false;
      {
        std::lock_guard<std::mutex> lock(engine->modelLock);
        uint8_t* byte = nullptr;
        // The outputs tabs write parameter 1 and the scripts tab parameter 3; any other tab writes
        // nothing and gets the warning box.
        if (record && model && outputsTab)
          byte = model->SetParamValue(record, card->number, io->number, 1, value);
        else if (record && model && state.tabKind == kDcpTabScripts)
          byte = model->SetParamValue(record, card->number, io->number, 3, value);
        if (byte) {
          written = true;
          MarkChanged(*record, byte);
          if (state.tabKind == kDcpTabDigOuts) {
            // On Dig Outs, bit 0x20 of parameter 2 is also set and marked changed, and it goes out
            // in the same frame.
            if (uint8_t* flags = model->LocateParam(record, card->number, io->number, 2)) {
              *flags = static_cast<uint8_t>(*flags | 0x20);
              MarkChanged(*record, flags);
            }
          }
          // The whole values frame is built from the record and queued while the lock is still
          // held.
          auto frame = std::make_unique<DcpFrame>();
          frame->bytes = sysdef::BuildUnitValuesFrame(*record, unit->id);
          (void)engine->QueueFrame(std::move(frame));
        }
      }
      if (!written) {
        // The text commands still go; the box must not hold the worker.
        const ItemRecord* before = target->record;
        hold.reset();
        host_.ShowMessage(kNoBitText, platform::kMbOk | platform::kMbIconWarning);
        hold = std::make_unique<DcpEngineHold>(params_);
        target = ResolveTarget(context);
        // If the engine changed or the target moved while the box was up, the command ends without
        // sending anything.
        if (hold->Engine() != engine || !target || target->record != before) return finish(true);
      }
      break;
    }

    case kDcpCmdImage:
      if (!record) return finish(false);
      // The whole value image is dumped; an image larger than kDumpLimit gets the "Invalid image"
      // box.
      return finish(dump(record->valueImage.data(), record->valueImageSize));

    case kDcpCmdViewData: {
      if (state.tabKind != kDcpTabSerial || !record || !model || !io || !card) return finish(false);
      const uint8_t* data = nullptr;
      std::size_t length = 0;
      {
        std::lock_guard<std::mutex> lock(engine->modelLock);
        // Serial tab only. The length is a little-endian 16-bit word (parameter 6 for io kind 8,
        // parameter 2 otherwise), e.g. bytes 0x10 0x01 give 272. dump checks the data pointer
        // again under the lock.
        const uint8_t* size = model->LocateParam(record, card->number, io->number, io->kind == 8 ? 6 : 2);
        if (size && InsideImage(*record, size, 2)) length = static_cast<std::size_t>(size[0] | size[1] << 8);
        data = model->LocateParam(record, card->number, io->number, 0);
      }
      return finish(dump(data, length));
    }

    case kDcpCmdUpdateStructure: {
      if (!model || !record || !net || !unit) break;
      // Firmware from kParamSwitchFirmware on takes "reg erase" as a text task; older firmware
      // gets the seven-byte packet task.
      if (firmware >= kParamSwitchFirmware) {
        (void)engine->QueueTextTask(net->id, unit->id, DcpTargetCode, "reg erase", "", true, 0);
      } else {
        const uint8_t task[7] = {net->id, unit->id, 2, DcpTargetCode, 1, 0xBC, 21};
        (void)engine->QueueTask(kTaskPacketType, task, sizeof task, 0);
      }
      NamedEvent::Open(kHurryUpEventDcp)->Signal();
      break;
    }

    case kDcpCmdRead:
      // The io number is sent 1-based, so io 0 of card 3 gives "3.1".
      if (!net || !unit || !card || !io) break;
      (void)engine->QueueTextTask(net->id, unit->id, DcpTargetCode, "ai get",
                                  U(card->number) + "." + U(static_cast<unsigned>(io->number) + 1), true, 0);
      NamedEvent::Open(kHurryUpEventDcp)->Signal();
      break;

    case kDcpCmdUiCommand: {
      // On a network item both texts are asked for in turn; a cancel, or a context that is gone,
      // ends the command.
      if (target->kind == kItemNetwork) {
        std::string command = uiCommand;
        std::string parameter = uiParameter;
        const int first = runDialog([&] { return host_.EnterText("Enter Info for UI cmd", "Enter UI Cmd", command); });
        if (first <= 0) return finish(false);
        const int second =
            runDialog([&] { return host_.EnterText("Enter Info for UI cmd", "Enter UI Params", parameter); });
        if (second <= 0) return finish(false);
        // A line end inside would send a second command of the person's
        // making; such a text is not taken.
        if (HasControlCharacter(command) || HasControlCharacter(parameter)) return finish(false);
        // Both texts are stored trimmed, so a later use on a unit item sends them.
        uiCommand = Trim(command);
        uiParameter = Trim(parameter);
        // Unless the parameter is "now", the command is only stored and nothing is sent.
        if (uiParameter != "now") return finish(true);
        main = uiCommand;
        netPrefix = unitPrefix = ioPrefix = false;
      } else {
        // A unit item uses the stored command; without one, nothing is sent.
        if (uiCommand.empty() || HasControlCharacter(uiCommand) || HasControlCharacter(uiParameter))
          return finish(false);
        // Other parameters go to the unit as a remote text task. "host" and "now" send the command
        // bare, with no prefixes.
        if (uiParameter != "host" && uiParameter != "now") {
          if (net && unit) (void)engine->QueueTextTask(net->id, unit->id, kRemoteTargetCode, uiCommand, uiParameter, true, 0);
          NamedEvent::Open(kHurryUpEventDcp)->Signal();
        } else {
          main = uiCommand;
          netPrefix = unitPrefix = ioPrefix = false;
        }
      }
      break;
    }

    case kDcpCmdBattery:
    case kDcpCmdOpenCircuit: {
      // Only live units on a network id above 1 are handled.
      if (!unit || !net || !(unit->flags & sysdef::kNodeLive) || net->id <= 1) break;
      const bool battery = id == kDcpCmdBattery;
      DcpRadioSetupRequest request;
      // The firmware word is split by 2560, e.g. 2646 gives variant 1 and versionWord 86.
      request.versionWord = firmware % 2560;
      request.deviceType = dataCollector ? 7 : 2;
      request.role = net->id == 1 ? 1 : 2;
      request.variant = firmware / 2560;
      request.thresholds.fail = facts.batteryLevels[0];
      request.thresholds.low = facts.batteryLevels[1];
      request.thresholds.warn = facts.batteryLevels[2];
      request.thresholds.good = facts.batteryLevels[3];
      request.ocMask = facts.outputCheck;
      // If the values are not known, no dialog is shown: the unit's flags ask for them and a
      // re-fetch starts.
      const bool known = battery ? request.thresholds.fail != 0 && request.thresholds.good != 0
                                 : !(facts.outputCheck & kOcUnknown);
      if (!known) {
        std::lock_guard<std::mutex> lock(engine->modelLock);
        DcpUnitFacts& f = engine->Facts(*unit);
        f.battery = static_cast<uint16_t>(f.battery | (battery ? 0x11 : 0x100));
        refetch(f);
        refresh = true;
        break;
      }
      if (battery) {
        const radio::Thresholds before = request.thresholds;
        const int shown = runDialog([&] { return host_.EditThresholds(request); });
        if (shown <= 0) return finish(false);
        const radio::Thresholds& after = request.thresholds;
        // Only the changed thresholds are sent, each in volts and tenths (e.g. 125 gives "batt
        // fail = 12.5"), followed by "global".
        if (after.fail != before.fail) further.push_back("batt fail = " + Tenths(after.fail));
        if (after.low != before.low) further.push_back("batt low = " + Tenths(after.low));
        if (after.warn != before.warn) further.push_back("batt warn = " + Tenths(after.warn));
        if (after.good != before.good) further.push_back("batt good = " + Tenths(after.good));
        if (further.empty()) break;
        further.push_back("global");
        std::lock_guard<std::mutex> lock(engine->modelLock);
        DcpUnitFacts& f = engine->Facts(*unit);
        // The known levels are cleared and the battery word adjusted, so the new levels are read
        // back from the unit.
        f.batteryLevels = {};
        f.battery = static_cast<uint16_t>((f.battery & ~0x66) | 0x11);
        refetch(f);
        break;
      }
      // From kNamedOutputsFirmware on, a data collector's dialog gets the output names and the
      // hidden and disabled masks.
      if (dataCollector && firmware >= kNamedOutputsFirmware) {
        std::string names;
        request.masks.hiddenDout = 0xFFFFFFFFu;
        request.masks.disabledDout = 0;
        for (int c = 0; c < unit->CardCount(); ++c) {
          const sysdef::CardNode& slot = *unit->CardAt(c);
          if (slot.number < 2) continue;
          // The masks hold two bits a slot; a slot past them has no bits.
          const int shift = 2 * slot.number - 4;
          const uint32_t bits = shift < 31 ? 3u << shift : 0u;
          for (int i = 0; i < slot.IoCount(); ++i) {
            const sysdef::TreeIoEntry& entry = slot.Io(i);
            // Only captured entries of kind 1 are named and unhidden.
            if (entry.kind != 1 || !(entry.flags & sysdef::kNodeCaptured)) continue;
            names += "Dout " + U(slot.number) + "." + U(static_cast<unsigned>(entry.number) + 1) + "|";
            request.masks.hiddenDout &= ~bits;
            // Outputs on the fixed card type are shown but disabled.
            if (slot.codeAsCreated == kOcFixedCard) request.masks.disabledDout |= bits;
          }
        }
        // With no such outputs the box is shown, no dialog follows, and nothing is sent.
        if (names.empty()) {
          hold.reset();
          host_.ShowMessage(kNoDigOutputsText, platform::kMbOk);
          return finish(true);
        }
        // The extra bar ends the list, so every bar becomes a NUL: "Dout 2.1|" becomes "Dout
        // 2.1\0\0".
        names += "|";
        for (char& c : names)
          if (c == '|') c = '\0';
        request.doutNames = names;
      }
      const uint32_t before = request.ocMask;
      const int shown = runDialog([&] { return host_.EditOpenCircuit(request); });
      if (shown <= 0) return finish(false);
      // A changed mask goes out as "octest = N" and "global". The known mask is reset to unknown
      // so that it is read again.
      if (request.ocMask == before) break;
      further.push_back("octest = " + U(request.ocMask));
      further.push_back("global");
      std::lock_guard<std::mutex> lock(engine->modelLock);
      DcpUnitFacts& f = engine->Facts(*unit);
      f.outputCheck = kOcUnknown;
      f.battery = static_cast<uint16_t>((f.battery & ~0x600) | 0x100);
      refetch(f);
      break;
    }

    case kDcpCmdRefetchBattery:
    case kDcpCmdRefetchOpenCircuit: {
      if (!unit) break;
      std::lock_guard<std::mutex> lock(engine->modelLock);
      DcpUnitFacts& f = engine->Facts(*unit);
      f.battery = static_cast<uint16_t>(f.battery | (id == kDcpCmdRefetchBattery ? 0x11 : 0x100));
      refetch(f);
      // The mark makes stage 3 still queue the net and unit prefixes and hurry the worker.
      sendNothingMark = true;
      refresh = true;
      break;
    }

    case kDcpCmdArecInfo: {
      if (!unit || !net) break;
      // The Arec count is read under the lock; a count of zero shows a box and sends nothing.
      unsigned count = 0;
      {
        std::lock_guard<std::mutex> lock(engine->modelLock);
        if (const UnitStatus* status = engine->StatusOf(*unit)) count = status->arecCount;
      }
      // The ids are copied before the dialog, so the command does not read the nodes after the
      // hold was given up.
      const unsigned netId = net->id, unitId = unit->id;
      if (count == 0) {
        hold.reset();
        host_.ShowMessage(kNoArecsText, platform::kMbOk);
        return finish(true);
      }
      DcpValueRequest request{"Request Arec from unit", "Which Arec?", "(1-" + U(count) + ")", count, 1, count};
      const int shown = runDialog([&] { return host_.ChooseValue(request); });
      // The chosen value is checked against 1..count again after the dialog.
      if (shown <= 0 || request.value < 1 || request.value > count) return finish(false);
      // The net and unit prefixes are still on, so they are queued as well as the ids named in the
      // command.
      main = "net " + U(netId) + " unit " + U(unitId) + " arec req " + U(request.value);
      break;
    }

    case kDcpCmdFirmwareDate:
      if (!unit || !net) break;
      main = "net " + U(net->id) + " unit " + U(unit->id) + " fw get 1";
      break;

    default:
      break;
  }

  // ---- stage 3: sending ----
  if (!main && !sendNothingMark && further.empty()) return finish(true);
  // The order is net, unit, selector, main, then further; each queue result is ignored.
  if (netPrefix && net) (void)devicelink::CommsQueueCommand("net " + U(net->id));
  if (unitPrefix && unit) (void)devicelink::CommsQueueCommand("unit " + U(unit->id));
  // E.g. io kind 1 with io 1 on card 3 gives "do 3.2".
  if (ioPrefix && ioSelectorAllowed && io && card)
    if (const char* selector = IoSelector(io->kind))
      (void)devicelink::CommsQueueCommand(std::string(selector) + " " + U(card->number) + "." +
                                          U(static_cast<unsigned>(io->number) + 1));
  if (main) (void)devicelink::CommsQueueCommand(*main);
  for (const std::string& command : further) (void)devicelink::CommsQueueCommand(command);
  // Wakes the worker so that the queued commands go out now.
  NamedEvent::Open(kHurryUpEventDcp)->Signal();
  return finish(true);
}

}  // namespace monitor
