// The AutoMap tab of the configuration tool's window (automap_tab.h).
#include "ioconfig/mapping/automap/automap_tab.h"

#include <cstdio>
#include <cstdlib>

#include "configdb/lookups/record_lookups.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/mapping/automap/automap_controls.h"
#include "ioconfig/mapping/automap/automap_perform.h"
#include "ioconfig/mapping/automap/automap_scratch.h"
#include "ioconfig/mapping/automap/automap_settings_file.h"
#include "ioconfig/mapping/automap/automap_store.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ioconfig/mapping/page/page_controls.h"
#include "ioconfig/mapping/page/range_combos.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/data_exchange.h"
#include "ui/interaction.h"

namespace ioconfig {

namespace {

// ImportSettingsFile allocates this many bytes and reads no more, so bytes past it are never read;
// CheckAutoMapSettingsText judges the text cut to this length.
constexpr std::size_t kMostRead = 64 * 1024;  // far past the file's limit: enough to call it too long

// One report column: its heading and a sample text whose measured width (TextWidth) becomes the
// column's width.
struct Column {
  const char* heading;
  const char* sample;
};
// The columns in display order; SetupAutoMapColumns inserts exactly eight, so this table must keep
// eight entries.
constexpr Column kColumns[] = {{"Parameter", "Serial  Array  ReadXX"}, {"Map", "(22222)XX"},
                               {"Addr Range", "Word ReadXX"},          {"Allocate", "AllocateXX"},
                               {"IOs", "8888XX"},                      {"Min Size", "Min SizeXX"},
                               {"Start", "[22222]XX"},                 {"End", "[22222]XX"}};

// A warning box with the program's caption and a single OK button.
void Exclaim(const CString& text) {
  ui::MessageBox(text.str(), ui::kProgramCaption, platform::kMbOk | platform::kMbIconWarning);
}

// A message naming the file as "%.44s" would: its first 44 characters.
CString Named(const char* before, const std::string& path, const char* after = "") {
  // A path shorter than 44 characters is kept whole, because substr clamps the count to the
  // string's end.
  return CString(before) + path.substr(0, 44) + after;
}

// Adds ".txt" only when the last path segment has no dot, with '/' as the only separator:
// "out/AutoMap" and "a.d/AutoMap" (dot before the slash) gain ".txt", and "AutoMap.csv" is kept as
// it is.
std::string WithTxt(std::string path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".txt";
  return path;
}

}  // namespace

// Builds a throwaway page state with the bus fixed to "MODBUS", whatever the system's own bus. The
// range entries are filled from the catalogue only to learn the range kind index, and the alias
// starts are loaded from the catalogue and user databases before AutoMapRangesOf converts the
// state.
AutoMapRanges AutoMapRangesForSystem(const Connections& db, int systemId, bool showByteRanges) {
  MappingPageState state;
  state.systemId = systemId;
  state.busType = "MODBUS";
  state.showByteRanges = showByteRanges;
  const RangeComboFill fill = FillRangeEntries(ReadBusRanges(db.catalogue, state.busType), true, showByteRanges, false, 0);
  state.rangeKindIndex = fill.kindIndex;
  LoadRangeAliasStarts(db.catalogue, db.user, state);
  return AutoMapRangesOf(state);
}

// Handlers are bound at construction and capture this, so the tab must outlive the window's
// bindings.
AutoMapTab::AutoMapTab(MappingFrame& frame, MappingPage& page) : frame_(frame), page_(page) { MapMessages(); }

void AutoMapTab::MapMessages() {
  ui::Dialog& w = Window();
  for (int id : {automap::kTakePart, automap::kFollowOn, automap::kSpecifyAddress, automap::kMinimum,
                 automap::kSpecifySize}) {
    // All five buttons lead to OnPanelChange, which reads the whole panel back rather than the one
    // control that changed.
    w.On(ui::BN_CLICKED, id, [this] { OnPanelChange(); });
  }
  w.On(ui::EN_CHANGE, automap::kStartEdit, [this] { OnPanelChange(); });
  w.On(ui::EN_CHANGE, automap::kSizeEdit, [this] { OnPanelChange(); });
  // Selection changes of this combo are applied only while the AutoMap tab is current; at other
  // times the notification is ignored.
  w.On(ui::CBN_SELCHANGE, automap::kRangeCombo, [this] {
    if (frame_.CurrentTab() == FrameTab::kAutoMap) OnPanelChange();
  });
  w.On(ui::BN_CLICKED, automap::kUp, [this] { OnUp(); });
  w.On(ui::BN_CLICKED, automap::kDown, [this] { OnDown(); });
  w.On(ui::BN_CLICKED, automap::kPerform, [this] { OnPerform(); });
  w.On(ui::BN_CLICKED, automap::kImport, [this] { OnImport(); });
  w.On(ui::BN_CLICKED, automap::kExport, [this] { OnExport(); });
}

void AutoMapTab::SetupAutoMapColumns() {
  ui::Dialog& w = Window();
  ui::ComboCtrl combo = w.Combo(automap::kRangeCombo);
  combo.ResetContent();
  // Every kind from 0 through kAutoMapNoKind inclusive, each item carrying its kind as item data.
  // Readers use that data, not the item index, because ShowAutoMapGroup later lists only a group's
  // offered kinds.
  for (int kind = 0; kind <= kAutoMapNoKind; ++kind) combo.SetItemData(combo.AddString(AutoMapRangeName(kind)), kind);
  ui::ReportCtrl list = w.Report(automap::kGroupList);
  list.SetItemCount(0);
  list.DeleteAllColumns();
  for (int c = 0; c < 8; ++c) {
    list.InsertColumn(c, kColumns[c].heading, ui::ReportCtrl::kAlignCenter, list.TextWidth(kColumns[c].sample));
  }
  const PageContext page = page_.Context();
  // Prepares the AutoMap tables for the system selected on the page, after the list has been
  // emptied.
  PrepareAutoMapTables(frame_.Db(), page.State().systemId);
}

void AutoMapTab::BuildAutoMapGroups() {
  const Connections db = frame_.Db();
  const PageContext page = page_.Context();
  ui::ReportCtrl list = Window().Report(automap::kGroupList);
  list.SetItemCount(0);
  // A different system drops the table so that it is rebuilt; the same system keeps the user's
  // unsaved edits.
  if (page.State().systemId != systemId_) table_ = AutoMapGroupTable{};
  // systemId_ is set before any import below, so the import's save goes to this system.
  systemId_ = page.State().systemId;
  ui::ComboCtrl systems = Window().Combo(automap::kSystemsCombo);
  // The systems combo's current text, or empty when nothing is selected; Export writes it into the
  // settings file.
  systemName_ = systems.GetCurSel() >= 0 ? CString(systems.GetItemText(systems.GetCurSel())) : CString();
  ranges_ = AutoMapRangesForSystem(db, systemId_, frame_.ShowByteRanges());
  const bool fresh = !table_.Built();
  // Too many groups: the list stays empty (its count was set to 0 above), and nothing is planned
  // or shown.
  if (fresh && !ReadAutoMapCatalogue(db.catalogue, table_)) {
    ui::MessageBox(kTooManyGroupsText, kTooManyGroupsCaption, platform::kMbOk);
    return;
  }
  // Counts are refreshed on every build, whether the table is fresh or kept.
  CountAutoMapGroups(db.scratch, table_, fresh);
  // A system with no stored settings takes the program folder's defaults file, quietly; if that
  // import fails, the build carries on without a message.
  if (fresh && !RestoreAutoMapSettings(db.user, systemId_, table_)) {
    ImportSettingsFile(platform::JoinInside(platform::ProgramFolder(), kAutoMapDefaultsFile), true);
  }
  // Plans and fills the list, then clears the selection mark, so ShowAutoMapGroup only shows the
  // controls.
  Replan();
  list.SetSelectionMark(-1);
  ShowAutoMapGroup();
  // Read last; ComposeAutoMapWarning uses it to warn that existing mappings will be erased.
  table_.hadMappings = SystemHasBusMappings(db.user, systemId_);
}

// Plans the layout over the current ranges and writes the rows to the scratch database, then sizes
// and refreshes the report. Every change to table_ should end here so that the list matches it.
void AutoMapTab::Replan() {
  PlanAutoMapLayout(table_, ranges_);
  WriteAutoMapList(frame_.Db().scratch, table_);
  ui::ReportCtrl list = Window().Report(automap::kGroupList);
  list.SetItemCount(table_.Count());
  list.RefreshRows();
}

int AutoMapTab::SelectedGroup() {
  const int row = ui::GetFirstSelectedItem(Window().Report(automap::kGroupList));
  // Gives -1 both when nothing is selected and when the selected row lies beyond the table.
  return row >= 0 && row < table_.Count() ? row : -1;
}

void AutoMapTab::SelectGroup(int position) {
  ui::ReportCtrl list = Window().Report(automap::kGroupList);
  // Keeps the selection single, then marks the row and scrolls it into view.
  for (int row : list.GetSelectedRows()) list.SetSelected(row, false);
  list.SetSelected(position, true);
  list.SetSelectionMark(position);
  list.EnsureVisible(position);
}

void AutoMapTab::ShowAutoMapGroup() {
  // The controls are shown even when no group is selected; only the filling of the panel needs a
  // selection.
  frame_.ShowAutoMapControls(true);
  const int p = SelectedGroup();
  if (p < 0) return;
  const AutoMapGroupRecord& g = table_.groups[p];
  ui::Dialog& w = Window();
  // Setting checks, texts and combo items raises the same notifications the user's clicks do;
  // filling_ makes OnPanelChange ignore them.
  filling_ = true;
  w.Button(automap::kTakePart).SetCheck(g.enabled);
  // Radio index 0 is Follow on (and below, Minimum); 1 is the specify option, the mirror of
  // ReadPanel's test != 1.
  w.CheckRadio(automap::kFollowOn, g.followOn ? 0 : 1);
  w.CheckRadio(automap::kMinimum, g.useMinimum ? 0 : 1);
  ui::ComboCtrl combo = w.Combo(automap::kRangeCombo);
  combo.ResetContent();
  // Only the kinds offered to this group are listed. If the group's own kind is not among them,
  // nothing is selected and ReadPanel reads -1.
  for (int kind : OfferedAutoMapKinds(g)) {
    const int item = combo.AddString(AutoMapRangeName(kind));
    combo.SetItemData(item, kind);
    if (kind == g.rangeKind) combo.SetCurSel(item);
  }
  w.SetItemText(automap::kSizeEdit, std::to_string(g.AllocateUnits()));
  w.SetItemText(automap::kStartEdit, std::to_string(g.startAddress));
  // Runs before filling_ is cleared, so its enabling does not count as an edit either.
  EnablePanelEdits();
  filling_ = false;
}

void AutoMapTab::EnablePanelEdits() {
  ui::Dialog& w = Window();
  // Each edit box is enabled only while its specify option (radio index 1) is checked.
  w.Item(automap::kStartEdit).Enable(w.GetCheckedRadio(automap::kFollowOn) == 1);
  w.Item(automap::kSizeEdit).Enable(w.GetCheckedRadio(automap::kMinimum) == 1);
}

AutoMapGroupEdit AutoMapTab::ReadPanel() {
  ui::Dialog& w = Window();
  AutoMapGroupEdit edit;
  edit.enabled = w.Button(automap::kTakePart).GetCheck();
  edit.followOn = w.GetCheckedRadio(automap::kFollowOn) != 1;
  // atoi gives 0 for empty or non-numeric text and stops at the first non-digit: "12ab" reads as
  // 12.
  edit.startAddress = std::atoi(w.GetItemText(automap::kStartEdit).c_str());
  edit.useMinimum = w.GetCheckedRadio(automap::kMinimum) != 1;
  edit.sizeUnits = std::atoi(w.GetItemText(automap::kSizeEdit).c_str());
  ui::ComboCtrl combo = w.Combo(automap::kRangeCombo);
  // -1 when the combo has no selection.
  edit.rangeKind = combo.GetCurSel() >= 0 ? static_cast<int>(combo.GetItemData(combo.GetCurSel())) : -1;
  return edit;
}

void AutoMapTab::OnPanelChange() {
  if (filling_) return;
  EnablePanelEdits();
  const int p = SelectedGroup();
  if (p < 0) return;
  // The edit is applied to the selected group. When its range changed, the group moves to
  // result.position, so the selection follows and the panel is reloaded under filling_.
  const AutoMapEditResult result = ApplyAutoMapGroupEdit(table_, p, ReadPanel());
  if (result.rangeChanged) {
    SelectGroup(result.position);
    ShowAutoMapGroup();
  }
  if (result.changed) MarkChanged();
  // Replans after every panel change, even when nothing changed; only real changes stamp the
  // system and enable Save.
  Replan();
}

void AutoMapTab::MarkChanged() {
  // Stamps the system modified in the user database and enables the Save button.
  configdb::TouchSystemModified(frame_.Db().user, systemId_);
  Window().Item(automap::kSaveButton).Enable(true);
}

void AutoMapTab::OnUp() {
  const int p = SelectedGroup();
  // p may be -1 here; MoveAutoMapGroupUp's false return leaves everything untouched. On success
  // the selection follows the group to p - 1.
  if (!MoveAutoMapGroupUp(table_, p)) return;
  SelectGroup(p - 1);
  Replan();
  MarkChanged();
}

void AutoMapTab::OnDown() {
  const int p = SelectedGroup();
  // On success the selection follows the group to p + 1.
  if (p < 0 || !MoveAutoMapGroupDown(table_, p)) return;
  SelectGroup(p + 1);
  Replan();
  MarkChanged();
}

void AutoMapTab::SaveAutoMapSettings(int systemId) {
  // Stores only the table of the system it belongs to, and only once the table is built. An empty
  // table stores nothing, so the button stays as it was.
  if (systemId != systemId_ || !table_.Built()) return;
  if (StoreAutoMapSettings(frame_.Db().user, systemId_, table_)) Window().Item(automap::kSaveButton).Enable(true);
}

void AutoMapTab::OnPerform() {
  ui::Dialog& w = Window();
  // The callback relabels the button only once the user has agreed and the work starts. The label
  // is restored below whatever the outcome.
  const AutoMapRun run = PerformAutoMap(frame_.Db(), systemId_, table_, ranges_, [&w] {
    w.SetItemText(automap::kPerform, "AutoMapping ...");
  });
  w.SetItemText(automap::kPerform, "Perform AutoMap");
  if (run != AutoMapRun::kDone) return;
  w.Item(automap::kSaveButton).Enable(true);
  // The mapping pages fill their range combos again and rebuild their lists.
  w.Combo(page::kMappingViewRangeCombo).ResetContent();
  w.Combo(page::kRangeCombo).ResetContent();
  frame_.ClearMappingView();
  page_.RequestListRebuild();
}

void AutoMapTab::OnExport() {
  // The text is composed before any file is chosen. The settings are then stored even if the user
  // cancels the dialog.
  const std::optional<std::string> text = ComposeAutoMapSettingsText(systemName_, table_, platform::GetClock().Now());
  if (!text) {
    Exclaim(kGeneratingErrorText);
    return;
  }
  SaveAutoMapSettings(systemId_);
  ui::FileRequest request;
  request.save = true;
  request.caption = "Export AutoMap Settings";
  request.initialPath = platform::JoinInside(platform::ProgramFolder(), "AutoMap.txt");
  request.filter = "Text file (*.txt)|*.txt";
  std::string path;
  if (!ui::ChooseFile(request, &path) || path.empty()) return;
  path = WithTxt(path);
  // "wb" writes ToDiskText's bytes unchanged, with no stdio line-end translation.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    Exclaim(Named("Error opening file ", path));
    return;
  }
  const std::string disk = ToDiskText(*text);
  const bool written = std::fwrite(disk.data(), 1, disk.size(), file) == disk.size();
  // A short write and a failed close produce the same message, and the file is closed in either
  // case.
  if (std::fclose(file) != 0 || !written) Exclaim(Named("Error writing file ", path));
}

void AutoMapTab::OnImport() {
  // Starts in the program folder; a cancelled dialog or an empty path does nothing.
  ui::FileRequest request;
  request.caption = "Import AutoMap Settings";
  request.initialPath = platform::ProgramFolder();
  request.filter = "Text file (*.txt)|*.txt";
  std::string path;
  if (!ui::ChooseFile(request, &path) || path.empty()) return;
  ImportSettingsFile(path, false);
}

bool AutoMapTab::ImportSettingsFile(const std::string& path, bool quiet) {
  // Shows the message only when not quiet, and returns false either way.
  const auto fail = [&](const CString& text) {
    if (!quiet) Exclaim(text);
    return false;
  };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return fail(Named("Error opening file ", path));
  std::string bytes(kMostRead, '\0');
  // The buffer is shrunk to the bytes actually read; a read error yields shorter text rather than
  // a failure.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  const std::string text = FromDiskText(bytes);
  switch (CheckAutoMapSettingsText(text)) {
    case AutoMapFileCheck::kTooLong: return fail(Named("File ", path, " is not a valid Automap file\n or it is too long."));
    case AutoMapFileCheck::kInvalid: return fail(Named("File ", path, " is not a valid Automap file"));
    case AutoMapFileCheck::kValid: break;
  }
  // Parses against table_, the current groups. Info messages below go through Exclaim directly, so
  // they appear even in quiet mode.
  const AutoMapFileContent content = ParseAutoMapSettingsText(text, table_);
  for (const CString& info : content.infos) Exclaim("AutoMap Settings Info\n" + info);
  // missingLine 0 means no data was missing.
  if (content.missingLine != 0) {
    CString message;
    message.Format("Error: missing data, line %u, column %u", static_cast<unsigned>(content.missingLine),
                   static_cast<unsigned>(content.missingColumn));
    return fail(message);
  }
  if (content.refused) return fail(Named("File ", path, " is not a valid Automap file"));
  // A valid file with no lines returns false without any message, even when not quiet.
  if (content.lines.empty()) return false;
  // The lines change the table, the layout is replanned, and the result is stored as the system's
  // settings.
  ApplyAutoMapFileLines(table_, content.lines);
  Replan();
  SaveAutoMapSettings(systemId_);
  return true;
}

}  // namespace ioconfig
