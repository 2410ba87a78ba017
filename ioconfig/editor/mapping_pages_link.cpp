/*
 * Adapts the IoConfigDlg window to the mapping pages, holding the dialog by reference alongside
 * least_ (from MakeLeastMappingPages), page_ and autoMap_. page_ and autoMap_ are built on this
 * link, and autoMap_ also gets page_. Calls from the pages come back here and go to the dialog's
 * own fields and methods: its connections, current view, bus type, tree selection, optional tabs
 * and route. MakeMappingPages hands the link out as a MappingPages.
 */
#include "ioconfig/editor/mapping_pages_link.h"

#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"

namespace ioconfig {

MappingPagesLink::MappingPagesLink(IoConfigDlg& dialog)
    : d_(dialog), least_(MakeLeastMappingPages(dialog)), page_(*this), autoMap_(*this, page_) {
  // The page can ask for the AutoMap group to be shown without holding autoMap_ itself. The lambda
  // captures this, so it works only while the link lives.
  page_.SetAutoMapGroupShow([this] { autoMap_.ShowAutoMapGroup(); });
}

void MappingPagesLink::SetupAutoMapColumns() {
  // The AutoMap tab's rows are read through the page too.
  page_.AttachRowSources();
  // The page attaches its row sources before the AutoMap columns are set up.
  autoMap_.SetupAutoMapColumns();
}

void MappingPagesLink::RequestListRebuild() {
  page_.RequestListRebuild();
  // Another system, or this one again after leaving it: its stored settings count.
  autoMap_.ForgetGroups();
}

void MappingPagesLink::ShowAutoMapControls(bool show) { d_.ShowAutoMapControls(show); }

ui::Dialog& MappingPagesLink::Window() { return d_; }

Connections MappingPagesLink::Db() {
  // The three connections are taken from the dialog's db_ in this order: catalogue, current user,
  // current scratch.
  return {d_.db_.Catalogue(), d_.db_.CurrentUser(), d_.db_.CurrentScratch()};
}

FrameTab MappingPagesLink::CurrentTab() {
  // Each EditorView maps to the FrameTab of the same name. kNone, and any value not listed, falls
  // through to FrameTab::kNone.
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

// The stored value is treated as a flag, so any nonzero value means true.
bool MappingPagesLink::ShowByteRanges() { return d_.showByteRanges_ != 0; }

int MappingPagesLink::V1CompatMode() { return d_.v1CompatMode_; }

// Gives the system name of whichever item is selected in the system tree.
CString MappingPagesLink::SelectedTreeSystem() { return d_.ItemSystemName(d_.Tree(kSystemTree).GetSelected()); }

void MappingPagesLink::RebuildOptionalTabs(int systemId) { d_.RebuildOptionalTabs(systemId); }

void MappingPagesLink::LayoutControls() { d_.LayoutControls(); }

IoConfigurationResult MappingPagesLink::RunIoConfiguration(int /*unitId*/, int /*cardId*/, int /*ioId*/) {
  // The IO Configuration dialog comes with the frame's own launcher; until
  // then nothing is opened and nothing changes.
  return {};
}

void MappingPagesLink::ReplanRoutes(int systemId) {
  // Optimises first, so the cycle status and the child list that follow show the plan just made.
  d_.route_->OptimiseRoute(systemId);
  d_.route_->ShowRouteCycleStatus();
  d_.route_->RefreshRouteChildList();
}

std::unique_ptr<MappingPages> MakeMappingPages(IoConfigDlg& dialog) {
  // The caller owns the link and sees it only as the MappingPages interface.
  return std::make_unique<MappingPagesLink>(dialog);
}

}  // namespace ioconfig
