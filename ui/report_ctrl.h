#pragma once
// The report-view list. With kOwnerData the rows are not stored: the list
// asks its row source (ui/row_source.h) for the page it is about to show,
// one call a screen, and keeps a small cache. A row index past the end is
// refused (an empty result, nothing changed) and reported (ui/misuse.h).
#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/row_source.h"

namespace ui {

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

class ReportCtrl : public Control {
public:
  using Control::Control;
  enum ColumnAlign { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };
  int InsertColumn(int column, const std::string& heading, ColumnAlign align = kAlignLeft, int width = 80);
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  // Widths as shares of the list's client width (what is inside its frame
  // and beside its scroll bar), one per column from the first; the last
  // column takes what rounding leaves.
  void SetColumnWidthsFromClient(const std::vector<int>& percents);
  int ClientWidth() const;
  // Lines between the cells, as a grid.
  void SetGridLines(bool on);
  bool HasGridLines() const;
  ColumnAlign GetColumnAlign(int column) const;
  // A column's header text; "" for a column the list lacks. Setting it
  // changes nothing else (width, rows); false for a column the list lacks.
  std::string GetColumnHeading(int column) const;
  bool SetColumnHeading(int column, const std::string& heading);
  // The column is narrower than its heading's text in the header's font; a
  // column of width 0 (kept hidden) shows nothing and clips nothing.
  bool HeadingClipped(int column) const;
  void DeleteAllColumns();
  // The arrow in a column's header that shows how the owner sorted the
  // rows; column -1 shows none. Clicking a header raises LVN_COLUMNCLICK and
  // leaves the arrow to the dialog.
  void SetSortIndicator(int column, bool ascending);
  int GetSortColumn() const;  // -1 when none
  bool IsSortAscending() const;

  int InsertItem(int row, const std::string& text);
  bool SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  bool DeleteItem(int row);
  void DeleteAllItems();
  int GetItemCount() const;
  void SetItemData(int row, std::intptr_t data);
  std::intptr_t GetItemData(int row) const;

  // Owner data: the number of rows and where they come from. The source
  // must outlive the list or be replaced (nullptr) first. Changing the count
  // keeps the selection, the focused row and the scroll position for the
  // rows that remain; it forgets the cached rows.
  void SetItemCount(int count);
  void SetRowSource(RowSource* source);
  // The owner's rows changed without the count changing: read them again.
  void RefreshRows();
  // Calls made to the row source so far.
  long RowSourceReads() const;

  bool IsSelected(int row) const;
  // Selecting a row notifies (LVN_ITEMCHANGED) as the user's selection
  // does; with single selection it deselects the others.
  void SetSelected(int row, bool on);
  // Single selection (one row at most) or multiple, from now on, whatever
  // the template said; switching to single keeps only the first selected row.
  void SetSingleSelection(bool single);
  bool IsSingleSelection() const;
  std::vector<int> GetSelectedRows() const;
  int GetFocusedRow() const;  // -1 when none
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

}  // namespace ui
