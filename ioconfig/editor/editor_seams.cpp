#include "ioconfig/editor/editor_seams.h"

#include <string>
#include <vector>

#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 41050;

struct Column {
  std::string heading;
  int width;
};

void SetColumns(ui::ReportCtrl list, const std::vector<Column>& columns) {
  list.SetItemCount(0);
  list.DeleteAllItems();
  list.DeleteAllColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    list.InsertColumn(static_cast<int>(i), columns[i].heading, ui::ReportCtrl::kAlignLeft, columns[i].width);
  }
}

// Columns sharing the list's width by weight.
std::vector<Column> Weighted(ui::ReportCtrl list, const std::vector<std::pair<std::string, int>>& weights) {
  int sum = 0;
  for (const auto& w : weights) sum += w.second;
  const int width = list.GetRect().Width() - 4;
  std::vector<Column> columns;
  for (const auto& [heading, weight] : weights) columns.push_back({heading, width * weight / sum});
  return columns;
}

}  // namespace

// The least form of the mapping pages: the columns each view names, no rows.
class LeastMappingPages final : public MappingPages {
public:
  explicit LeastMappingPages(IoConfigDlg& dialog) : d_(dialog) {}

  void ResetMappingEditLists() override {
    configdb::SqlExec(d_.db_.CurrentScratch(), "DROP TABLE IF EXISTS LIST2", kTrace + 1);
    const bool directIo = d_.RangeIsDirectIo();
    const bool reverse = d_.Button(kReverseView).GetCheck();
    SetEditList(kMapListLeft, directIo || reverse, directIo && !reverse ? "Controlling Unit" : "Unit", {"Status", "Bits"},
                "Address list");
    SetEditList(kMapListMiddle, directIo || !reverse, directIo && reverse ? "Controlling Unit" : "Mapped Unit", {"Bit"},
                "Mapped address");
    SetEditList(kMapListRight, directIo || !reverse, "Free Unit", {"Bit", "Map"}, "Available addr");
  }

  void SetupPlaybackPage() override {
    for (const char* table : {"LIST2", "LIST3", "LIST4"}) {
      configdb::SqlExec(d_.db_.CurrentScratch(), CString("DROP TABLE IF EXISTS ") + table, kTrace + 2);
    }
    ui::ReportCtrl left = d_.Report(kMapListLeft);
    SetColumns(left, Weighted(left, {{"Unit", 4}, {"Card", 1}, {"IO", 1}, {"Status", 2}}));
    ui::ReportCtrl middle = d_.Report(kMapListMiddle);
    SetColumns(middle, Weighted(middle, {{"Mapped playback IO", 1}}));
    ui::ReportCtrl right = d_.Report(kMapListRight);
    SetColumns(right, Weighted(right, {{"Available playback IO", 1}}));
  }

  void SetupMappingViewColumns() override {
    ui::ReportCtrl list = d_.Report(kSystemsList);
    const CString bus = d_.mappingSystem_.busType.IsEmpty() ? d_.currentBusType_ : d_.mappingSystem_.busType;
    const bool modbus = bus.EqualsNoCase("MODBUS");
    std::vector<std::pair<std::string, int>> weights;
    weights.push_back({modbus && d_.Combo(kAddressKindCombo).GetCurSel() == 0 && d_.showByteRanges_ != 0
                           ? std::string("OSR Addr")
                           : AddressHeading(bus),
                       10});
    if (modbus && d_.mappingSystem_.v1Compat) weights.push_back({"v1 Addr", 17});
    if (modbus) {
      for (const char* register_ : {"Bit Out", "Bit In", "Word Out", "Word In"}) weights.push_back({register_, 9});
    }
    for (const auto& column : std::vector<std::pair<std::string, int>>{
             {"Unit", 12}, {"Card", 9}, {"IO", 6}, {"IO Type", 8}, {"Parameter", 10}, {"Playback", 10}}) {
      weights.push_back(column);
    }
    SetColumns(list, Weighted(list, weights));
    FillRanges(d_.Combo(kBusCombo));
  }

  void BuildMappingView() override { d_.Report(kSystemsList).SetItemCount(0); }
  void SortMappingView() override {}

  void SetupDirectMappingColumns() override {
    ui::ReportCtrl list = d_.Report(kSystemsList);
    SetColumns(list, Weighted(list, {{"Input Unit ESN", 3}, {"Unit Name", 3}, {"Card", 1}, {"Type", 1}, {"Parameter", 2},
                                     {"Output Unit ESN", 3}, {"Unit Name", 3}, {"Card", 1}, {"Type", 1}, {"Parameter", 2}}));
  }
  void RefreshDirectMappingView() override { d_.Report(kSystemsList).SetItemCount(0); }

  void SetupAutoMapColumns() override {
    ui::ReportCtrl list = d_.Report(kMapListLeft);
    SetColumns(list, Weighted(list, {{"Parameter", 4}, {"Addr Range", 3}, {"Allocate", 2}, {"Min Size", 2}, {"Start", 2}}));
  }
  void BuildAutoMapGroups(const CString& /*busName*/) override { d_.Report(kMapListLeft).SetItemCount(0); }

  void ClearMappingView() override {
    d_.Report(kSystemsList).SetItemCount(0);
    if (d_.db_.CurrentScratch() != nullptr) configdb::SqlExec(d_.db_.CurrentScratch(), "DELETE FROM LIST1", kTrace + 3);
  }

  void FillAddressRangeCombo(const CString& /*systemName*/) override { FillRanges(d_.Combo(kRangeCombo)); }

  void FillChannelSlotFilter() override {
    ui::ComboCtrl combo = d_.Combo(kFilterCombo);
    combo.ResetContent();
    if (d_.currentBusType_.EqualsNoCase("IVC MUX")) {
      combo.AddString("All channels");
    } else if (d_.currentBusType_.EqualsNoCase("ELGAL")) {
      combo.AddString("All slots");
    } else {
      combo.Show(false);
      return;
    }
    combo.SetCurSel(0);
  }

  void SetAddressColumnHeader(bool /*forCurrentBus*/) override {}
  int FindFirstMappedRow(const ItemPath& /*item*/) override { return -1; }
  void RefreshMappingPage() override {}
  void ResetIoFilterForBus() override {}
  void ForgetBuiltLists() override {}
  void RequestListRebuild() override {}

private:
  // "(Full Range)" and the current bus's ranges of the catalogue.
  void FillRanges(ui::ComboCtrl combo) {
    combo.ResetContent();
    combo.AddString("(Full Range)");
    configdb::SqlRows rows(d_.db_.Catalogue(),
                           "SELECT DataType, Access FROM MapAddressRangeView WHERE BUSType = ? ORDER BY Start",
                           kTrace + 4, {d_.currentBusType_});
    while (rows.Next()) combo.AddString((rows.Text(0) + "_" + rows.Text(1)).str());
    combo.SetCurSel(0);
  }

  // The parameter form (unit, card, I/O, parameter and the list's own
  // columns) or the address form of one Mapping Edit list.
  void SetEditList(int id, bool parameterForm, const std::string& first, const std::vector<std::string>& extra,
                   const std::string& address) {
    ui::ReportCtrl list = d_.Report(id);
    std::vector<Column> columns;
    if (parameterForm) {
      columns = {{first, list.TextWidth("88888888888888888")},
                 {"Card", list.TextWidth("Card") + 12},
                 {"IO", list.TextWidth("IO") + 12},
                 {"Param", list.TextWidth("Params00000")}};
      for (const std::string& heading : extra) columns.push_back({heading, list.TextWidth(heading) + 12});
    } else {
      columns = {{address, list.TextWidth("Do not map") + 6}};
      if (id != kMapListLeft) columns.push_back({"Map", list.TextWidth("Status") + 12});
    }
    SetColumns(list, columns);
  }

  // "Modbus Addr", "IVC Pro Addr", "Elgal Addr", "Parallel controller Addr".
  static std::string AddressHeading(const CString& bus) {
    if (bus.IsEmpty()) return "Address";
    CString rest = bus;
    const bool ivc = rest.StartsWith("IVC ");
    if (ivc) rest = rest.Mid(4);
    rest.MakeLower();
    if (!rest.IsEmpty()) rest.SetAt(0, static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))));
    return (ivc ? "IVC " : "") + rest.str() + " Addr";
  }

  IoConfigDlg& d_;
};

// The least form of the Route tab: its unit list's columns, an empty tree.
class LeastRoutePage final : public RoutePage {
public:
  explicit LeastRoutePage(IoConfigDlg& dialog) : d_(dialog) {}
  void RefreshRouteTab(bool rebuild) override {
    ui::ReportCtrl list = d_.Report(kRouteList);
    SetColumns(list, Weighted(list, {{"SAF", 1}, {"Type", 2}, {"ESN", 4}, {"Description", 6}}));
    if (!rebuild) return;
    ui::ComboCtrl cycles = d_.Combo(kFilterCombo);
    cycles.ResetContent();
    cycles.AddString("Select cycle");
    for (int cycle : {4, 8, 16, 32, 64}) cycles.AddString(std::to_string(cycle) + " second Cycle");
    cycles.SetCurSel(0);
  }
  int OptimiseRoute(int /*systemId*/) override { return -1; }
  void ShowRouteCycleStatus() override {
    d_.SetItemText(kSummary, "");
    d_.SetItemText(kSummary2, "");
  }
  void RefreshRouteChildList() override {}
  void FillOptimiseCombo() override {}
  void FillCycleCombo() override {}
  // Without a planner no cycle is known to be too small.
  int MinRouteCycle(int /*systemId*/) override { return 0; }
  int LoadRouteGroupTable(int /*systemId*/) override { return 0; }
  void ExportRouteFile(const CString& /*systemName*/, const CString& /*folder*/, const CString& /*text*/) override {}
  void RequestTreeRebuild() override {}

private:
  IoConfigDlg& d_;
};

// Nothing is written until the system definition writes it.
class LeastSystemFiles final : public SystemFiles {
public:
  CString ExportSystemFiles(const CString& /*systemName*/) override { return CString(); }
  CString GenerateSystemFiles(const CString& /*systemName*/) override { return CString(); }
  void WriteManifest(const CString& /*busType*/, int /*limit*/) override {}
};

// Nothing is imported: an automatic import reads as failed, so the host is
// never programmed after it.
class LeastSystemImport final : public SystemImport {
public:
  int ImportSystem(const CString& /*path*/, const CString& /*text*/) override { return -1; }
  CString EnsureTvzBackup(const CString& /*baseFolder*/, const CString& /*systemName*/,
                          const CString& /*stamp*/) override {
    return CString();
  }
  void ExportElgalConfigText(const CString& /*systemName*/) override {}
};

class LeastSettingsDialogs final : public SettingsDialogs {
public:
  bool EditRadioCompliance(int /*systemId*/, sqlite3* /*user*/, sqlite3* /*catalogue*/) override { return false; }
  bool EditUnitSetup(int /*unitId*/, sqlite3* /*scratch*/, sqlite3* /*user*/, sqlite3* /*catalogue*/) override {
    return false;
  }
};

std::unique_ptr<MappingPages> MakeLeastMappingPages(IoConfigDlg& dialog) {
  return std::make_unique<LeastMappingPages>(dialog);
}

std::unique_ptr<RoutePage> MakeLeastRoutePage(IoConfigDlg& dialog) { return std::make_unique<LeastRoutePage>(dialog); }

std::unique_ptr<SystemFiles> MakeLeastSystemFiles() { return std::make_unique<LeastSystemFiles>(); }
std::unique_ptr<SystemImport> MakeLeastSystemImport() { return std::make_unique<LeastSystemImport>(); }
std::unique_ptr<SettingsDialogs> MakeLeastSettingsDialogs() { return std::make_unique<LeastSettingsDialogs>(); }

}  // namespace ioconfig
