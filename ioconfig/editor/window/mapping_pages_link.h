#pragma once
// The mapping workspace's pages in the window: the Mapping Edit page and
// the Playback tab (ioconfig/mapping/page/mapping_page.h), the Mapping View and
// the Direct Mapping View (mapping_view_page.h) and the AutoMap tab
// (ioconfig/mapping/automap/automap_tab.h) behind the frame's MappingPages, with the
// window as the pages' MappingFrame.
#include <memory>

#include "ioconfig/editor/window/editor_seams.h"
#include "ioconfig/mapping/automap/automap_tab.h"
#include "ioconfig/mapping/convert_to_modbus.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ioconfig/mapping/page/mapping_view_page.h"

namespace ioconfig {

// "Config Elgal Cards" edits the Elgal slots in the window's settings dialogs.
class SettingsElgalCards final : public ElgalCardsDialog {
public:
  explicit SettingsElgalCards(IoConfigDlg& dialog) : d_(dialog) {}
  bool Run(sqlite3* catalogue, sqlite3* user, int systemId) override;

private:
  IoConfigDlg& d_;
};

class MappingPagesLink final : public MappingPages, public MappingFrame {
public:
  explicit MappingPagesLink(IoConfigDlg& dialog);

  MappingPage& Page() { return page_; }
  AutoMapTab& AutoMap() { return autoMap_; }

  // The tree's "Convert Mapping to Modbus" of the system: asks, converts
  // (ioconfig/mapping/convert_to_modbus.h) and brings the window up to
  // date. A failure is reported; another bus is left alone silently.
  ConvertResult OnConvertMappingToModbus(int systemId, const CString& target);
  MappingViewPage& View() { return view_; }

  // MappingPages.
  void ResetMappingEditLists() override { page_.ResetMappingEditLists(); }
  void SetupPlaybackPage() override { page_.SetupPlaybackPage(); }
  void SetupMappingViewColumns() override { view_.SetupColumns(); }
  void BuildMappingView() override { view_.Build(); }
  void SortMappingView() override { view_.Sort(); }
  void SetupDirectMappingColumns() override { view_.SetupDirectColumns(); }
  void RefreshDirectMappingView() override { view_.RefreshDirect(); }
  void SetupAutoMapColumns() override;
  void BuildAutoMapGroups(const CString& /*busName*/) override { autoMap_.BuildAutoMapGroups(); }
  void ClearMappingView() override { view_.Clear(); }
  void FillAddressRangeCombo(const CString& systemName) override { page_.FillAddressRangeCombo(systemName); }
  void FillChannelSlotFilter() override { page_.FillChannelSlotFilter(); }
  void SetAddressColumnHeader(bool busViews) override { page_.SetAddressColumnHeader(busViews); }
  int FindFirstMappedRow(const ItemPath& item) override;
  void RefreshMappingPage() override { page_.RefreshMappingPage(); }
  void ResetIoFilterForBus() override { page_.ResetIoFilterForBus(); }
  void ForgetBuiltLists() override { page_.RequestListRebuild(); }
  void RequestListRebuild() override;
  void OnPlaybackSupport() override { page_.OnPlaybackSupport(); }
  void OnConfigElgalCards(int systemId) override { page_.OnConfigElgalCards(systemId); }
  void ClearSystemPlayback(int systemId) override { page_.ClearSystemPlayback(systemId); }
  void SaveAutoMapSettings(int systemId) override { autoMap_.SaveAutoMapSettings(systemId); }
  void ConvertMappingToModbus(int systemId, const CString& target) override {
    OnConvertMappingToModbus(systemId, target);
  }

  // MappingFrame.
  ui::Dialog& Window() override;
  Connections Db() override;
  FrameTab CurrentTab() override;
  CString CurrentBusType() override;
  bool ShowByteRanges() override;
  int V1CompatMode() override;
  CString SelectedTreeSystem() override;
  void RebuildOptionalTabs(int systemId) override;
  void LayoutControls() override;
  IoConfigurationResult RunIoConfiguration(int unitId, int cardId, int ioId) override;
  void ReplanRoutes(int systemId) override;
  void RouteCycleChanged() override;
  ElgalCardsDialog& ElgalCards() override { return elgalCards_; }
  void ShowAutoMapControls(bool show) override;

private:
  IoConfigDlg& d_;
  SettingsElgalCards elgalCards_;
  MappingPage page_;
  MappingViewPage view_;
  AutoMapTab autoMap_;
};

std::unique_ptr<MappingPages> MakeMappingPages(IoConfigDlg& dialog);

}  // namespace ioconfig
