// "Copy System" (the systems list's or the tree's system) and "Copy Unit" (the
// selected unit item) (copy_commands.h).
#include "ioconfig/editor/transfer/copy_commands.h"

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/transfer/copy_system_dlg.h"
#include "ioconfig/editor/transfer/copy_units_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/transfer/system_copy_rules.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "ioconfig/editor/transfer/unit_copy.h"
#include "ioconfig/jobs/save_jobs.h"
#include "ioconfig/jobs/system_copy.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Base for this file's SQL trace numbers; each query adds its own offset.
constexpr unsigned kTrace = 41560;

void Show(IoConfigDlg& dialog, const UnitCopyMessage& message, unsigned icon) {
  // An empty message shows nothing, so callers can pass any status message.
  if (message.text.IsEmpty()) return;
  ui::MessageBox(message.text.str(), message.caption.str(), platform::kMbOk | icon, &dialog);
}

}  // namespace

void OnCopySystem(IoConfigDlg& dialog) {
  sqlite3* user = dialog.Connections().CurrentUser();
  CString sourceName;
  int row = -1;
  // With no row selected in the systems list, the source is the system of the tree's selected
  // item.
  if (dialog.GetSelectedSystemRow(sourceName, row) == 0) {
    sourceName = dialog.ItemSystemName(dialog.Tree(kSystemTree).GetSelected());
  }
  const int sourceId = sourceName.IsEmpty() ? 0 : configdb::GetSystemId(user, sourceName);
  if (sourceId <= 0) return;

  CopySystemDlg dlg(&dialog);
  dlg.systemTypeId = configdb::GetSystemTypeId(user, sourceId);
  dlg.proposedName = ProposeSystemCopyName(user, sourceName).str();
  dlg.user = user;
  dlg.DoModal();
  CString name(dlg.resultName);
  name.Trim();
  // An empty or blank name after trimming ends the command, which is also how a cancelled dialog
  // ends it.
  if (name.IsEmpty()) return;

  CopySystemRequest request;
  request.name = name;
  request.sourceId = sourceId;
  // The destination id is taken before the job starts. The request is copied into the job, but the
  // window and the runner are captured by reference and must outlive it.
  request.destinationId = NextSystemId(user);
  request.mode = kCopyWithin;
  request.copyMap = dlg.copyMap;
  request.copyRoute = dlg.copyRoute;
  sqlite3* catalogue = dialog.Connections().Catalogue();
  JobRunner& runner = dialog.Jobs();
  // The end handler lists the copy once it is in the working copy.
  runner.Run(SpecOfJob(kJobCopySystem), [&dialog, &runner, user, catalogue, request] {
    // The worker is given a way to save the working copy through the window.
    RunCopySystemWorker(runner, user, catalogue, request, [&dialog] { return dialog.SaveWorkingCopy(CString()); });
  });
}

void OnCopyUnits(IoConfigDlg& dialog) {
  sqlite3* user = dialog.Connections().CurrentUser();
  sqlite3* catalogue = dialog.Connections().Catalogue();
  const ui::TreeItem item = dialog.Tree(kSystemTree).GetSelected();
  const int unitId = dialog.ItemUnitId(item);
  if (unitId <= 0) return;
  const CString systemName = dialog.ItemSystemName(item);
  const int systemId = configdb::GetSystemId(user, systemName);
  CString unitName;
  CString unitType;
  CString esn;
  {
    configdb::SqlRows unit(user, "SELECT Description, UnitType, ESN FROM TempBaseUnit WHERE UnitID = " +
                                     configdb::IntToStr(unitId),
                           kTrace + 1);
    // A unit id with no row in TempBaseUnit ends the command silently.
    if (!unit.Next()) return;
    unitName = unit.Text(0);
    unitType = unit.Text(1);
    esn = unit.Text(2);
  }
  // The base unit cannot be copied; an error box says so.
  if (IsBaseUnitName(unitName)) {
    Show(dialog, UnitCopyStatusMessage(UnitCopyStatus::kBaseUnit), platform::kMbIconError);
    return;
  }

  CopyUnitsDlg dlg(&dialog);
  dlg.systemTypeId = configdb::GetSystemTypeId(user, systemId);
  dlg.catalogue = catalogue;
  // The dialog opens on the next free ESN after the source unit's ESN for this type.
  dlg.startEsn = NextFreeEsn(user, catalogue, esn, unitType, systemId).str();
  dlg.DoModal();

  UnitCopyRequest request;
  request.systemId = systemId;
  request.sourceUnitId = unitId;
  request.unitType = unitType;
  request.startEsn = CString(dlg.startEsn);
  request.copies = ParseCopyCount(CString(dlg.copies));
  // Routing choice 1 puts the copies under the source's parent, and naming choice 1 names them
  // with the prefix.
  request.sameParent = dlg.routing == 1;
  request.prefixNaming = dlg.naming == 1;
  request.prefix = CString(dlg.prefix);
  request.copyMap = dlg.copyMap;
  request.alignment = ParseCopyAlignment(CString(dlg.alignment));
  // The dialog's result is not checked; a count of 0 or less, as from a cancelled or unparsable
  // entry, ends the command here before any write.
  if (request.copies <= 0) return;

  const ui::WaitCursor wait;
  dialog.SetItemText(kStatusText, "Start to copy units");
  // The line is painted at once: the copy holds the window's thread.
  const auto showStatus = [&dialog](const CString& status) {
    dialog.SetItemText(kStatusText, status.str());
    // Each status line is drawn before the copy goes on.
    dialog.Item(kStatusText).UpdateNow();
  };
  const UnitCopyOutcome outcome = CopyUnits(user, catalogue, request, dialog.Routing(), showStatus);
  const CString report = AutoMapReport(outcome.notMapped);
  // Units that auto map could not map are reported before the outcome box.
  if (!report.IsEmpty()) Show(dialog, {report, "Auto map"}, platform::kMbIconInformation);
  const unsigned icon = outcome.status == UnitCopyStatus::kFailed ? platform::kMbIconInformation
                                                                  : platform::kMbIconError;
  Show(dialog, UnitCopyStatusMessage(outcome.status), icon);
  // When the copy did not complete, the tree is not rebuilt and the system is not marked changed;
  // only the type counts are refreshed.
  if (outcome.status != UnitCopyStatus::kCopied) {
    dialog.ShowUnitTypeCounts(systemId);
    return;
  }
  // After a full copy, the system's tree item is rebuilt, its modified time stamped and Save
  // enabled before the counts are shown.
  dialog.RebuildSystemItem(systemName);
  configdb::TouchSystemModified(user, systemId);
  dialog.Item(kSaveButton).Enable(true);
  dialog.ShowUnitTypeCounts(systemId);
}

}  // namespace ioconfig
