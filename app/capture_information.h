#pragma once
// The information block at the head of the capture in a v3 host: the
// system's name and version stamp, and the "Export:", "Program:" and
// "Host:" texts that say which program wrote the files, which programmed
// them and for which host firmware. Read at identification; what it finds
// goes to the host capture record (sysdef::HostCapture()) and to the
// shell's three match values the capture decision reads.
#include <cstdint>
#include <span>
#include <string>

namespace devicelink {
class LinkSession;
}

namespace app {

struct CaptureInformation {
  bool valid = false;  // a system block with a name field of 1 to 200 bytes
  std::string systemName;
  std::string systemVersion;
  bool hasExport = false, hasProgram = false, hasHost = false;
  std::string exportText, programText, hostText;
};

// The data of the capture's first system block, as the host returned it.
// Nothing is read past `data`.
CaptureInformation ParseCaptureInformation(std::span<const uint8_t> data);

// Reads the host's capture information over the session and applies it:
// the host capture record, Shell().captureExportMatch, captureProgramMatch
// and captureHostMatch (1 when they match this program and `unitVersion`,
// 2 when not, 0 unknown) and the problem bits of a missing or v1 capture.
// `name` and `version` get the system's, empty when the host holds none.
void ReadHostCaptureInfo(devicelink::LinkSession& link, const std::string& unitVersion, std::string& name,
                         std::string& version);

}  // namespace app
