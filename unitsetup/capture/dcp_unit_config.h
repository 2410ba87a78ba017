#pragma once
// The data-collection unit's configuration: the examination of the
// structure image and value CRC it holds against the system's record of it,
// and the download of both. The face hands in what it shows through
// DcpUnitView; every exchange runs on the caller's LinkSession.
//
//   capture::DcpUnitConfig unit({model, record, unitVersion}, view);
//   devicelink::LinkSession link;
//   unit.ExamineOnOpening(link, mismatches);   // first idle message
//   unit.UpdateCfg(link);                      // "&Update Cfg"
#include <cstdint>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"
#include "sysdef/model/system_records.h"

namespace sysdef {
class SystemCompiler;
}

namespace capture {

// ExamineUnit's results.
enum DcpExamineResult : int {
  kDcpConfigured = 0,
  kDcpValuesDiffer = 1,
  kDcpStructureDiffers = 2,
  kDcpLengthDiffers = 3,
  kDcpBlankDownloaded = 99,  // the unit was blank and has been downloaded
  kDcpConnectionLost = -2,
  kDcpNotExamined = -1,  // no model or no record of the unit: nothing was asked
};

enum class DcpDownloadOutcome {
  NotRun,          // no record, no model, or a host link
  NoSystem,        // the model's selection state is below 4 (its box shown)
  Failed,          // "Error!  Unit not programmed properly."
  UpdateFailed,    // the check afterwards disagreed: "&Update Cfg" stays enabled
  Programmed,      // "Unit programmed properly."
  ConnectionLost,  // the check afterwards lost the unit
};

// What the face does for the unit's work: its progress box, its boxes, the
// "&Update Cfg" button, the programming log and the debug console. Every
// call has a default that does nothing.
class DcpUnitView {
public:
  virtual ~DcpUnitView() = default;
  virtual void ProgressStart(const std::string& /*caption*/, const std::string& /*text*/, int /*steps*/) {}
  virtual void ProgressText(const std::string& /*text*/) {}
  virtual void ProgressStep() {}
  virtual void ProgressPosition(int /*position*/) {}
  virtual void ProgressClose() {}
  // A box; style as platform::MessageBoxStyle.
  virtual void Notice(const std::string& /*text*/, const std::string& /*caption*/, unsigned /*style*/) {}
  virtual void UpdateCfgEnabled(bool /*enabled*/) {}
  // "Write RTU <ESN>" for prog_log.csv.
  virtual void AppendProgLog(const std::string& /*comment*/) {}
  virtual void Trace(const std::string& /*text*/) {}
  // "Connection lost" has been shown: once the session has ended the face
  // releases the link, closing the port, and closes.
  virtual void LinkLost() {}
};

struct DcpUnitTarget {
  sysdef::SystemCompiler* model = nullptr;  // the current model
  sysdef::UnitRecord* record = nullptr;     // the connected unit's
  std::string unitVersion;                  // the unit's firmware, "3.21" or "v3.21"
};

class DcpUnitConfig {
public:
  DcpUnitConfig(DcpUnitTarget target, DcpUnitView& view);

  // Reads the unit's structure image back and compares it and the value
  // CRC with the record's. A blank unit is downloaded here (unless a
  // download is already running) and gives kDcpBlankDownloaded.
  int ExamineUnit(devicelink::LinkSession& link);
  // The examination the face runs on its first idle message, with the box
  // its result calls for; `cardMismatches` from the card rows.
  int ExamineOnOpening(devicelink::LinkSession& link, int cardMismatches);
  // "&Update Cfg": structure (when it differs from what the last
  // examination read) and values, then the examination again.
  DcpDownloadOutcome UpdateCfg(devicelink::LinkSession& link);

  // The image the last examination read (at most 512 bytes).
  const std::vector<uint8_t>& MemoryImage() const { return memoryImage_; }
  bool UnitBlank() const { return unitBlank_; }
  // Downloads started (a blank unit found inside a download starts none).
  int DownloadsRun() const { return downloadsRun_; }

private:
  int Examine(devicelink::LinkSession& link);
  DcpDownloadOutcome Download(devicelink::LinkSession& link);
  int Lose();

  DcpUnitTarget target_;
  DcpUnitView& view_;
  std::vector<uint8_t> memoryImage_;
  bool unitBlank_ = false;
  bool lostShown_ = false;
  int downloadDepth_ = 0;
  int downloadsRun_ = 0;
};

// The structure image the system gives for the unit (kind 1, tag 1), empty
// when the model cannot build it.
std::vector<uint8_t> DcpStructureImage(sysdef::SystemCompiler& model, const sysdef::UnitRecord& record);
// "%04X" CRC-16/MODBUS over the value bytes the record's mask selects.
std::string DcpValueCrcText(const sysdef::UnitRecord& record);

}  // namespace capture
