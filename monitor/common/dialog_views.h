#pragma once
// The engine's views, progress box and sink over the monitor dialog's
// controls. Every call reaches the controls on the UI thread through the
// dialog's channel, so the worker never touches a widget; a call made after
// the dialog went does nothing.
#include <memory>

#include "dialogs/progress_box.h"
#include "monitor/engine/common/monitor_worker.h"
#include "ui/dialog.h"

namespace monitor {

class DialogTreeView final : public MonitorTreeView {
public:
  DialogTreeView(ui::Dialog& dialog, int treeId) : dialog_(dialog), id_(treeId) {}
  TreeItem Insert(TreeItem parent, const std::string& text, ItemRecord* record) override;
  void Delete(TreeItem item) override;
  void Expand(TreeItem item) override;
  TreeItem Parent(TreeItem item) override;
  TreeItem FirstChild(TreeItem item) override;
  TreeItem NextSibling(TreeItem item) override;
  ItemRecord* Record(TreeItem item) override;

private:
  ui::Dialog& dialog_;
  int id_;
};

// The modeless "Loading" / "Capturing" box under the dialog.
class DialogProgress final : public MonitorProgress {
public:
  explicit DialogProgress(ui::Dialog& dialog) : dialog_(dialog) {}
  void Start(const std::string& caption, const std::string& text, int steps) override;
  void Step() override;
  void Finish() override;
  // The box while it is up (tests).
  dialogs::BusyDlg* Box() const { return box_.get(); }

private:
  ui::Dialog& dialog_;
  std::unique_ptr<dialogs::BusyDlg> box_;
};

}  // namespace monitor
