#pragma once
// Handles on the controls of a dialog, found by id. A handle is a small
// value that points at the live control; it is valid while the dialog's
// window exists. Changing a combo selection, a tab or a check box from code
// fires no notification; changing an edit's text from code fires EN_CHANGE,
// and selecting list rows or tree items from code notifies as the user's
// selection does (LVN_ITEMCHANGED, TVN_SELCHANGED).
#include <functional>
#include <string>
#include <vector>

#include "ui/types.h"

class QWidget;
class QPainter;

namespace ui {

class Control {
public:
  Control() = default;
  explicit Control(QWidget* widget) : w_(widget) {}
  bool IsValid() const { return w_ != nullptr; }
  QWidget* Widget() const { return w_; }

  int Id() const;
  std::string GetText() const;
  void SetText(const std::string& text);
  int GetInt() const;  // the text read as a decimal number, 0 when it is none
  void SetInt(int value);
  void Enable(bool on = true);
  bool IsEnabled() const;
  void Show(bool on = true);
  bool IsVisible() const;  // its own visible flag, whether or not the dialog is shown
  Rect GetRect() const;    // in the dialog's client pixels
  void Move(const Rect& rect);
  void SetFocus();
  bool HasFocus() const;
  void SetRedraw(bool on);
  void Invalidate();
  // Point size and weight (400 normal, 600 semibold, 700 bold).
  void SetFont(int points, int weight = 400);
  // Font by character height in pixels, as a dialog asks for "16 units high".
  void SetFontPixels(int pixels, int weight = 400);
  // Paints the control now, without waiting for the event loop.
  void UpdateNow();
  // The control as rendered, pixel by pixel.
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;  // row by row
    Color At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  };
  Image Grab() const;
  // Text and background colours of a static text or edit.
  void SetTextColor(Color color);
  void SetBackgroundColor(Color color);
  int TextWidth(const std::string& text) const;  // in the control's font, pixels
  int FontHeight() const;
  // True when the caption does not fit its control on one line.
  bool CaptionClipped() const;

protected:
  QWidget* w_ = nullptr;
};

class ButtonCtrl : public Control {
public:
  using Control::Control;
  bool GetCheck() const;
  void SetCheck(bool on);  // no notification
};

class EditCtrl : public Control {
public:
  using Control::Control;
  void SetReadOnly(bool on);
  int GetLineCount() const;
};

// Combo box (drop-down list) and list box share their item calls.
class ListCtrlBase : public Control {
public:
  using Control::Control;
  int AddString(const std::string& text);  // sorted controls insert in order, ignoring case
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);  // remaining count, -1 when out of range
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;  // -1 when none
  int SetCurSel(int index);  // no notification; -1 clears
  std::string GetItemText(int index) const;
  int FindStringExact(const std::string& text) const;  // case ignored, -1 when absent
  int SelectString(const std::string& text);
  void SetItemData(int index, std::intptr_t data);
  std::intptr_t GetItemData(int index) const;
};
using ComboCtrl = ListCtrlBase;
using ListBoxCtrl = ListCtrlBase;

class Painter {
public:
  explicit Painter(QPainter* painter) : p_(painter) {}
  enum Align : unsigned { kLeft = 0, kCenter = 1, kRightAlign = 2 };
  void FillRect(const Rect& rect, Color color);
  // Single line, vertically centred, no mnemonic processing.
  void DrawText(const Rect& rect, const std::string& text, Color color, unsigned align);
  void DrawFocusRect(const Rect& rect);
  int TextWidth(const std::string& text) const;

private:
  QPainter* p_;
};

class ReportCtrl;

// What an owner-drawn report row is given to paint itself.
struct DrawRow {
  ReportCtrl* list = nullptr;
  int row = 0;
  bool selected = false;
  bool rowHasFocus = false;
  bool listHasFocus = false;
  Rect rowRect;                // the whole row, all columns
  std::vector<Rect> cells;     // one per column, in column order
  Painter* painter = nullptr;
};

// Report-view list. With kOwnerData the rows are not stored: the list asks
// the cell callback for the cells it is about to show, and only those.
class ReportCtrl : public Control {
public:
  using Control::Control;
  enum ColumnAlign { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };
  int InsertColumn(int column, const std::string& heading, ColumnAlign align = kAlignLeft, int width = 80);
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  ColumnAlign GetColumnAlign(int column) const;
  void DeleteAllColumns();

  int InsertItem(int row, const std::string& text);
  bool SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  bool DeleteItem(int row);
  void DeleteAllItems();
  int GetItemCount() const;
  void SetItemData(int row, std::intptr_t data);
  std::intptr_t GetItemData(int row) const;

  // Owner data: the number of rows and the callback that gives one cell.
  void SetItemCount(int count);
  void SetCellSource(std::function<std::string(int row, int column)> source);

  bool IsSelected(int row) const;
  void SetSelected(int row, bool on);  // no notification
  std::vector<int> GetSelectedRows() const;
  int GetSelectionMark() const;
  void SetSelectionMark(int row);
  int GetTopIndex() const;
  int GetCountPerPage() const;
  void EnsureVisible(int row);
  void ScrollToTop(int row);  // makes row the top one when the list is long enough
  void RedrawItems(int first, int last);
  int HitTest(Point clientPoint) const;  // row, -1 when none
  Rect GetRowRect(int row) const;        // in the list's own pixels

  void SetOwnerDraw(std::function<void(DrawRow&)> draw);  // nullptr goes back to plain painting
  void SetColors(Color text, Color textBackground, Color background);
  Color TextColor() const;
  Color TextBackground() const;
};

// Index of the first selected row, -1 when none.
int GetFirstSelectedItem(const ReportCtrl& list);

class TreeCtrl : public Control {
public:
  using Control::Control;
  // after: kNoItem appends (kLast), kFirst puts it first.
  static constexpr TreeItem kFirst = ~TreeItem{0};
  TreeItem InsertItem(const std::string& text, TreeItem parent = kNoItem, TreeItem after = kNoItem);
  bool DeleteItem(TreeItem item);  // with its subtree
  void DeleteAllItems();
  std::string GetItemText(TreeItem item) const;
  void SetItemText(TreeItem item, const std::string& text);
  std::intptr_t GetItemData(TreeItem item) const;
  void SetItemData(TreeItem item, std::intptr_t data);
  TreeItem GetRoot() const;
  TreeItem GetParent(TreeItem item) const;
  TreeItem GetChild(TreeItem item) const;
  TreeItem GetNextSibling(TreeItem item) const;
  TreeItem GetPrevSibling(TreeItem item) const;
  TreeItem FindChild(TreeItem parent, const std::string& label) const;  // exact label; kNoItem parent = top level
  TreeItem GetSelected() const;
  void Select(TreeItem item);  // no notification
  TreeItem GetDropHilight() const;  // never set: no drag and drop here
  void Expand(TreeItem item, bool open);
  bool IsExpanded(TreeItem item) const;
  TreeItem HitTest(Point clientPoint) const;
  Rect GetItemRect(TreeItem item) const;  // in the tree's own pixels
  int GetCount() const;
};

class TabCtrl : public Control {
public:
  using Control::Control;
  int InsertItem(int index, const std::string& text);
  int GetItemCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);  // no notification; returns the previous
  void DeleteAllItems();
};

class ProgressCtrl : public Control {
public:
  using Control::Control;
  void SetRange(int low, int high);
  void SetPos(int pos);
  int GetPos() const;
  int GetUpper() const;
  void SetStep(int step);
  int StepIt();  // returns the previous position
};

class SpinCtrl : public Control {
public:
  using Control::Control;
  void SetRange(int low, int high);
  void SetPos(int pos);
  int GetPos() const;
};

}  // namespace ui
