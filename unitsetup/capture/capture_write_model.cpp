/*
 * Picks and rebuilds the model that a capture write sends. ChooseWriteModel makes the host slot's
 * or the activated slot's model current. ReloadWriteModel then reads that current model's name,
 * version and located result, puts a fresh model carrying them into the host slot and reloads it
 * for the link. ChooseWriteModel therefore has to run first, because ReloadWriteModel returns null
 * when no model is current.
 */
#include "unitsetup/capture/capture_write_model.h"

#include <string>

#include "platform/profile.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"

namespace capture {

sysdef::SystemCompiler* ChooseWriteModel() {
  // Host editing takes the host slot; any other edit source takes the activated slot.
  const int slot = sysdef::EditSource() == sysdef::kEditHost ? sysdef::kSlotHost : sysdef::kSlotActivated;
  sysdef::SystemCompiler* model = sysdef::ModelInSlot(slot);
  if (!model) return nullptr;
  sysdef::SetCurrentSystemModel(model);
  if (model->capturePackets.empty()) model->reloadFlag = 1;
  return model;
}

sysdef::SystemCompiler* ReloadWriteModel(const sysdef::CaptureLink& link) {
  const sysdef::SystemCompiler* current = sysdef::CurrentSystemModel();
  if (!current) return nullptr;
  // These values are copied out before the host slot is replaced, because `current` may be the
  // model that the slot frees.
  const std::string name = current->systemName;
  const std::string version = current->systemVersion;
  const int located = current->locatedResult;
  const bool activatedWritten = sysdef::EditSource() != sysdef::kEditHost;

  // The new model makes itself current; the slot frees the old host model,
  // which may be the one just read.
  auto* fresh = new sysdef::SystemCompiler();
  sysdef::SetModelInSlot(sysdef::kSlotHost, fresh);
  fresh->systemName = name;
  fresh->systemVersion = version;
  fresh->locatedResult = located;
  if (activatedWritten) {
    platform::AppProfile().WriteString("TavixDCP", "CurrentSystem", name);
    platform::AppProfile().WriteString("TavixDCP", "CurrentVersion", version);
  }
  sysdef::SystemCompiler::Reload(link);
  // The host slot is read again after Reload instead of reusing `fresh`, and the model found there
  // is the one made current and returned.
  sysdef::SystemCompiler* reloaded = sysdef::ModelInSlot(sysdef::kSlotHost);
  sysdef::SetCurrentSystemModel(reloaded);
  return reloaded;
}

}  // namespace capture
