// The model's life and lookups: construction, Reset, the record lookups by ESN
// and unit key, and the freeing of a record's buffers (system_compiler.h).
#include "sysdef/model/system_compiler.h"

#include <utility>

#include "devicelink/debug/debug_log.h"
#include "sysdef/catalogue/card_catalogue.h"

namespace sysdef {

namespace {

// The crash trace that capture programming opens.
constexpr unsigned kCaptureTrace = 1;

}  // namespace

SystemCompiler::SystemCompiler() {
  ResetCompileState();
  SetCurrentSystemCompiler(this);
}

SystemCompiler::~SystemCompiler() {
  // Records and tables release their own buffers; only the program-wide
  // pointer must not go on naming this model.
  if (CurrentSystemCompiler() == this) SetCurrentSystemCompiler(nullptr);
}

void SystemCompiler::Reset() {
  SystemCompiler* old = CurrentSystemCompiler();
  if (!old || (old->loadState == kNothingLoaded && old->reloadFlag == 0)) return;
  const int slot = SlotOfModel(old);
  if (slot == 0) return;
  auto* fresh = new SystemCompiler();
  fresh->systemName = old->systemName;
  fresh->systemVersion = old->systemVersion;
  fresh->deviceStatus = old->deviceStatus;
  fresh->unalignedMapFlag = old->unalignedMapFlag;
  fresh->hostArchiveCount = old->hostArchiveCount;
  fresh->hostArchiveIndex = old->hostArchiveIndex;
  fresh->hostArchives = old->hostArchives;
  // What the program's loads have used stays listed in later captures.
  fresh->compile.variantInUse = old->compile.variantInUse;
  fresh->compile.ioTypeInUse = old->compile.ioTypeInUse;
  fresh->compile.hostVersion = old->compile.hostVersion;
  fresh->loadState = kNothingLoaded;
  SetModelInSlot(slot, fresh);  // frees the old model
}

HostRecord* SystemCompiler::FindHostRecordByEsn(const EsnBytes& esn) {
  for (int i = 0; i < hostRecordCount && i < static_cast<int>(kMaxHostRecords); ++i)
    if (hostRecords[static_cast<std::size_t>(i)].esn == esn) return &hostRecords[static_cast<std::size_t>(i)];
  devicelink::BlackboxMark(kCaptureTrace, -7);
  return nullptr;
}

const UnitRecord* SystemCompiler::FindUnitByEsn(const EsnBytes& esn) const {
  // A second ESN whose first byte is 0 is no ESN at all.
  for (const UnitRecord& u : units)
    if (u.secondEsn[0] != 0 && u.secondEsn == esn) return &u;
  for (const UnitRecord& u : units)
    if (u.esn == esn) return &u;
  return nullptr;
}

UnitRecord* SystemCompiler::FindUnitByEsn(const EsnBytes& esn) {
  return const_cast<UnitRecord*>(std::as_const(*this).FindUnitByEsn(esn));
}

UnitRecord* SystemCompiler::FindUnitByEsnText(std::string_view text) {
  const std::string_view wanted = text.substr(0, 16);
  for (UnitRecord& u : units)
    if (u.esnText == wanted) return &u;
  return nullptr;
}

UnitRecord* SystemCompiler::FindUnitByKey(uint16_t key) {
  for (UnitRecord& u : units)
    if (u.unitKey == key) return &u;
  return nullptr;
}

int SystemCompiler::CardKindIndex(int code) { return sysdef::CardKindIndex(code); }

void SystemCompiler::FreeRecordBuffers(UnitRecord& record) {
  record.ioEntries = {};
  record.bitTable = {};
  record.parameterEntries = {};
  record.declarationStream = {};
  record.valueImage = {};
  record.valueMask = {};
  record.name = {};
  record.spareSlots = {};
}

}  // namespace sysdef
