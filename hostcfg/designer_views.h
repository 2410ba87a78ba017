#pragma once
// The monitor engine's tree view and progress box over the mapping
// designer's controls. The designer calls the engine on the UI thread, so
// these reach the controls directly.
#include <memory>

#include "dialogs/progress_box.h"
#include "monitor/engine/common/monitor_view.h"
#include "ui/dialog.h"

namespace hostcfg {

class DesignerTreeView final : public monitor::MonitorTreeView {
public:
  DesignerTreeView(ui::Dialog& dialog, int treeId) : dialog_(dialog), id_(treeId) {}
  monitor::TreeItem Insert(monitor::TreeItem parent, const std::string& text, monitor::ItemRecord* record) override;
  void Delete(monitor::TreeItem item) override;
  void Expand(monitor::TreeItem item) override;
  monitor::TreeItem Parent(monitor::TreeItem item) override;
  monitor::TreeItem FirstChild(monitor::TreeItem item) override;
  monitor::TreeItem NextSibling(monitor::TreeItem item) override;
  monitor::ItemRecord* Record(monitor::TreeItem item) override;

private:
  ui::Dialog& dialog_;
  int id_;
};

// The "Loading" box while the designer reads the host.
class DesignerProgress final : public monitor::MonitorProgress {
public:
  explicit DesignerProgress(ui::Dialog& dialog) : dialog_(dialog) {}
  void Start(const std::string& caption, const std::string& text, int steps) override;
  void Step() override;
  void Finish() override;

private:
  ui::Dialog& dialog_;
  std::unique_ptr<dialogs::BusyDlg> box_;
};

}  // namespace hostcfg
