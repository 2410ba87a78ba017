#pragma once
// What the transcript import asks of the dialog that started it. The import
// runs on a job's worker thread; every call here that shows or changes a
// window must reach the user-interface thread and return only once that
// thread has answered, so the worker never touches a control itself.
#include <string>

#include "ioconfig/addressing/connections.h"

namespace ioconfig {

class TranscriptImportOwner {
public:
  virtual ~TranscriptImportOwner() = default;

  // The owner's catalogue, current user database (its working copy) and
  // scratch database; the import uses only these for the whole job.
  virtual Connections Databases() = 0;
  // The folder of the owner's user database, where the confirmation's
  // temporary database is made.
  virtual std::string UserDbFolder() = 0;

  virtual void SetJobStatus(const std::string& text) = 0;
  virtual void StepProgress() = 0;
  // A message box; `question` asks for the question icon.
  virtual void JobMessageBox(const std::string& text, const std::string& caption, bool question) = 0;

  // The picker over the temporary database at `path`, which lists the one
  // system about to be imported; the name the user chose, "" when cancelled.
  virtual std::string ConfirmSystem(const std::string& path) = 0;
  // The add-unit check of the system editor (results as the editor gives
  // them: 0 or 5 or below 0 allowed, 4 no base, 6 name taken, 7 ESN taken).
  virtual int CheckAddUnit(int systemId, const std::string& esn, const std::string& model,
                           const std::string& description) = 0;
  // Add-units mode: the named system becomes the owner's current system.
  virtual void SetCurrentSystem(int systemId) = 0;

  // Saves the working copy and exports the system (flag 1) or else the
  // systems the save changed; the save's text: the export folder, "" or
  // "Thread_Canceled".
  virtual std::string SaveSystem(int systemId, const std::string& name, int flag) = 0;
  // The Save button captioned "Save"; with `changed` it is enabled and the
  // Edit/Manifest button disabled, as after any edit.
  virtual void SetSaveButton(bool changed) = 0;
  // The result dialog, modal, on the user-interface thread.
  virtual void ShowImportResult(const std::string& systemName, const std::string& reportPath, int version) = 0;
  // The system the systems list selects when it is next rebuilt.
  virtual void SetCurrentMappingSystem(const std::string& systemName) = 0;
};

}  // namespace ioconfig
