// The host capture: every section of the compiled system in the order the
// host takes them, cut into numbered blocks. A build works on the compiled
// mappings and gives them back unchanged, so every build of one system for
// one host is the same.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "devicelink/debug/debug_log.h"
#include "platform/paths.h"
#include "sysdef/loader/export_stamp.h"
#include "sysdef/capture/section_writer.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

constexpr std::size_t kStampField = 16;

// What a build of the address-range tables changes in the compiled model.
struct CompiledMappings {
  MappingState mapping;
  std::vector<FunctionMapEntry> functionMap;
  std::vector<LinkNode> links;
  std::array<uint16_t, 4> specialWords;
};

}  // namespace

std::vector<uint8_t> SystemCompiler::BuildSystemBlock() {
  // The loaded version folder's name is the system's version stamp; the
  // model keeps the same 16 bytes.
  const std::string stamp = loadFolder.empty() ? systemVersion : platform::BaseName(loadFolder);
  std::array<uint8_t, kStampField> field{};
  std::copy_n(stamp.begin(), std::min(stamp.size(), kStampField - 1), field.begin());
  exportStamp.assign(field.begin(), std::find(field.begin(), field.end(), 0));

  const std::size_t nameField = (systemName.size() + 2) & ~std::size_t{1};
  std::vector<uint8_t> out;
  out.reserve(2 + kStampField + nameField + loadExportStamp.size() + compile.hostVersion.size() + 64);
  SectionWriter put(out);
  put.WordLe(static_cast<int>(nameField));
  put.Bytes(field);
  put.Text(systemName);
  put.Zeros(nameField - systemName.size() - 1);
  if (!loadExportStamp.empty()) put.Text("Export:" + loadExportStamp);
  // The program as the stamps name it, so that a host's capture made by this
  // build compares as this program's (a tagged build's text carries its tag).
  put.Text("Program:" + ProgramStampText());
  put.Text("Host:" + compile.hostVersion);
  return out;
}

int SystemCompiler::BuildCapture(const CaptureLink& link, HostPacketList& packets) {
  packets.clear();
  captureProblem.clear();
  compile.hostVersion = link.hostVersion;
  CompiledMappings compiled{mapping, functionMap, links,
                            {drillDownAddress, bitmapSizesAddress, availabilityMapAddress, anyErrorAddress}};

  int nextBlock = 0;
  bool fits = true;
  auto append = [&](uint8_t kind, std::span<const uint8_t> content) {
    if (!fits) return;
    const int blocks = AppendSectionPackets(packets, kind, content, nextBlock);
    if (blocks < 0) {
      fits = false;
      return;
    }
    nextBlock += blocks;
  };
  std::vector<uint8_t> content;

  std::vector<uint8_t> system = {0x01, 0x01};
  const std::vector<uint8_t> block = BuildSystemBlock();
  system.insert(system.end(), block.begin(), block.end());
  append(kSectionSystem, system);

  BuildTypeSection(content);
  append(kSectionDescriptors, content);

  content.clear();
  SectionWriter list(content);
  list.Byte(0x01);
  list.Byte(0x02);
  list.Byte(0);
  // Network 0 is "none": never listed.
  for (std::size_t id = 1; id < networks.size(); ++id)
    if (networks[id].unitCount != 0) list.Byte(static_cast<int>(id));
  content[2] = static_cast<uint8_t>(content.size() - 3);
  list.PadToEven();
  append(kSectionNetworks, content);

  for (const UnitRecord& unit : units) {
    BuildUnitSection(unit, content);
    append(kSectionUnit, content);
  }

  ResolveSharedAddresses();
  if (BuildRangeSection(content, link) > 0) append(kSectionRanges, content);
  if (BuildLinkSection(content) > 0) append(kSectionLinks, content);
  if (BuildTablesSection(content) > 0) append(kSectionTables, content);
  BuildLogSection(content);
  append(kSectionLogWords, content);

  std::span<const uint8_t> archiveContent;
  if (fits && BuildArchiveSection(&archiveContent) > 0) {
    // An archive that does not fit is left out: the system still goes to
    // the host, only without its archive.
    const int blocks = AppendSectionPackets(packets, kSectionArchive, archiveContent, nextBlock);
    if (blocks < 0)
      devicelink::LogText("Capture: archive " + archive.fileName + " left out, the capture has no blocks left\r\n");
    else
      nextBlock += blocks;
  }
  append(kSectionEnd, {});

  mapping = std::move(compiled.mapping);
  functionMap = std::move(compiled.functionMap);
  links = std::move(compiled.links);
  drillDownAddress = compiled.specialWords[0];
  bitmapSizesAddress = compiled.specialWords[1];
  availabilityMapAddress = compiled.specialWords[2];
  anyErrorAddress = compiled.specialWords[3];

  captureHostVersion = link.hostVersion;
  if (!fits) {
    packets.clear();
    captureProblem = "The system " + systemName + " does not fit into a host: its capture needs more than " +
                     std::to_string(kCaptureBlockLimit) + " blocks.\n\nThe host cannot be programmed with it.";
    devicelink::LogText("Capture: " + systemName + " needs more than " + std::to_string(kCaptureBlockLimit) +
                        " blocks, no capture built\r\n");
    return kCaptureTooLarge;
  }
  return nextBlock;
}

int SystemCompiler::RebuildCapture(const CaptureLink& link) {
  FreeCapturePackets();
  return BuildCapture(link, capturePackets);
}

void SystemCompiler::FreeCapturePackets() { capturePackets.clear(); }

}  // namespace sysdef
