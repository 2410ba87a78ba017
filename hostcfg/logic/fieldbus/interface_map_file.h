#pragma once
// The mapping files of the interface mapping dialog: the interface's long
// name, then per direction worked on its point names and its 256 channel
// lines. The dialog picks the file and shows the boxes.
#include <string>
#include <vector>

#include "hostcfg/logic/fieldbus/interface_mapping.h"

namespace hostcfg {

struct MapFileContext {
  int ivcVariant = 1;        // IvcVariant, which picks the width of the name lines
  int currentDirection = 0;  // the one kept for the parallel kinds
  bool muxMode = false;      // values are read under the mux rule
};

// The file's lines, CR LF each.
std::string WriteInterfaceMapFile(const InterfaceDescriptor& iface, const MappingDirections& directions,
                                  const MapFileContext& context);

enum class MapFileOutcome {
  Done,
  WrongInterface,  // the first line names no such file
  OtherVariant,    // an IVC file of the other named variant (ask to switch)
  WrongKind,       // a parallel file of the other direction (map / playback)
  ReadError,
};

struct MapFileLoad {
  MapFileOutcome outcome = MapFileOutcome::ReadError;
  int otherVariant = -1;  // OtherVariant: the variant the file is for
};

// Reads `content` (a file read whole) into the directions. Values that
// break the value rule become 0, as a reply's do. `offline` allows the
// variant question of the IVC interface. Lines missing at the end leave
// their entries as they were.
MapFileLoad ReadInterfaceMapFile(const std::string& content, const InterfaceDescriptor& iface,
                                 const MappingDirections& directions, const MapFileContext& context, bool offline);

// Box texts (file names cut to 44 characters).
std::string MapFileOpenError(const std::string& file);
std::string MapFileWriteError(const std::string& file);
std::string MapFileReadError(const std::string& file);
std::string NotInterfaceFileText(const std::string& file, const InterfaceDescriptor& iface);
std::string WrongKindText(const std::string& file, int currentDirection);
std::string SwitchVariantQuestion(const std::string& file, const InterfaceDescriptor& iface, int otherVariant);
std::string NotLoadedText(const std::string& file);

}  // namespace hostcfg
