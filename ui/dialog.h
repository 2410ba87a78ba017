#pragma once
// The dialog base. A Dialog object exists without a window until it is run
// modally (DoModal) or created modeless (Create); its controls, addressed by
// id, exist while the window does. Notifications reach handlers through the
// message map; every command passes OnCommand first. Workers reach the
// dialog through typed calls (Post, Send, Channel; ui/ui_calls.h); numbered
// private messages carry numbers only.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls.h"
#include "ui/data_exchange.h"
#include "ui/dialog_template.h"
#include "ui/report_ctrl.h"
#include "ui/tree_ctrl.h"
#include "ui/types.h"
#include "ui/ui_calls.h"

namespace ui {

class Menu;
struct DialogWindow;

class Dialog {
public:
  // className is what the debug log is told when the dialog opens
  // ("Dialog " + className).
  Dialog(DialogTemplate tmpl, Dialog* parent = nullptr, std::string className = "");
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog and returns what EndDialog was given (-1 when the window
  // could not be made).
  int DoModal();
  void EndDialog(int result);  // from any thread
  bool IsModal() const;

  // Modeless use. The window also goes with the Dialog object: no derived
  // class needs to destroy it in its own destructor.
  bool Create();
  void ShowWindow(bool show = true);
  void DestroyWindow();
  bool HasWindow() const;
  bool IsWindowVisible() const;
  // The program's icon (ui::Application::SetWindowIcon) is on the window.
  bool HasWindowIcon() const;
  // A window icon of the dialog's own in place of the program's, kept for
  // the window made later; false, and nothing changes, when it is no image.
  bool SetIcon(const Image& icon);
  Image GetIcon() const { return icon_; }  // null when the dialog has none of its own

  // Caption, size and position of the window.
  std::string GetCaption() const;
  void SetCaption(const std::string& caption);
  Rect GetClientRect() const;
  Rect GetWindowRect() const;  // position on screen and outer size
  void Resize(int clientWidth, int clientHeight);
  void Move(int x, int y);
  void CenterWindow();
  // The smallest client size the user can resize the window to.
  void SetMinClientSize(int width, int height);
  // A width in pixels measured for the classic 8-point dialog font (a
  // horizontal dialog base unit of 6 pixels), scaled to this platform's
  // 8-point font: the same text fits in it here. Pixel widths a design
  // fixes (list columns) go through it; the template's own rectangles
  // scale by themselves.
  int DesignWidth(int pixels) const;

  const DialogTemplate& Template() const { return template_; }
  // The window as an opaque handle for the framework; nullptr without one.
  QWidget* Window() const;
  const std::string& ClassName() const { return className_; }
  Dialog* Parent() const { return parent_; }

  // Controls by id: an invalid handle without a window, and also (reported
  // as a fault, ui/misuse.h) for an id the template does not have.
  Control Item(int id) const;
  bool HasControl(int id) const { return ids_.count(id) != 0; }
  ButtonCtrl Button(int id) const { return ButtonCtrl(Item(id).Widget()); }
  EditCtrl Edit(int id) const { return EditCtrl(Item(id).Widget()); }
  ComboCtrl Combo(int id) const { return ComboCtrl(Item(id).Widget()); }
  ListBoxCtrl ListBox(int id) const { return ListBoxCtrl(Item(id).Widget()); }
  ReportCtrl Report(int id) const { return ReportCtrl(Item(id).Widget()); }
  TreeCtrl Tree(int id) const { return TreeCtrl(Item(id).Widget()); }
  TabCtrl Tab(int id) const { return TabCtrl(Item(id).Widget()); }
  ProgressCtrl Progress(int id) const { return ProgressCtrl(Item(id).Widget()); }
  SpinCtrl Spin(int id) const { return SpinCtrl(Item(id).Widget()); }
  CheckListCtrl CheckList(int id) const { return CheckListCtrl(Item(id).Widget()); }
  PictureCtrl Picture(int id) const { return PictureCtrl(Item(id).Widget()); }
  SplitterCtrl Splitter(int id) const { return SplitterCtrl(Item(id).Widget()); }
  std::string GetItemText(int id) const { return Item(id).GetText(); }
  void SetItemText(int id, const std::string& text) { Item(id).SetText(text); }
  int GetItemInt(int id) const { return Item(id).GetInt(); }
  void SetItemInt(int id, int value) { Item(id).SetInt(value); }
  // Radio group starting at firstId: index of the checked button, -1 when none.
  int GetCheckedRadio(int firstId) const;
  void CheckRadio(int firstId, int index);  // -1 clears the group; no notification
  std::vector<int> ControlIds() const;
  // The control that has the focus in this dialog, or had it last while
  // another window was active (an editable combo counts for its edit); 0 none.
  int GetFocusId() const;

  // The message map.
  using Handler = std::function<void()>;
  using NotifyHandler = std::function<void(Notify&)>;
  using MessageHandler = std::function<LResult(WParam, LParam)>;
  void On(int code, int id, Handler handler);
  void OnNotify(int code, int id, NotifyHandler handler);
  void OnMessage(unsigned message, MessageHandler handler);

  // Fields bound to controls, one line each in the constructor: the
  // framework shows them when OnInitDialog returns, and UpdateData(true)
  // (which the default OnOK calls) reads them back, all or none.
  void BindText(int id, std::string* field);
  void BindInt(int id, int* field);
  void BindInt(int id, int* field, int minimum, int maximum);  // refuses other numbers with the standard message
  void BindCheck(int id, bool* field);
  void BindCheck(int id, int* field);                           // 1 ticked, 0 not
  void BindRadio(int firstId, int* index);                      // -1 none
  void BindIndex(int id, int* index);                           // combo or list box selection, -1 none
  // true: controls into fields (false, fields untouched, after the message
  // of a bad entry); false: fields into controls.
  bool UpdateData(bool saveAndValidate = true);

  // Typed calls from any thread (ui/ui_calls.h). The channel may outlive
  // the dialog: calls through it after the dialog went are dropped.
  UiChannel Channel() const { return UiChannel(shared_); }
  bool Post(std::function<void()> call) const { return Channel().Post(std::move(call)); }
  bool Send(std::function<void()> call) const { return Channel().Send(std::move(call)); }
  // Numbered private messages, from any thread; their parameters carry
  // numbers, never pointers (pass data with Post or Send).
  void PostMessage(unsigned message, WParam w = 0, LParam l = 0);
  LResult SendMessage(unsigned message, WParam w = 0, LParam l = 0);

  // Window timers. SetTimer returns the id, or 0 when refused (id 0, no
  // window, or refused by the timer policy tests install).
  int SetTimer(int id, int periodMs);
  bool KillTimer(int id);
  // Asks for id, id + step, id + 2 step ... until a timer is granted.
  int StartTimerFrom(int id, int periodMs, int step);
  bool HasTimer(int id) const;
  void FireTimer(int id);  // runs OnTimer(id) now, as if the timer had elapsed

  // Pops the menu up at a screen point and returns the chosen command id (0
  // when none was chosen). With sendCommand the choice also goes through
  // OnCommand as a menu command.
  int TrackPopupMenu(const Menu& menu, Point screenPoint, bool sendCommand = true);

  // Redraw off and on for the whole dialog.
  void SetRedraw(bool on);
  // Paints the window now: for long operations on the UI thread.
  void UpdateWindow();

  // Renders the window (shown or not) into a PNG file.
  bool SaveScreenshot(const std::string& path);
  // Controls whose caption or text does not fit on one line inside them.
  std::vector<int> ClippedControls() const;
  // Pairs of shown controls that cover each other, one line each:
  // 3262 "" over -1 "Master Valve". A control wholly inside a group box is
  // its content, not an overlap.
  std::vector<std::string> OverlappingControls() const;

  // Dispatch of a notification as a control would raise it; user-input
  // drivers and the controls themselves call this.
  void Dispatch(Notify& notify);

protected:
  virtual bool OnInitDialog() { return true; }
  // Reads the bound fields back (staying open on a bad entry) and ends.
  virtual void OnOK();
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // Sees every command (button clicks, menu choices, edit and combo changes)
  // before the message map; return true when handled.
  virtual bool OnCommand(int id, int code);
  virtual void OnTimer(int /*id*/) {}
  // The close box; by default the Cancel command.
  virtual void OnClose();
  // The window goes while the dialog object still exists: when DoModal
  // returns and on DestroyWindow. A window that is still there when the
  // object is destroyed goes without it (no destructor reaches a derived
  // class): keep what must be released in any case in members that release
  // it themselves (ui::WorkerThread joins its worker).
  virtual void OnDestroy() {}
  // Sees every key pressed in the dialog before any control does; true
  // keeps the key from the control (and from Enter and Escape handling).
  virtual bool PreTranslateKey(const KeyPress& /*key*/) { return false; }
  // Called after the window is resized by the user or by code.
  virtual void OnSize(int /*width*/, int /*height*/) {}

private:
  friend struct DialogWindow;
  bool BuildWindow();
  void OpenWindow();
  void NoticeModalOpened(unsigned serial);
  void TearDownWindow();
  void DispatchMessage(unsigned message, WParam w, LParam l, LResult* result);
  bool CheckBindable(int id, const char* call) const;

  DialogTemplate template_;
  Image icon_;
  Dialog* parent_;
  std::string className_;
  std::unique_ptr<DialogWindow> window_;
  std::map<std::pair<int, int>, NotifyHandler> map_;
  std::map<unsigned, MessageHandler> messages_;
  std::set<int> ids_;  // of the template
  FieldBindings fields_;
  std::shared_ptr<UiChannel::State> shared_;  // outlives the dialog for calls in flight
};

// Hooks for the whole program: what every dialog does when it opens.
void SetDialogLogger(std::function<void(const std::string& text)> logger);
// Tests make SetTimer refuse ids; nullptr accepts all (but 0).
void SetTimerPolicy(std::function<bool(int id)> accept);

// Busy cursor for the lifetime of the object.
class WaitCursor {
public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
