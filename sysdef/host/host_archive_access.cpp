// The archives a v3 host keeps: listed with "show tvz", the newest sound
// one fetched through the capture reader into a file, compared with the
// systems database and handed to the main dialog's import.
#include <algorithm>

#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "platform/files.h"
#include "sysdef/state/automation.h"
#include "sysdef/capture/host_capture.h"
#include "sysdef/host/host_capture_info.h"
#include "sysdef/loader/host_system_lookup.h"
#include "sysdef/model/host_version.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

constexpr int kListingLineSize = 200;  // lines of at most 199 characters
constexpr uint32_t kListingWaitMs = 3500;
constexpr int kNoSearchAnswer = static_cast<int>(0x87654321u);

}  // namespace

int SystemCompiler::ListHostArchives(devicelink::LinkSession& link, const std::string& hostVersion,
                                     const std::string& hostEsnText) {
  devicelink::CommsAbortFlag().store(0);
  hostArchiveCount = 0;
  hostArchiveIndex = -1;
  // The listing replaces the list: an entry the host no longer lists must
  // not be chosen (and fetched from blocks that now hold something else).
  hostArchives.fill(HostArchiveEntry{});
  if (devicelink::LinkDeviceType() != devicelink::DeviceType::HostV3 ||
      !HostVersionAtLeast(hostVersion, kArchiveListingVersion))
    return kArchiveListNotRead;
  if (link.Send("show tvz") != devicelink::LinkResult::Ok) return kArchiveListNotRead;
  std::string line;
  while (link.ReadLine(line, kListingLineSize, kListingWaitMs) == devicelink::LinkResult::Ok) {
    if (line.find(kArchiveListingEnd) != std::string::npos) break;
    HostArchiveEntry entry;
    const int n = ParseArchiveListingLine(line, entry);
    if (n < 0) continue;
    if (n >= kHostArchiveSlots) break;
    entry.hostEsnText = hostEsnText;
    hostArchives[static_cast<std::size_t>(n)] = entry;
    // A host that lists one slot twice still has only four.
    hostArchiveCount = std::min(hostArchiveCount + 1, kHostArchiveSlots);
  }
  hostArchiveIndex = ChooseHostArchive(hostArchives.data(), hostArchiveCount);
  return hostArchiveIndex;
}

int SystemCompiler::FetchHostArchive(devicelink::LinkSession& link, const std::string& filePath,
                                     CaptureReadProgress* progress) {
  if (hostArchiveIndex < 0 || hostArchiveIndex >= kHostArchiveSlots) return 0;
  const HostArchiveEntry& entry = hostArchives[static_cast<std::size_t>(hostArchiveIndex)];
  CaptureBlockList blocks;
  if (ReadHostCapture(link, kSectionArchive, kReadWithProgress, entry.firstBlock, 0, blocks, progress) < 0)
    return -4;
  std::vector<uint8_t> joined;
  if (JoinCaptureBlocks(blocks, &joined) == 0) return -1;
  const uint8_t* cursor = joined.data();
  const int length = CheckArchiveHead(&cursor, joined.size());
  if (length < 1 || !cursor) return -3;
  // Written only once it has passed its checks: a failed fetch leaves
  // whatever the file held before.
  const std::string bytes(reinterpret_cast<const char*>(cursor), static_cast<std::size_t>(length));
  return platform::WriteFileAtomic(filePath, bytes) ? 1 : -2;
}

int SystemCompiler::CheckHostArchive() {
  hostArchiveComparison = 0;
  if (hostArchiveIndex < 0 || hostArchiveIndex >= kHostArchiveSlots) return 0;
  const HostArchiveEntry& e = hostArchives[static_cast<std::size_t>(hostArchiveIndex)];
  const int found = static_cast<int>(
      FindHostSystemInDatabase(e.systemName, e.versionStamp, e.buildStamp, e.hostEsnText));
  const HostCaptureInfo inHost = HostCapture();
  if (e.systemName == inHost.systemName && e.versionStamp == inHost.systemVersion)
    hostArchiveComparison = found;
  else
    hostArchiveComparison = found != 0 ? -found : kNoSearchAnswer;
  return hostArchiveComparison;
}

int SystemCompiler::QueueArchiveImport(const std::string& filePath, unsigned flags) {
  AutomationRecord& a = Automation();
  a.mode = kAutoImportHostArchive;
  a.step = 0;
  a.text = filePath;
  a.flags = flags;
  const bool chosen = hostArchiveIndex >= 0 && hostArchiveIndex < kHostArchiveSlots;
  a.unitData = chosen ? &hostArchives[static_cast<std::size_t>(hostArchiveIndex)] : nullptr;
  a.archive = chosen ? hostArchives[static_cast<std::size_t>(hostArchiveIndex)] : HostArchiveEntry{};
  a.ticks = {2, 2};
  a.subState = 0;
  ReloadMask() = kReloadHost;
  EditSource() = kEditHost;
  return 1;
}

}  // namespace sysdef
