/*
 * Loads a route layout, compiles it, and hands programming to the worker runs once a compile has
 * succeeded. OnInitDialog prepares the link, checks the base (host v3 only) and may start an
 * automatic load and programming run. OnLoad picks a file, either from the chooser or from preset
 * or automation state, and compiles it with the base version found at opening. Only a load that
 * compiles without error sets loadedLayout_ and enables Program, which OnProgram needs. Handing an
 * export file over goes through the automation record and a message posted to the parent window.
 */
#include "route/dialog/route_table_dlg.h"

#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "route/route_compile_file.h"
#include "route/route_load_rules.h"
#include "route/route_marks.h"
#include "sysdef/state/automation.h"
#include "ui/interaction.h"

namespace routedlg {

using ui::ControlKind;
using ui::Ctl;

namespace {
constexpr const char* kCaption = "Route Table";
}  // namespace

// Save, Read and Program start disabled and Verify is also hidden. In this file, only a successful
// compile in OnLoad enables anything (Program).
ui::DialogTemplate RouteTableDlg::MakeTemplate() {
  return ui::DialogTemplate{
      471,
      "Route Table",
      8,
      427,
      81,
      {Ctl(kRouteFilesGroup, ControlKind::GroupBox, "Files on PC ", 7, 3, 413, 36),
       Ctl(kRouteFileLabel, ControlKind::Static, "Filename:", 14, 17, 34, 10),
       Ctl(kRouteFileName, ControlKind::Edit, "", 50, 15, 250, 13),
       Ctl(kRouteLoad, ControlKind::DefPushButton, "&Load", 306, 15, 50, 14),
       Ctl(kRouteSave, ControlKind::PushButton, "&Save", 362, 15, 50, 14, ui::kDisabled),
       Ctl(kRouteBaseGroup, ControlKind::GroupBox, "Base Radio ", 7, 41, 356, 34),
       Ctl(kRouteStatus, ControlKind::Static, "", 14, 55, 174, 12),
       Ctl(kRouteRead, ControlKind::PushButton, "&Read", 194, 53, 50, 14, ui::kDisabled),
       Ctl(kRouteVerify, ControlKind::PushButton, "&Verify", 250, 53, 50, 14, ui::kHidden | ui::kDisabled),
       Ctl(kRouteProgram, ControlKind::PushButton, "&Program", 306, 53, 50, 14, ui::kDisabled),
       Ctl(kRouteClose, ControlKind::DefPushButton, "&Close", 370, 55, 50, 14)}};
}

RouteTableDlg::RouteTableDlg(ui::Dialog* parent, RouteTableOpening opening)
    : Dialog(MakeTemplate(), parent, "CRouteTableDlg"), opening_(std::move(opening)) {
  // Copied before binding so that the first transfer to the edit shows the preset layout.
  fileName = opening_.fileName;
  BindText(kRouteFileName, &fileName);
  BindText(kRouteStatus, &statusText);
  On(ui::BN_CLICKED, kRouteLoad, [this] { OnLoad(); });
  On(ui::BN_CLICKED, kRouteProgram, [this] { OnProgram(); });
}

RouteTableDlg::~RouteTableDlg() = default;

void RouteTableDlg::Warn(const std::string& text) {
  ui::MessageBox(text, kCaption, platform::kMbOk | platform::kMbIconWarning, this);
}
void RouteTableDlg::Inform(const std::string& text) {
  ui::MessageBox(text, kCaption, platform::kMbOk | platform::kMbIconInformation, this);
}

bool RouteTableDlg::OnInitDialog() {
  devicelink::CommsAbortFlag() = 0;
  route::MarkRouteRun(route::kMarkOpened);
  sysdef::AutomationRecord& automation = sysdef::Automation();
  bool wantLoad = false;
  // An automation request wins over a preset file name. Its mode is cleared at once so that it is
  // acted on only once.
  if (automation.mode == sysdef::kAutoLoadRouteTable) {
    automation.mode = sysdef::kAutoNone;
    fileName = automation.text;
    SetItemText(kRouteFileName, fileName);
    wantLoad = true;
  } else if (opening_.tavixV3System && !fileName.empty()) {
    wantLoad = true;
  }
  baseUnit_ = 0;
  if (opening_.hostV3) {
    {
      // The scoped session sends its line and is released before the base check, which runs its
      // own exchanges on the worker.
      devicelink::LinkSession link;
      (void)link.Send("host monitor = 0", devicelink::SendFlag::None);
    }
    route::MarkRouteRun(route::kMarkOpeningHostQuietened);
    // The check failed or its box was closed from outside, so the dialog ends here and no load is
    // attempted.
    if (!CheckBaseBehindSavingBox()) {
      EndDialog(ui::IDCANCEL);
      return true;
    }
  } else {
    // A direct base needs no exchange: its version comes from the text the opener identified.
    baseVersion_ = route::BaseVersionFromText(opening_.connectedVersion);
  }
  route::MarkRouteRun(route::kMarkOpeningBaseChecked);
  autoLoad_ = false;
  if (!wantLoad) {
    route::MarkRouteRun(route::kMarkNothingAutomatic);
    return true;
  }
  route::MarkRouteRun(route::kMarkOpeningAutoLoad);
  // Makes OnLoad take fileName as it stands, with no chooser and no UpdateData from the edit.
  autoLoad_ = true;
  OnLoad();
  Item(kRouteProgram).SetFocus();
  // Program, then close, when automation asks for a radio set-up; the mode is cleared after both
  // have run.
  if (sysdef::Automation().mode == sysdef::kAutoSetupDcpRadio) {
    route::MarkRouteRun(route::kMarkOpeningAutoProgram);
    sysdef::Automation().step = 1;
    OnProgram();
    OnCancel();
    sysdef::Automation().mode = sysdef::kAutoNone;
    route::MarkRouteRun(route::kMarkOpeningAutoClosed);
  }
  return false;
}

// The DCP engine made by the first host v3 programming run is kept for later runs and freed only
// here.
void RouteTableDlg::OnDestroy() { engine_.reset(); }

void RouteTableDlg::OnLoad() {
  route::MarkRouteRun(route::kMarkLoadStart);
  if (!autoLoad_) UpdateData(true);
  std::string routePath = fileName;
  bool exportFile = false;
  if (autoLoad_) {
    // Cleared at once so that any later Load click shows the chooser.
    autoLoad_ = false;
  } else {
    ui::FileRequest request;
    request.caption = "Open";
    request.initialPath = routePath.substr(0, 300);
    // Export filters are offered only when a parent exists, because extraction is handed to it.
    request.filter = Parent() ? "Text file (*.txt)|*.txt|Export v1 file (*.expv1)|*.expv1|Export v3 file (*.expv3)|*.expv3"
                              : "Text file (*.txt)|*.txt";
    std::string chosen;
    if (!ui::ChooseFile(request, &chosen)) return;
    // The file is opened by its full path: the program's current folder
    // stays as it is, and the edit shows what will be programmed.
    routePath = chosen;
    fileName = chosen;
    exportFile = route::IsExportFileName(chosen);
  }
  route::MarkRouteRun(route::kMarkLoadFileTaken);
  statusText = " ";
  UpdateData(false);
  Item(kRouteProgram).Enable(false);
  // Emptied before any check so that OnProgram returns at once until this load compiles.
  loadedLayout_.clear();
  if (routePath.empty()) {
    Warn("Error: no route file specified");
    return;
  }
  if (exportFile) {
    // The default button is No, so pressing Enter does not start the slow extraction.
    if (ui::MessageBox("Extracting a Route Table from an Export file is a slow process.\n\nAre you sure you wish to "
                       "proceed?",
                       "Confirm", platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2,
                       this) != ui::IDYES)
      return;
    if (Parent()) {
      // The same mode and text that OnInitDialog reads to load a file without the chooser.
      sysdef::Automation().mode = sysdef::kAutoLoadRouteTable;
      sysdef::Automation().text = routePath;
      route::MarkRouteRun(route::kMarkLoadExportHandedOver);
      Parent()->PostMessage(kWmExtractRouteLayout);
      OnCancel();
    } else {
      ui::MessageBox("Unable to attempt Extracting a Route Table from an Export file.\n", "Cannot proceed",
                     platform::kMbOk | platform::kMbIconInformation, this);
    }
    return;
  }
  route::RouteCompiler& compiler = route::TheRouteCompiler();
  // Compiled against baseVersion_, which was set at opening. A direct base takes it from the
  // version text; a host v3 takes it from the check.
  route::CompileRouteFile(routePath, baseVersion_);
  std::string summary = compiler.RouteSummaryText;
  if (!compiler.RouteErrorText.empty()) {
    Warn(compiler.RouteErrorText);
    summary = "Invalid Route file";
  } else {
    // A warning still loads the file and enables Program; only an error leaves both unset.
    if (!compiler.RouteWarningText.empty()) {
      Inform(compiler.RouteWarningText);
      summary = "Warning in Route file";
    }
    loadedLayout_ = routePath;
    linesWritten_ = compiler.RouteLinesWritten;
    Item(kRouteProgram).Enable(true);
  }
  route::MarkRouteRun(route::kMarkLoadCompiled);
  statusText = summary;
  UpdateData(false);
}

}  // namespace routedlg
