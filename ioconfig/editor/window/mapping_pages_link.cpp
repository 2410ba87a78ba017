// The mapping workspace's pages in the window (mapping_pages_link.h).
#include "ioconfig/editor/window/mapping_pages_link.h"

#include "configdb/workingcopy/host_records.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ioconfig/mapping/convert_to_modbus.h"
#include "ioconfig/mapping/range/range_mapping.h"
#include "ui/interaction.h"

namespace ioconfig {

// view_ is given a callback that stops the dialog's Builder(). view_ and autoMap_ both work
// through page_.
MappingPagesLink::MappingPagesLink(IoConfigDlg& dialog)
    : d_(dialog),
      elgalCards_(dialog),
      page_(*this),
      view_(*this, page_, [&dialog] { dialog.Builder().Stop(); }),
      autoMap_(*this, page_) {
  // The page's request to show the AutoMap group is routed to autoMap_. The page takes ownership
  // of a RangeMapping built on this link and the page.
  page_.SetAutoMapGroupShow([this] { autoMap_.ShowAutoMapGroup(); });
  page_.SetRangeMapping(std::make_unique<RangeMapping>(*this, page_));
}

// The result is that of the settings' own ElgalCards editor for that system.
bool SettingsElgalCards::Run(sqlite3* catalogue, sqlite3* user, int systemId) {
  return d_.Settings().EditElgalCards(systemId, user, catalogue);
}

// The method returns kNotApplicable when CanConvertMapping refuses, and kDeclined unless the user
// answers Yes, which is not the default button. Only a kConverted result goes on to update the
// window.
ConvertResult MappingPagesLink::OnConvertMappingToModbus(int systemId, const CString& target) {
  sqlite3* user = d_.db_.CurrentUser();
  if (!CanConvertMapping(user, systemId, target)) return {ConvertStatus::kNotApplicable, 0};
  if (ui::MessageBox(kConvertQuestion, kConvertCaption,
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, &d_) != ui::IDYES) {
    return {ConvertStatus::kDeclined, 0};
  }
  ConvertResult result;
  {
    // The inner scope ends the wait cursor before the window is updated.
    ui::WaitCursor busy;
    result = ioconfig::ConvertMappingToModbus(user, systemId, target);
  }
  // A failure has been reported and changed nothing.
  if (result.status != ConvertStatus::kConverted) return result;
  // The system's name is read back by ID, because the title, the tree label and the range combo
  // all use it.
  const CString name = configdb::SqlQueryText(user, "SELECT SystemName FROM TempSystems WHERE SystemID = ?", 41062,
                                              {configdb::IntToStr(systemId)});
  d_.currentBusType_ = "MODBUS";
  d_.Item(kSaveButton).Enable(true);
  d_.Item(kEditButton).Enable(false);
  d_.currentSystem_ = name;
  ui::TreeCtrl tree = d_.Tree(kSystemTree);
  const ui::TreeItem item = tree.GetSelected();
  // Only the selected tree item is relabelled. With nothing selected, the tree is left as it is.
  if (item != ui::kNoItem) {
    tree.SetItemText(item, name.str() + "    MODBUS");
    // Its host item names the bus too.
    const ui::TreeItem host = tree.GetChild(item);
    if (host != ui::kNoItem && configdb::IsHostTreeItem(tree.GetItemText(host))) {
      tree.SetItemText(host, FormatHostLabel("MODBUS").str());
    }
  }
  d_.UpdateTitle(systemId);
  // Byte ranges are switched off and the range combo is emptied before it is refilled for the new
  // bus.
  d_.showByteRanges_ = 0;
  d_.Combo(kRangeCombo).ResetContent();
  page_.FillAddressRangeCombo(name);
  return result;
}

// The path's depth picks the level: 1 is a system, 2 a unit, 3 a card and 4 an IO. Any other depth
// gives -1. The system's bus type is looked up by name and passed along.
int MappingPagesLink::FindFirstMappedRow(const ItemPath& item) {
  sqlite3* user = d_.db_.CurrentUser();
  const CString system = SystemNameOfPath(item);
  const CString bus = configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemName = ?", 41060, {system});
  switch (PathDepth(item)) {
    case 1: return view_.FindFirstMappedRow(MappedItemLevel::kSystem, configdb::GetSystemId(user, system), bus);
    case 2: {
      const int unit = UnitIdOfPath(user, item);
      // A host has nothing mapped of its own.
      if (configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempBaseUnit WHERE IsHost = 1 AND UnitID = ?", 41061,
                                {configdb::IntToStr(unit)}) > 0) {
        return -1;
      }
      return view_.FindFirstMappedRow(MappedItemLevel::kUnit, unit, bus);
    }
    case 3: return view_.FindFirstMappedRow(MappedItemLevel::kCard, CardIdOfPath(user, item), bus);
    case 4: return view_.FindFirstMappedRow(MappedItemLevel::kIo, IOIdOfPath(user, item), bus);
    default: break;
  }
  return -1;
}

void MappingPagesLink::SetupAutoMapColumns() {
  // The AutoMap tab's rows are read through the page too.
  page_.AttachRowSources();
  autoMap_.SetupAutoMapColumns();
}

void MappingPagesLink::RequestListRebuild() {
  page_.RequestListRebuild();
  // Another system, or this one again after leaving it: its stored settings count.
  autoMap_.ForgetGroups();
}

void MappingPagesLink::ShowAutoMapControls(bool show) { d_.ShowAutoMapControls(show); }

ui::Dialog& MappingPagesLink::Window() { return d_; }

// The connections are given in the order catalogue, current user, current scratch.
Connections MappingPagesLink::Db() {
  return {d_.db_.Catalogue(), d_.db_.CurrentUser(), d_.db_.CurrentScratch()};
}

// kNone, and any view not listed, maps to FrameTab::kNone.
FrameTab MappingPagesLink::CurrentTab() {
  switch (d_.CurrentView()) {
    case EditorView::kSystem: return FrameTab::kSystem;
    case EditorView::kMappingEdit: return FrameTab::kMappingEdit;
    case EditorView::kMappingView: return FrameTab::kMappingView;
    case EditorView::kDirectMappingView: return FrameTab::kDirectMappingView;
    case EditorView::kRoute: return FrameTab::kRoute;
    case EditorView::kPlayback: return FrameTab::kPlayback;
    case EditorView::kAutoMap: return FrameTab::kAutoMap;
    case EditorView::kNone: break;
  }
  return FrameTab::kNone;
}

CString MappingPagesLink::CurrentBusType() { return d_.currentBusType_; }

bool MappingPagesLink::ShowByteRanges() { return d_.showByteRanges_ != 0; }

int MappingPagesLink::V1CompatMode() { return d_.v1CompatMode_; }

CString MappingPagesLink::SelectedTreeSystem() { return d_.ItemSystemName(d_.Tree(kSystemTree).GetSelected()); }

void MappingPagesLink::RebuildOptionalTabs(int systemId) { d_.RebuildOptionalTabs(systemId); }

void MappingPagesLink::LayoutControls() { d_.LayoutControls(); }

// The head IO of a serial array is derived from ioId. Only the changed and wantsSave flags of the
// outcome are passed back.
IoConfigurationResult MappingPagesLink::RunIoConfiguration(int unitId, int cardId, int ioId) {
  IoConfigRequest request;
  request.catalogue = d_.db_.Catalogue();
  request.user = d_.db_.CurrentUser();
  request.unitId = unitId;
  request.cardId = cardId;
  request.ioId = ioId;
  request.headIoId = SerialArrayHeadIOId(request.user, ioId);
  const IoConfigOutcome outcome = d_.ioConfig_->Run(request);
  return {outcome.changed, outcome.wantsSave};
}

// The route is optimised first, so that the cycle status and the child list both show the
// optimised route.
void MappingPagesLink::ReplanRoutes(int systemId) {
  d_.route_->OptimiseRoute(systemId);
  d_.route_->ShowRouteCycleStatus();
  d_.route_->RefreshRouteChildList();
}

void MappingPagesLink::RouteCycleChanged() { d_.route_->OnRouteCycleChange(); }

// The link holds a reference to the dialog, so the dialog must outlive the returned object.
std::unique_ptr<MappingPages> MakeMappingPages(IoConfigDlg& dialog) {
  return std::make_unique<MappingPagesLink>(dialog);
}

}  // namespace ioconfig
