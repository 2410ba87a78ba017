/*
 * Reads the system section at the head of a v3 host's capture and records what it says.
 * ReadHostCaptureInfo fetches the blocks over the given session, joins them and hands the bytes to
 * ParseCaptureInformation. It then stores the system's name and version in the host capture
 * record. It also sets the shell's three match values and the problem bits for a v1 or missing
 * capture.
 */
#include "app/capture_information.h"

#include "app/identification.h"
#include "app/shell_state.h"
#include "devicelink/shared/problem_table.h"
#include "sysdef/host/capture_reader.h"
#include "sysdef/loader/export_stamp.h"
#include "sysdef/capture/host_capture.h"
#include "sysdef/host/host_capture_info.h"

namespace app {

namespace {

// The count of system blocks requested from the host in one read.
constexpr int kInfoBlocksAsked = 10;

// 0 when the text is absent, 1 when it matches, 2 when it differs.
int MatchOf(bool present, bool matches) { return present ? (matches ? 1 : 2) : 0; }

}  // namespace

void ReadHostCaptureInfo(devicelink::LinkSession& link, const std::string& unitVersion, std::string& name,
                         std::string& version) {
  name.clear();
  version.clear();
  ShellState& shell = Shell();
  // A host running a v1 capture keeps no v3 information block.
  if (Health().checkFlags & 0x10) {
    devicelink::ProblemSet(0, 6, 1);
    devicelink::ProblemSet(0, 0, 0);
    sysdef::SetHostCaptureSystem("", "");
    return;
  }
  devicelink::ProblemSet(0, 6, 0);
  devicelink::ProblemSet(0, 0, 1);  // missing until the block says otherwise
  sysdef::CaptureBlockList blocks;
  // On a failed read the "missing" bit stays set and the record is emptied. The match values are
  // reset only after a successful read.
  if (sysdef::ReadHostCapture(link, sysdef::kSectionSystem, sysdef::kReadFirst, 0, kInfoBlocksAsked, blocks) < 0) {
    sysdef::SetHostCaptureSystem("", "");
    return;
  }
  shell.captureExportMatch = 0;
  shell.captureProgramMatch = 0;
  shell.captureHostMatch = 0;
  std::vector<uint8_t> data;
  sysdef::JoinCaptureBlocks(blocks, &data);
  const CaptureInformation info = ParseCaptureInformation(data);
  // An invalid block leaves all three match values at 0 and name and version empty.
  if (info.valid) {
    devicelink::ProblemSet(0, 0, 0);
    name = info.systemName;
    version = info.systemVersion;
    shell.captureExportMatch =
        MatchOf(info.hasExport, sysdef::CheckExportStamp(info.exportText.c_str(), false) == sysdef::kStampIsOurs);
    shell.captureProgramMatch =
        MatchOf(info.hasProgram, sysdef::CheckExportStamp(info.programText.c_str(), false) == sysdef::kStampIsOurs);
    shell.captureHostMatch = MatchOf(info.hasHost, info.hostText == unitVersion);
  }
  sysdef::SetHostCaptureSystem(name, version);
}

}  // namespace app
