#pragma once
// The process-wide models: slot 1 the activated system, 2 the system found
// in the connected host, 4 a third one used by imports. Each slot owns its
// model. CurrentSystemCompiler names the model the dialogs work on: a new
// model makes itself current, the main program chooses among the slots.
namespace sysdef {

class SystemCompiler;

enum ModelSlot : int { kSlotActivated = 1, kSlotHost = 2, kSlotThird = 4 };

SystemCompiler* ModelInSlot(int slot);
// Creates the slot's model when missing (flagged for reload) and returns it.
SystemCompiler* EnsureModelInSlot(int slot);
void SetModelInSlot(int slot, SystemCompiler* model);  // takes ownership
// The slot that owns the model; 0 when none does.
int SlotOfModel(const SystemCompiler* model);
void DeleteAllModels();

SystemCompiler* CurrentSystemCompiler();
void SetCurrentSystemCompiler(SystemCompiler* model);
// The names the main program uses for the same pointer.
inline SystemCompiler* CurrentSystemModel() { return CurrentSystemCompiler(); }
inline void SetCurrentSystemModel(SystemCompiler* model) { SetCurrentSystemCompiler(model); }

}  // namespace sysdef
