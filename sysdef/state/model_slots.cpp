// The process-wide model slots and the current model (model_slots.h).
#include "sysdef/state/model_slots.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

std::mutex g_slotsMutex;
std::map<int, std::unique_ptr<SystemCompiler>>& Slots() {
  static std::map<int, std::unique_ptr<SystemCompiler>> slots;
  return slots;
}
// Apart from the slots' lock: constructors and destructors of models set it
// while a slot operation may hold that lock.
std::atomic<SystemCompiler*> g_current{nullptr};

}  // namespace

SystemCompiler* ModelInSlot(int slot) {
  std::lock_guard lock(g_slotsMutex);
  auto it = Slots().find(slot);
  return it == Slots().end() ? nullptr : it->second.get();
}

SystemCompiler* EnsureModelInSlot(int slot) {
  std::lock_guard lock(g_slotsMutex);
  auto& model = Slots()[slot];
  if (!model) {
    SystemCompiler* current = g_current;
    model = std::make_unique<SystemCompiler>();
    // Creating a slot's model does not change which model the dialogs see.
    g_current = current;
  }
  return model.get();
}

void SetModelInSlot(int slot, SystemCompiler* model) {
  std::lock_guard lock(g_slotsMutex);
  auto& held = Slots()[slot];
  if (held.get() == model) return;
  SystemCompiler* old = held.get();
  g_current.compare_exchange_strong(old, model);
  held.reset(model);
}

int SlotOfModel(const SystemCompiler* model) {
  std::lock_guard lock(g_slotsMutex);
  for (const auto& [slot, held] : Slots())
    if (model && held.get() == model) return slot;
  return 0;
}

void DeleteAllModels() {
  std::lock_guard lock(g_slotsMutex);
  g_current = nullptr;
  Slots().clear();
}

SystemCompiler* CurrentSystemCompiler() { return g_current; }

void SetCurrentSystemCompiler(SystemCompiler* model) { g_current = model; }

}  // namespace sysdef
