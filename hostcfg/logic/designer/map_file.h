#pragma once
// Controller map files: the writer of the mapping and playback files, and the
// loader's passes over a file read whole (compare with the held system,
// apply the file's targets to it, or build a new system from it) with the
// counts, lists and texts of the compatibility alert and the log lines of
// the live-base fix-up. The dialog opens the files and shows the boxes.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "hostcfg/logic/designer/map_mode.h"
#include "hostcfg/logic/designer/mapping_designer.h"
#include "sysdef/tree/system_tree.h"

namespace hostcfg {

// The file's lines, CR LF each.
std::string WriteMapFile(const MapMode& mode, const PointNames& names, const sysdef::SystemTree* tree);
std::string WritePlaybackFile(const PlaybackTable& slots);

// A file's lines: split at LF, CR removed, each line whole.
std::vector<std::string> SplitFileLines(const std::string& content);

enum class LoadOutcome { Done, NotMapFile, ReadError, Unusable };

// Box texts, the name cut to 44 characters.
std::string OpenErrorText(const std::string& file);
std::string WriteErrorText(const std::string& file);
std::string ReadErrorText(const std::string& file);
std::string NotMapFileText(const std::string& file, const std::string& shortName);
extern const char* const kUnusableMapText;

class MapFileLoader {
public:
  // `designer` knows the mode, the valid points and the held system.
  MapFileLoader(MappingDesigner& designer, std::vector<std::string> lines);

  // Matches the file against the held system, counts and lists; with
  // `storeNames` the name lines go into `names`.
  LoadOutcome Compare(PointNames& names, bool storeNames);
  // No alert is needed when the file fits the held system (`captured`: the
  // number of I/Os the held system maps, C).
  bool NeedsAlert(int captured) const;
  std::string CompatLogLine(int captured) const;
  std::string AlertText() const;
  // The four texts of the alert's lists, each entry ending in ", ".
  std::string fileOnly, fileMapped, capturedOnly, capturedMapped;
  // Fills capturedOnly and capturedMapped from the held system's unmatched nodes.
  void CollectCapturedOnly();
  // After the user agreed: the held system takes the live base ESN.
  void FixUpLiveBase(const std::string& liveBase);

  // Writes the file's targets into the held system.
  LoadOutcome Apply(PointNames& names, bool storeNames);
  // A new system from the file; null with Unusable or ReadError.
  std::unique_ptr<sysdef::SystemTree> Build(PointNames& names, bool storeNames, const std::string& liveBase,
                                            LoadOutcome& outcome);

  // Playback: reads the 48 slot lines into `slots`, resolved against the
  // held system. Done, NotMapFile or ReadError (every slot emptied).
  LoadOutcome LoadPlayback(PlaybackTable& slots);

  // The counts of the last compare pass.
  int a = 0, t = 0, l = 0, m = 0, o = 0;
  std::vector<std::string> log;

private:
  bool HeaderOk() const;
  std::size_t ReadNames(PointNames& names, bool storeNames) const;
  // The target value of an I/O line; 0 for "Unused" or an unknown target.
  int Target(const std::string& line) const;

  MappingDesigner& designer_;
  std::vector<std::string> lines_;
  std::unordered_set<const void*> matched_;
  bool baseNamed_ = false;
  bool Matched(const void* node) const;
};

}  // namespace hostcfg
