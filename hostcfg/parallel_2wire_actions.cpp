// The interface mapping dialog's host actions, mapping files, clearing, the
// IVC variant switch and the presence option.
#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "dialogs/progress_box.h"
#include "hostcfg/logic/fieldbus/interface_map_file.h"
#include "hostcfg/parallel_2wire_dlg.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "sysdef/state/control_mode.h"
#include "ui/interaction.h"

namespace hostcfg {

namespace {

// Builds the open or save request for a mapping file. A proposed path longer than 256 characters
// is cut to its first 256, so a long current name still opens the chooser, only with a shortened
// start path. The filter lists only .txt files.
ui::FileRequest MappingFileRequest(bool save, const std::string& proposed) {
  ui::FileRequest request;
  request.save = save;
  request.caption = save ? "Save mapping file" : "Load mapping file";
  request.initialPath = proposed.size() > 256 ? proposed.substr(0, 256) : proposed;
  request.filter = "Text file (*.txt)|*.txt";
  return request;
}

// Returns the text after the last '/', or the whole path when there is none. For example,
// "/maps/a.txt" gives "a.txt". Messages and the filename box show this part, and Save checks it
// for an extension.
std::string ShownName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Read sizes its progress bar at twelve steps for each direction counted here.
int Parallel2WireDlg::DirectionsWorked() const { return iface_.Directions(); }

void Parallel2WireDlg::Read() {
  // A non-zero result means there is no usable connection, so the dialog closes instead of
  // reading.
  if (devicelink::CommsCheckConnected() != 0) {
    Close(ui::IDCANCEL);
    return;
  }
  // The box says the mapping is unsaved before the read starts, so it never keeps a previous
  // file's name over data from the host.
  fileName_ = "Read-unsaved";
  SetItemText(kP2wFilename, fileName_);
  // While busy_ is set, OnTimer does not poll presence, so the timer never uses the link during
  // the read.
  busy_ = true;
  int failed = 1;
  {
    dialogs::BusyDlg box(this);
    box.Create();
    box.ShowWindow(true);
    box.Start("Reading", "Reading Mapping configuration", 12 * DirectionsWorked());
    devicelink::LinkSession link;
    failed = ReadInterfaceMapping(link, iface_, d_, MappingHost{context_.twoWireCycle, context_.version},
                                  [&box] { box.Step(); });
  }
  busy_ = false;
  // This is a function-local static, so a failure also keeps later dialog instances' presence
  // timers idle until a read succeeds.
  LastReadFailed() = failed != 0;
  if (failed != 0) {
    Warn("Connection lost");
    devicelink::CommsRelease(true);
    Close(ui::IDCANCEL);
    return;
  }
  RefreshAll();
}

void Parallel2WireDlg::Program() {
  // This commits a name still being typed, so it goes into the commands even though the box has
  // not lost focus.
  OnNameLeft();
  if (devicelink::CommsCheckConnected() != 0) return;
  ProgramContext c;
  c.muxMode = mux_;
  c.ivcMuxSupported = context_.ivcMuxSupported;
  c.twoWireHost = context_.twoWire;
  c.twoWireCycle = context_.twoWireCycle;
  c.currentDirection = dir_;
  const std::vector<ProgramCommand> commands = ProgramCommands(iface_, d_, c);
  busy_ = true;
  bool ok = false;
  {
    dialogs::BusyDlg box(this);
    box.Create();
    box.ShowWindow(true);
    box.Start("Programming", "Programming " + iface_.shortName + " Interface configuration", ProgramSteps(iface_));
    devicelink::LinkSession link;
    // Commands go out only after the link enters terminal mode. The && skips programming when
    // entry fails, and that failure shows the same warning.
    ok = link.EnterTerminal() == devicelink::LinkResult::Ok &&
         ProgramInterfaceMapping(link, commands, [&box] { box.Step(); });
  }
  busy_ = false;
  if (!ok) {
    Warn(ProgramErrorText(iface_));
    devicelink::CommsRelease(false);
  }
}

void Parallel2WireDlg::Save() {
  OnNameLeft();
  std::string path;
  if (!ui::ChooseFile(MappingFileRequest(true, fileName_), &path) || path.empty()) return;
  // A dot is looked for only in the part after the last slash, so a dot in a folder name does not
  // count. For example, "/maps.v2/plant" is saved as "/maps.v2/plant.txt".
  if (ShownName(path).find('.') == std::string::npos) path += ".txt";
  MapFileContext c{sysdef::ControlModes().ivcVariant.load(), dir_, mux_};
  if (!platform::WriteFileAtomic(path, WriteInterfaceMapFile(iface_, d_, c))) {
    // An existing file that could not be written gets the write error. Otherwise the file could
    // not be created, and the open error is shown.
    Warn(platform::FileExists(path) ? MapFileWriteError(ShownName(path)) : MapFileOpenError(ShownName(path)));
    return;
  }
  // fileName_ keeps the full path for the next chooser, while the box shows only the name.
  fileName_ = path;
  SetItemText(kP2wFilename, ShownName(path));
}

void Parallel2WireDlg::Load() {
  std::string path;
  if (!ui::ChooseFile(MappingFileRequest(false, fileName_), &path) || path.empty()) return;
  const std::string shown = ShownName(path);
  std::string content;
  if (!platform::ReadWholeFile(path, content)) {
    Warn(MapFileOpenError(shown));
    return;
  }
  MapFileContext c{sysdef::ControlModes().ivcVariant.load(), dir_, mux_};
  // The last argument is true when no host is connected. The context carries the current IVC
  // variant, direction and mux mode.
  MapFileLoad load = ReadInterfaceMapFile(content, iface_, d_, c, !connected_);
  // For a file made for the other IVC variant, the question defaults to No. Only on Yes is the
  // variant switched, without the above-64 check, and the same content read again with the new
  // variant in the context.
  if (load.outcome == MapFileOutcome::OtherVariant) {
    const int answer = ui::MessageBox(SwitchVariantQuestion(shown, iface_, load.otherVariant), "Corvane",
                                      platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this);
    if (answer != platform::kIdYes) {
      Warn(NotLoadedText(shown));
      return;
    }
    SwitchVariant(load.otherVariant, false);
    CheckRadio(kP2wRadio64, load.otherVariant == 0 ? 0 : 1);
    c.ivcVariant = load.otherVariant;
    load = ReadInterfaceMapFile(content, iface_, d_, c, !connected_);
  }
  // Only a wrong-interface file returns early. Every other outcome falls through to the list
  // rebuild below, so the lists show whatever the reader left in the data.
  if (load.outcome == MapFileOutcome::WrongInterface) {
    Warn(NotInterfaceFileText(shown, iface_));
    return;
  }
  SetItemText(kP2wFilename, "Loading...");
  if (load.outcome == MapFileOutcome::Done) {
    fileName_ = path;
    SetItemText(kP2wFilename, shown);
  } else if (load.outcome == MapFileOutcome::WrongKind) {
    Warn(WrongKindText(shown, dir_));
  } else {
    Warn(MapFileReadError(shown));
  }
  FillPointLists();
  RefreshAll();
}

void Parallel2WireDlg::ClearSettings() {
  // Only the current direction's mapping is cleared, and the box then says "Blank".
  fileName_ = "Blank";
  SetItemText(kP2wFilename, fileName_);
  ClearMapping(iface_, d_, dir_);
  RefreshAll();
}

bool Parallel2WireDlg::SwitchVariant(int variant, bool checkCount) {
  // Interfaces that are not IVC have no variant, and the call reports success without changing
  // anything.
  if (!iface_.Ivc()) return true;
  std::atomic<int>& current = sysdef::ControlModes().ivcVariant;
  // Only a checked switch to variant 0 from another variant counts points above 64. If the user
  // declines to lose them, false is returned with nothing changed. On Yes, those points are
  // cleared first.
  if (checkCount && variant == 0 && current.load() != 0) {
    const int above = CountAbove64(d_);
    if (above > 0) {
      if (ui::MessageBox(SwitchToIvc64Question(above), "Corvane",
                         platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2,
                         this) != platform::kIdYes)
        return false;
      ClearAbove64(d_);
    }
  }
  // The new variant is stored before the names are looked up from it. Variant 0 gives every
  // direction 64 points, and any other variant gives 255.
  current.store(variant);
  const InterfaceDescriptor named = IvcInterface(current.load());
  iface_.title = named.title;
  iface_.shortName = named.shortName;
  iface_.longName = named.longName;
  for (MappingDirection& d : d_) d.count = current.load() == 0 ? 64 : 255;
  // view_ is still null when OnInitDialog calls this before BindDirection, so the lists are
  // rebuilt only once a view exists.
  if (view_) {
    FillPointLists();
    BindDirection(dir_);
  }
  return true;
}

void Parallel2WireDlg::SetOnlyPresent(bool on) {
  // The old presence source is always dropped. A new one is made only when the option is on and
  // the context supplies a factory, which may still yield none.
  presence_.reset();
  if (on && context_.presence) {
    presence_ = context_.presence();
    if (presence_) presence_->Refresh();
  }
  if (view_) view_->SetPresence(presence_.get());
  RefreshAll();
}

void Parallel2WireDlg::OnTimer(int id) {
  // Other timer ids are ignored. Polling is also skipped without a presence source, during a host
  // exchange, or after a failed read. The lists redraw only when a refresh succeeded and reported
  // a change.
  if (id != timerId_ || !presence_ || busy_ || LastReadFailed()) return;
  if (!presence_->Refresh()) return;
  if (presence_->TakeChange()) RefreshAll();
}

void Parallel2WireDlg::Close(int result) {
  // The timer stops and the view lets go of the presence object before that object is freed, so no
  // later tick or redraw reaches it.
  if (timerId_ != 0) KillTimer(timerId_);
  timerId_ = 0;
  if (view_) view_->SetPresence(nullptr);
  presence_.reset();
  EndDialog(result);
}

void Parallel2WireDlg::OnCancel() {
  // Setting the shared abort flag stops any exchange in progress. OnInitDialog resets it to 0 for
  // the next dialog.
  devicelink::CommsAbortFlag().store(1);
  Close(ui::IDCANCEL);
}

}  // namespace hostcfg
