#pragma once
// "Route Table" (dialog 471): loads a route layout, compiles it into the
// route file beside it and programs that file into the base radio, directly
// or through a Host v3. The work is route/'s; each device exchange runs on a
// worker behind the Saving box, and this class wires controls, boxes and the
// automatic sequences to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "route/base_programmer.h"
#include "ui/dialog.h"

namespace monitor {
class DcpMonitorEngine;
}

namespace routedlg {

enum RouteTableIds : int {
  kRouteClose = 1,
  kRouteProgram = 3184,
  kRouteVerify = 3348,
  kRouteRead = 3349,
  kRouteFileLabel = 3468,
  kRouteSave = 3926,
  kRouteLoad = 3927,
  kRouteFileName = 3944,
  kRouteStatus = 4263,
  kRouteFilesGroup = 4264,
  kRouteBaseGroup = 4265,
};

// The main dialog's message that extracts a layout from an export file.
constexpr unsigned kWmExtractRouteLayout = ui::WM_USER + 10;

// What the opener knows of the connection, read on the UI thread.
struct RouteTableOpening {
  bool hostV3 = false;
  bool tavixV3System = true;
  std::string connectedVersion;      // the identified unit's version text
  uint32_t deviceFirmwareNumber = 0;  // and its number
  std::string fileName;              // preset layout, "" none
  // Host v3: connect and identify again after "reset now"; called on the
  // programming worker. False when the host did not come back.
  std::function<bool()> reconnect;
};

class RouteTableDlg : public ui::Dialog {
public:
  RouteTableDlg(ui::Dialog* parent, RouteTableOpening opening);
  ~RouteTableDlg() override;
  static ui::DialogTemplate MakeTemplate();

  void OnLoad();
  void OnProgram();

  // Bound to the file-name edit and the status line.
  std::string fileName;
  std::string statusText;

  int BaseVersion() const { return baseVersion_; }

protected:
  bool OnInitDialog() override;
  void OnDestroy() override;

private:
  // The base check behind the Saving box; false when the dialog is to close.
  bool CheckBaseBehindSavingBox();
  route::BaseTarget Target();
  void Warn(const std::string& text);
  void Inform(const std::string& text);

  RouteTableOpening opening_;
  int baseVersion_ = 0;
  int baseUnit_ = 0;
  bool autoLoad_ = false;
  // The layout that compiled without error, and its line count.
  std::string loadedLayout_;
  int linesWritten_ = 0;
  std::unique_ptr<monitor::DcpMonitorEngine> engine_;
};

}  // namespace routedlg
