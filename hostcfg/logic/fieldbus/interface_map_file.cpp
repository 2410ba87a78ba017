// The mapping files of the interface mapping dialog (interface_map_file.h).
#include "hostcfg/logic/fieldbus/interface_map_file.h"

#include <cstdio>

#include "devicelink/link/reply_scanner.h"
#include "hostcfg/logic/designer/map_file.h"

namespace hostcfg {
namespace {

// Names of 44 characters or fewer are kept whole.
std::string Cut44(const std::string& file) { return file.substr(0, 44); }

// With word "Output", point 7 and width 3 this gives "Output   7 = "; at width 2 it gives "Output
// 7 = ". Points of three digits print in full at either width.
std::string NamePrefix(const std::string& word, int point, int width) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " %*d = ", width, point);
  return word + buffer;
}

// The name lines are written three digits wide for a bus under IVC-PRO or
// IVC-MUX, two otherwise.
int NameWidth(const InterfaceDescriptor& iface, const MapFileContext& c) {
  // Width 3 applies to any interface that is not parallel whenever ivcVariant is non-zero, and
  // width 2 otherwise.
  return c.ivcVariant != 0 && !iface.Parallel() ? 3 : 2;
}

// An interface with two directions works on both; a parallel one works only on currentDirection.
bool Worked(const InterfaceDescriptor& iface, int d, const MapFileContext& c) {
  return iface.Directions() == 2 || d == c.currentDirection;
}

}  // namespace

// The first line is the long name. Each worked direction then adds count name lines and
// kMappingRtus x 2 channel lines, such as "ivc map do 0,1 = 5". ReadInterfaceMapFile walks the
// same fixed order.
std::string WriteInterfaceMapFile(const InterfaceDescriptor& iface, const MappingDirections& directions,
                                  const MapFileContext& c) {
  std::string out = iface.longName + "\r\n";
  const int width = NameWidth(iface, c);
  for (int d = 0; d < 2; ++d) {
    if (!Worked(iface, d, c)) continue;
    const MappingDirection& dir = directions[static_cast<std::size_t>(d)];
    for (int n = 1; n <= dir.count; ++n) {
      const std::size_t i = static_cast<std::size_t>(n - 1);
      // A point without a name still gets its line, so the line positions the reader counts stay
      // the same.
      const std::string name = dir.names && i < dir.names->size() ? (*dir.names)[i] : std::string();
      out += NamePrefix(dir.word, n, width) + name + "\r\n";
    }
    for (int k = 0; k < kMappingRtus; ++k)
      for (int l = 1; l <= 2; ++l)
        out += iface.prefix + " " + iface.mapWord + " " + dir.hostWord + " " + std::to_string(k) + "," +
               std::to_string(l) + " = " + std::to_string(dir.table->At(k, l)) + "\r\n";
  }
  return out;
}

MapFileLoad ReadInterfaceMapFile(const std::string& content, const InterfaceDescriptor& iface,
                                 const MappingDirections& directions, const MapFileContext& c, bool offline) {
  const std::vector<std::string> lines = SplitFileLines(content);
  MapFileLoad result;
  // The long name may stand anywhere on the first line. Otherwise, on an offline IVC interface, a
  // file naming the other variant is offered for switching: an IVC-64 context recognises an
  // IVC-PRO file, and any other variant recognises an IVC-64 file.
  if (lines.empty() || lines[0].find(iface.longName) == std::string::npos) {
    const int other = c.ivcVariant != 0 ? 0 : 1;
    if (iface.Ivc() && offline && !lines.empty() && lines[0].find(IvcInterface(other).longName) != std::string::npos) {
      result.outcome = MapFileOutcome::OtherVariant;
      result.otherVariant = other;
    } else {
      result.outcome = MapFileOutcome::WrongInterface;
    }
    return result;
  }
  // next advances for every expected line, even one past the end of the file, so each entry is
  // tied to a fixed line number.
  std::size_t next = 1;
  const devicelink::ReplyKeywordTable keywords = {iface.prefix, iface.mapWord, "", "="};
  for (int d = 0; d < 2; ++d) {
    if (!Worked(iface, d, c)) continue;
    const MappingDirection& dir = directions[static_cast<std::size_t>(d)];
    const std::string& otherWord = directions[static_cast<std::size_t>(1 - d)].word;
    for (int n = 1; n <= dir.count; ++n, ++next) {
      // A missing line leaves its entry as it was and goes on to the next.
      if (next >= lines.size()) continue;
      const std::string& line = lines[next];
      // A file saved under the other width loads as well.
      std::size_t at = std::string::npos, length = 0;
      for (int width : {2, 3}) {
        const std::string prefix = NamePrefix(dir.word, n, width);
        at = line.find(prefix);
        length = prefix.size();
        if (at != std::string::npos) break;
      }
      // A line without the expected name prefix ends the load. A parallel file holding the other
      // direction's width-2 prefix is WrongKind; anything else keeps the ReadError default. Names
      // already read into the directions stay changed.
      if (at == std::string::npos) {
        if (iface.Parallel() && line.find(NamePrefix(otherWord, n, 2)) != std::string::npos) {
          result.outcome = MapFileOutcome::WrongKind;
          return result;
        }
        return result;
      }
      const std::size_t i = static_cast<std::size_t>(n - 1);
      // The text after "= " is cut to kPointNameMax characters.
      if (dir.names && i < dir.names->size()) (*dir.names)[i] = line.substr(at + length, kPointNameMax);
    }
    devicelink::ReplyKeywordTable words = keywords;
    // The table matches each channel line against the prefix, map word, this direction's host word
    // and "=". The expected RTU and channel numbers are checked as well, and a nonzero ScanReply
    // result ends the load as a read error.
    words[2] = dir.hostWord;
    for (int k = 0; k < kMappingRtus; ++k) {
      for (int l = 1; l <= 2; ++l, ++next) {
        if (next >= lines.size()) continue;
        uint16_t value = 0;
        if (devicelink::ScanReply(lines[next], "kkknnkw", &words, {0, 1, 2, k, l, 3, &value}) != 0) return result;
        dir.table->At(k, l) = NormaliseMappingValue(value, c.muxMode, dir.count);
      }
    }
  }
  // Done is set only once every worked direction has been walked.
  result.outcome = MapFileOutcome::Done;
  return result;
}

std::string MapFileOpenError(const std::string& file) { return "Error opening file " + Cut44(file); }
std::string MapFileWriteError(const std::string& file) { return "Error writing file " + Cut44(file); }
std::string MapFileReadError(const std::string& file) { return "Error reading file " + Cut44(file); }

std::string NotInterfaceFileText(const std::string& file, const InterfaceDescriptor& iface) {
  return "Error: File " + Cut44(file) + "\r\nis not a " + iface.longName + " file.";
}

// Direction 0 gives "is a playback file, not a map file", and any other direction gives the
// reverse.
std::string WrongKindText(const std::string& file, int currentDirection) {
  const bool map = currentDirection == 0;
  return "Error: File " + Cut44(file) + "\r\nis a " + (map ? "playback" : "map") + " file, not a " +
         (map ? "map" : "playback") + " file.";
}

std::string SwitchVariantQuestion(const std::string& file, const InterfaceDescriptor& iface, int otherVariant) {
  return "Error: File " + Cut44(file) + "\r\nis not a " + iface.longName + " file.\nWould you like to switch to " +
         IvcInterface(otherVariant).shortName + " mode to use this file?";
}

std::string NotLoadedText(const std::string& file) { return "File " + Cut44(file) + " was not loaded."; }

}  // namespace hostcfg
