#pragma once
// The first phase of a new-system import: one pass over the transcript
// decides its version, the kind of host, its field bus and firmware, and
// makes the system row, the host record and the host unit; then, when the
// user imports from a file, the system is shown for confirmation.
#include <ctime>
#include <string>

#include "ioconfig/transfer/transcript/transcript_import_state.h"

namespace ioconfig {

class TranscriptHostPhase {
public:
  explicit TranscriptHostPhase(ImportContext& context) : c_(context) {}
  // False when the import ends here (its message already shown).
  bool Run();
  // The picker over a temporary database holding the one new system; false
  // when the user cancelled or the database could not be made.
  bool Confirm(std::time_t now);

  // The export's local date and time as UTC "YYYY-MM-DD hh:mm:ss"; "" when
  // the texts do not hold a date and a time.
  static std::string ExportTimeUtc(const std::string& date, const std::string& time);

private:
  bool ReadHostConfiguration(std::string& versionText);
  void ReadIvcSection();
  void CreateSystem(const std::string& versionText);
  void FindExportDateTime(std::string& date, std::string& time);

  ImportContext& c_;
};

}  // namespace ioconfig
