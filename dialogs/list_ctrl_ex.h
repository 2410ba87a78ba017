#pragma once
// The report list every table-like view uses: whole rows highlighted, long
// cell texts ending in "...", and per-cell text colours taken from a hidden
// colour-code column (two bits a cell, lowest bits for the first cell).
#include <functional>
#include <string>

#include "ui/report_ctrl.h"

namespace dialogs {

// Colour of a 2-bit code: 0 black, 1 red, 2 green, 3 blue.
ui::Color CellCodeColor(int code);

// The text, or as much of it as fits with "..." appended (at least one
// character stays), so that its width plus offset is within width.
std::string ShortenText(const std::string& text, int width, int offset, const std::function<int(const std::string&)>& measure);

class CListCtrlEx {
public:
  CListCtrlEx() = default;
  // Takes over painting of the dialog's report list.
  void Attach(ui::ReportCtrl list);
  ui::ReportCtrl& List() { return list_; }

  void SetFullRowSelection(bool on);
  bool GetFullRowSelection() const { return fullRowSelection_; }
  void SetClientWidthSelection(bool on) { clientWidthSelection_ = on; }
  // Pixel width of a text in the list's font plus 12, for sizing columns.
  int TextWidth(const std::string& text) const;
  void SetTextColor(ui::Color color);
  void SetTextBkColor(ui::Color color);
  void SetBkColor(ui::Color color);
  void SetStateImageWidth(int width) { stateImageOffset_ = width; }

  int colorCodeColumn = -1;  // set by the owner for per-cell colours

  int SelectedRowIndex() const { return selectedRowIndex_; }
  std::intptr_t SelectedRowData() const { return selectedRowData_; }

  // Tests watch what each cell was drawn with.
  struct DrawnCell {
    int row, column;
    std::string text;
    ui::Color color;
    unsigned align;
  };
  std::function<void(const DrawnCell&)> onCellDrawn;

private:
  void PaintRow(ui::DrawRow& row);

  ui::ReportCtrl list_;
  bool fullRowSelection_ = true;
  bool clientWidthSelection_ = true;
  int selectedRowIndex_ = -1;
  std::intptr_t selectedRowData_ = 0;
  int clientWidth_ = 0;
  int stateImageOffset_ = 0;
  ui::Color textColor_ = ui::GetSystemColor(ui::SystemColor::WindowText);
  ui::Color textBackground_ = ui::GetSystemColor(ui::SystemColor::Window);
  ui::Color background_ = ui::GetSystemColor(ui::SystemColor::Window);
};

}  // namespace dialogs
