/*
 * Checks and programs a data-collection unit's configuration over the link. Examine reads the
 * unit's memory image through "show" lines and acts on its first byte: blank, needing a reset or
 * erase, or built. It then compares the structure with the image the model serializes for the
 * record and, when they match, compares the CRC the unit prints after a reset with one computed
 * from the record's masked values. UpdateCfg wraps Download, which uploads the structure when it
 * differs, sends the value block, resets the unit and confirms by running Examine again.
 * memoryImage_ and unitBlank_, left by Examine, tell Download whether the structure can be
 * skipped, and downloadDepth_ stops a blank unit found during that confirmation from starting
 * another download.
 */
#include "unitsetup/capture/dcp_unit_config.h"

#include <algorithm>
#include <cstdio>

#include "devicelink/unit/unit_version.h"
#include "platform/crc16.h"
#include "platform/message_box.h"
#include "sysdef/capture/archive_digest.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_frames.h"
#include "sysdef/image/unit_image.h"
#include "unitsetup/capture/dcp_unit_dump.h"

namespace capture {

namespace {

using devicelink::LinkResult;
using devicelink::LinkSession;

constexpr int kLineSize = 128;
constexpr uint32_t kLineMs = 3500;
constexpr uint32_t kReadyMs = 6000;
constexpr uint32_t kSettleMs = 2000;
// Failures in a row while reading the image before the unit counts as gone.
constexpr int kDumpFailureLimit = 21;
// Resets or erases that may leave the first structure byte unusable before
// the unit counts as gone; without a bound such a unit is set up for ever.
constexpr int kSetupRounds = 3;
// Lines that are not the awaited one, read while waiting for it: a unit
// that chatters without end is no better than a silent one.
constexpr int kStrayLineLimit = 64;
constexpr int kReplyTimeoutLimit = 10;
constexpr uint8_t kBuildRequest[] = {0x36, 0x90};
constexpr uint8_t kBuildCheckFollows = 0x0A;
constexpr int kBuildCheckWords = 10;

bool Has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

}  // namespace

// The record is serialized into the model's shared image buffer. A length that is not positive, or
// one past the buffer, gives an empty image, which Download treats as a failure and Examine as a
// length mismatch.
std::vector<uint8_t> DcpStructureImage(sysdef::SystemCompiler& model, const sysdef::UnitRecord& record) {
  const int length = model.SerializeUnitImage(record, sysdef::kImageKindUnit, sysdef::kImageTagResend);
  if (length <= 0 || static_cast<std::size_t>(length) > model.compile.imageBuffer.size()) return {};
  return {model.compile.imageBuffer.begin(), model.compile.imageBuffer.begin() + length};
}

std::string DcpValueCrcText(const sysdef::UnitRecord& record) {
  // A Modbus CRC-16 starting at 0xFFFF is run one byte at a time over only the value bytes whose
  // mask bit is set. Bit k of mask byte i selects value byte 8*i+k, so mask byte 1, bit 2 selects
  // value byte 10; bytes past the value size are skipped.
  uint16_t crc = 0xFFFF;
  const std::size_t values = std::min<std::size_t>(record.valueImageSize, record.valueImage.size());
  for (std::size_t i = 0; i < record.valueMaskLength && i < record.valueMask.size(); ++i)
    for (std::size_t k = 0; k < 8; ++k)
      if ((record.valueMask[i] >> k & 1) && 8 * i + k < values)
        crc = platform::Crc16Modbus(&record.valueImage[8 * i + k], 1, crc);
  char text[8];
  // The result is four upper-case hex digits, the form compared with the text that ParseCrcLine
  // returns.
  std::snprintf(text, sizeof text, "%04X", crc);
  return text;
}

DcpUnitConfig::DcpUnitConfig(DcpUnitTarget target, DcpUnitView& view) : target_(std::move(target)), view_(view) {}

// Progress is closed on every call, but the notice and LinkLost are issued only once per object.
int DcpUnitConfig::Lose() {
  view_.ProgressClose();
  if (!lostShown_) {
    lostShown_ = true;
    view_.Notice("Connection lost", "", platform::kMbOk | platform::kMbIconWarning);
    view_.LinkLost();
  }
  return kDcpConnectionLost;
}

int DcpUnitConfig::ExamineUnit(LinkSession& link) { return Examine(link); }

int DcpUnitConfig::ExamineOnOpening(LinkSession& link, int cardMismatches) {
  const int result = Examine(link);
  // Results that are not above zero show nothing here. A blank unit's outcome has already been
  // reported by the UpdateCfg that Examine ran.
  if (result == kDcpConfigured) {
    view_.Notice(cardMismatches ? "Unit is properly configured\n\nBUT plug-in cards are not correct."
                                : "Unit is properly configured.",
                 "", platform::kMbOk | platform::kMbIconInformation);
  } else if (result > 0 && result != kDcpBlankDownloaded) {
    view_.Notice("WARNING !\n\nConfig needs to be updated", "", platform::kMbOk | platform::kMbIconWarning);
    view_.UpdateCfgEnabled(true);
  }
  return result;
}

int DcpUnitConfig::Examine(LinkSession& link) {
  if (!target_.model || !target_.record) return kDcpNotExamined;
  link.State().waitForPrompt = false;
  // Every exit through `finish` flushes the link and closes the progress, whatever the result.
  const auto finish = [&](int result) {
    (void)link.Flush();
    view_.ProgressClose();
    return result;
  };
  // Until the head is read, `readLength` allows the whole image, so the first dump line is always
  // requested.
  memoryImage_.assign(kDcpImageMax, 0);
  std::size_t readLength = kDcpImageMax;
  int setupRounds = 0;
  view_.ProgressStart("Checking unit", "Examining unit", 100);

  for (std::size_t offset = 0; offset < kDcpImageMax && offset < readLength;) {
    const unsigned address = kDcpImageAddress + static_cast<unsigned>(offset);
    std::optional<std::array<uint8_t, kDcpDumpBytes>> bytes;
    // The failure count starts over for each address, so the limit applies per dump line and not
    // per image.
    for (int failures = 0; !bytes;) {
      if (link.Lost() || failures >= kDumpFailureLimit) return finish(Lose());
      if (link.Send("show " + std::to_string(address)) != LinkResult::Ok) {
        ++failures;
        continue;
      }
      std::string line;
      // Lines belonging to other addresses are skipped up to the stray limit. A silent read, or a
      // matching line that does not parse, costs one failure and "show" is sent again.
      for (int stray = 0; stray < kStrayLineLimit; ++stray) {
        if (link.ReadLine(line, kLineSize, kLineMs) != LinkResult::Ok) break;
        if (!IsDumpLineFor(line, address)) continue;
        bytes = ParseDumpLine(line, address);
        break;
      }
      if (!bytes) ++failures;
    }
    for (std::size_t i = 0; i < kDcpDumpBytes && offset + i < memoryImage_.size(); ++i)
      memoryImage_[offset + i] = (*bytes)[i];

    if (offset == 0 && memoryImage_[0] != 1) {
      // 0xFF marks a blank unit. Outside a download it runs UpdateCfg at once, and the examination
      // ends as kDcpBlankDownloaded unless the link was lost.
      if (memoryImage_[0] == 0xFF) {
        unitBlank_ = true;
        view_.ProgressClose();
        if (downloadDepth_ == 0 && UpdateCfg(link) == DcpDownloadOutcome::ConnectionLost)
          return finish(kDcpConnectionLost);
        return finish(kDcpBlankDownloaded);
      }
      // Setup rounds 1 to 3 go ahead; a fourth unusable first byte ends the examination as a lost
      // connection.
      if (++setupRounds > kSetupRounds) return finish(Lose());
      // A first byte of 0 asks for a double reset, and any other value except 1 or 0xFF asks for
      // the structure erase. The `continue` leaves `offset` at 0, so the head is read again.
      const bool reset = memoryImage_[0] == 0;
      view_.ProgressStart("Setting up unit", reset ? "Resetting unit" : "Erasing structure", 100);
      if (reset) {
        (void)link.Send("reset");
        (void)link.Send("reset");
      } else {
        (void)link.Send("reg erase");
      }
      link.Pause(kSettleMs);
      (void)link.Flush();
      view_.ProgressStart("Checking unit", "Examining unit", 100);
      continue;
    }
    if (offset == 0) {
      // The head's length is little-endian in bytes 2 and 3 whichever form
      // the unit dumps in, and it never takes the read past the image.
      readLength = static_cast<std::size_t>(memoryImage_[2] | memoryImage_[3] << 8) + 6;
    }
    offset += kDcpDumpBytes;
    // The percentage is measured against the smaller of the head's length and the image maximum.
    view_.ProgressPosition(static_cast<int>(offset * 100 / std::min(readLength, kDcpImageMax)));
  }

  int result = kDcpConfigured;
  const std::vector<uint8_t> image = DcpStructureImage(*target_.model, *target_.record);
  // The serialized image must match both the length read from the unit and the length stored in
  // the record.
  if (image.size() != readLength || image.size() != target_.record->imageLength) {
    result = kDcpLengthDiffers;
  } else if (!std::equal(image.begin(), image.end(), memoryImage_.begin())) {
    result = kDcpStructureDiffers;
  } else {
    (void)link.Send("reset");
    (void)link.Send("reset");
    std::string line;
    bool seen = false;
    for (int stray = 0; stray < kStrayLineLimit && !seen; ++stray) {
      if (link.ReadLine(line, kLineSize, kLineMs) != LinkResult::Ok) return finish(Lose());
      seen = Has(line, "Crc=");
    }
    if (!seen) return finish(Lose());
    const std::optional<std::string> crc = ParseCrcLine(line);
    if (!crc) return finish(Lose());
    result = *crc == DcpValueCrcText(*target_.record) ? kDcpConfigured : kDcpValuesDiffer;
  }
  // Debug and unsolicited output are switched off on each compared result, and a failure on either
  // send counts as a lost link.
  if (link.Send("debug 0") != LinkResult::Ok || link.Send("unsol 0") != LinkResult::Ok) return finish(Lose());
  return finish(result);
}

DcpDownloadOutcome DcpUnitConfig::UpdateCfg(LinkSession& link) {
  if (!target_.model || !target_.record) return DcpDownloadOutcome::NotRun;
  // The depth counter is raised only for the length of Download, so the Examine that Download runs
  // sees a depth of 1 and does not download again. downloadsRun_ counts every call.
  ++downloadDepth_;
  ++downloadsRun_;
  const DcpDownloadOutcome outcome = Download(link);
  --downloadDepth_;
  return outcome;
}

DcpDownloadOutcome DcpUnitConfig::Download(LinkSession& link) {
  sysdef::SystemCompiler& model = *target_.model;
  const sysdef::UnitRecord& record = *target_.record;
  static const char* const kNoSystemTexts[] = {
      "Can't find any tavix systems to write", "You must specify an tavix system to write",
      "Can't find specified tavix system to write", "Can't find specified version of tavix system to write"};
  // Located results below kVersionFolderFound choose one of four texts, clamped to 0..3: anything
  // under 0 shows the first text and 3 or more the last.
  if (model.locatedResult < sysdef::kVersionFolderFound) {
    const int at = std::clamp(model.locatedResult, 0, 3);
    view_.Notice(kNoSystemTexts[at], "Error", platform::kMbOk | platform::kMbIconError);
    return DcpDownloadOutcome::NoSystem;
  }
  // From firmware 3.16 the unit reports readiness with "arec=", and before that with "ui ready".
  // Each wait allows kReadyMs and writes its trace whether it succeeds or not.
  const bool arec = devicelink::VersionAtLeast(target_.unitVersion, "3.16");
  const char* const readyText = arec ? "arec=" : "ui ready";
  const auto ready = [&](const char* trace) {
    const bool seen = link.WaitFor(readyText, nullptr, kReadyMs) == LinkResult::Ok;
    view_.Trace(trace);
    return seen;
  };
  const auto fail = [&] {
    view_.Trace("failed ");
    view_.ProgressClose();
    view_.Notice("Error!  Unit not programmed properly.", "", platform::kMbOk | platform::kMbIconWarning);
    return DcpDownloadOutcome::Failed;
  };
  // Lines until one holds one of the texts; `timeouts` silences are allowed
  // before the wait fails.
  const auto awaitLine = [&](const char* a, const char* b, int timeouts) {
    std::string line;
    // Silences and stray lines are counted separately. With `timeouts` set to 1 the first silence
    // fails the wait, and a lost link fails it at once.
    for (int stray = 0, silent = 0; stray < kStrayLineLimit;) {
      if (link.ReadLine(line, kLineSize, kLineMs) != LinkResult::Ok) {
        if (link.Lost() || ++silent >= timeouts) return false;
        continue;
      }
      if (Has(line, a) || (b && Has(line, b))) return true;
      ++stray;
    }
    return false;
  };

  view_.ProgressStart("Setting up unit", " ", 6);
  const std::vector<uint8_t> image = DcpStructureImage(model, record);
  if (image.empty()) return fail();
  // The structure is skipped only when the image Examine read begins with exactly this structure;
  // an empty or shorter memoryImage_ forces the upload.
  const bool same = memoryImage_.size() >= image.size() && std::equal(image.begin(), image.end(), memoryImage_.begin());
  if (!same) {
    // A blank unit goes straight to the upload without "reg erase" and its ready wait.
    const bool blank = (!memoryImage_.empty() && memoryImage_[0] == 0xFF) || unitBlank_;
    if (!blank) {
      view_.ProgressText("Erasing unit");
      view_.Trace("reg erase");
      if (link.Send("reg erase") != LinkResult::Ok) view_.Trace("reglost");
      view_.ProgressStep();
      if (!ready("UiReady1 ")) return fail();
    }
    view_.ProgressStep();
    (void)link.Flush();
    view_.AppendProgLog("Write RTU " + record.esnText);
    view_.ProgressText("Uploading structure");
    view_.Trace("transfer");
    if (sysdef::SendImageChunks(link, sysdef::BuildMaskBlock(image)) != LinkResult::Ok) return fail();
    // Only one silence is allowed while waiting for the unit to report "Unbuilt" after the upload.
    if (!awaitLine("Unbuilt", nullptr, 1)) {
      view_.Trace("lost");
      return fail();
    }
    view_.ProgressStep();
    view_.ProgressText("Programming structure");
    std::vector<uint8_t> request(std::begin(kBuildRequest), std::end(kBuildRequest));
    // The build check adds the follow marker and then 20 bytes (ten words) of digest.
    // ComputeDigest must fill exactly those 20 bytes, or the download fails.
    if (devicelink::VersionAtLeast(target_.unitVersion, "3.21")) {
      // Firmware from 3.21 on builds only a structure that passes this check.
      uint8_t check[kBuildCheckWords * 2] = {};
      if (sysdef::ComputeDigest(check, image, kBuildCheckWords, false) != sizeof check) return fail();
      request.push_back(kBuildCheckFollows);
      request.insert(request.end(), std::begin(check), std::end(check));
    }
    if (sysdef::SendShortFrame(link, sysdef::BuildUnitFrame(request, false)) != LinkResult::Ok) return fail();
    view_.ProgressStep();
    if (!ready("UiReady2 ")) return fail();
  } else {
    // These three steps match the steps the structure phase takes for a blank unit, so the bar
    // ends where it would have after an upload.
    for (int i = 0; i < 3; ++i) view_.ProgressStep();
  }

  view_.ProgressStep();
  // Once the structure is in place, the unit is no longer treated as blank by later downloads.
  unitBlank_ = false;
  view_.ProgressStart("Setting up unit", "Programming configuration", 7);
  (void)link.Flush();
  // The unit takes a value block of a fixed length from its mask count; a
  // packed form shorter than that is padded, a longer one is sent whole.
  std::vector<uint8_t> block = {sysdef::kOccupancyBlockType};
  const std::size_t values = std::min<std::size_t>(record.valueImageSize, record.valueImage.size());
  const std::size_t masks = std::min<std::size_t>(record.valueMaskLength, record.valueMask.size());
  if (sysdef::PackUnitValues({record.valueMask.data(), masks}, {record.valueImage.data(), values}, block) == 0)
    return fail();
  // For example, 10 mask bytes set a minimum of 87 bytes: a packed block of 40 is padded with
  // zeros to 87, and one of 100 is sent whole.
  block.resize(std::max(block.size(), masks * 8 + 7), 0);
  view_.ProgressStep();
  if (sysdef::SendImageChunks(link, block) != LinkResult::Ok) return fail();
  view_.ProgressStep();
  // Either "Unbuilt" or "HBexit" ends the wait, with up to kReplyTimeoutLimit silences allowed.
  if (!awaitLine("Unbuilt", "HBexit", kReplyTimeoutLimit)) return fail();
  view_.ProgressStep();
  // Three one-second pauses, each moving the bar, come before the double reset.
  for (int i = 0; i < 3; ++i) {
    link.Pause(1000);
    view_.ProgressStep();
  }
  (void)link.Send("reset");
  (void)link.Send("reset");
  if (!ready("UiReady3 ")) return fail();
  view_.ProgressStep();
  (void)link.Flush();
  view_.ProgressClose();

  // The confirmation runs at depth 1, so a unit that still reads blank returns kDcpBlankDownloaded
  // and lands in UpdateFailed without another download.
  const int check = Examine(link);
  if (check == kDcpConnectionLost) return DcpDownloadOutcome::ConnectionLost;
  if (check != kDcpConfigured) {
    view_.Notice("WARNING !\n\nUpdate failed.  Please try again.", "", platform::kMbOk | platform::kMbIconWarning);
    view_.UpdateCfgEnabled(true);
    return DcpDownloadOutcome::UpdateFailed;
  }
  view_.Notice("Unit programmed properly.", "", platform::kMbOk | platform::kMbIconInformation);
  view_.UpdateCfgEnabled(false);
  return DcpDownloadOutcome::Programmed;
}

}  // namespace capture
