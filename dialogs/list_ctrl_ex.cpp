/*
 * Owner-drawn painting for a report list. Attach takes the list and, with full-row selection on,
 * installs PaintRow as its row painter. PaintRow fills the row's highlight and picks the text
 * colour from the selection state or a colour-code column. It then draws each cell shortened by
 * ShortenText. The two-bit codes are consumed column by column, so cell c uses bits 2c and 2c+1.
 * While painting it also records the highlighted row and reports each drawn cell to onCellDrawn.
 */
#include "dialogs/list_ctrl_ex.h"

#include <algorithm>
#include <cstdlib>

namespace dialogs {

ui::Color CellCodeColor(int code) {
  // Only the low two bits count, so code 6 (binary 110) gives green.
  switch (code & 3) {
    case 1: return ui::Rgb(0xF7, 0x20, 0x3D);
    case 2: return ui::Rgb(0x54, 0xAB, 0x00);
    case 3: return ui::Rgb(0x00, 0x8C, 0xDC);
    default: return ui::Rgb(0x00, 0x00, 0x00);
  }
}

namespace {
// Length of the text without its last character, keeping UTF-8 whole.
std::size_t DropLastCharacter(const std::string& text, std::size_t length) {
  if (length == 0) return 0;
  --length;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}
}  // namespace

std::string ShortenText(const std::string& text, int width, int offset, const std::function<int(const std::string&)>& measure) {
  // Empty text, or text that already fits with its offset, is returned unchanged, without an
  // ellipsis.
  if (text.empty() || measure(text) + offset <= width) return text;
  static const std::string kEllipsis = "...";
  std::size_t keep = DropLastCharacter(text, text.size());
  // firstCharacter is the byte length of the first UTF-8 character, the floor below which the text
  // is never cut.
  const std::size_t firstCharacter = [&] {
    std::size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return n;
  }();
  // One character is dropped at a time until prefix, "..." and offset fit. For example, width 50
  // with 10-pixel characters and a 15-pixel ellipsis keeps 3 characters (30+15=45).
  while (keep > firstCharacter && measure(text.substr(0, keep) + kEllipsis) + offset > width)
    keep = DropLastCharacter(text, keep);
  // When even one character with "..." does not fit, the first character is kept anyway, so the
  // result can be wider than width.
  return text.substr(0, std::max(keep, firstCharacter)) + kEllipsis;
}

void CListCtrlEx::Attach(ui::ReportCtrl list) {
  list_ = list;
  // The stored setting is reapplied so a choice made before Attach takes effect on the new list.
  SetFullRowSelection(fullRowSelection_);
}

void CListCtrlEx::SetFullRowSelection(bool on) {
  fullRowSelection_ = on;
  // Before Attach, only the flag is stored.
  if (!list_.IsValid()) return;
  if (on) list_.SetOwnerDraw([this](ui::DrawRow& row) { PaintRow(row); });
  else list_.SetOwnerDraw(nullptr);
  list_.Invalidate();
}

// The extra 12 equals the 6-pixel margin PaintRow leaves on each side of subitem text.
int CListCtrlEx::TextWidth(const std::string& text) const { return list_.TextWidth(text) + 12; }

void CListCtrlEx::SetTextColor(ui::Color color) {
  textColor_ = color;
  list_.SetColors(textColor_, textBackground_, background_);
}

void CListCtrlEx::SetTextBkColor(ui::Color color) {
  textBackground_ = color;
  list_.SetColors(textColor_, textBackground_, background_);
}

void CListCtrlEx::SetBkColor(ui::Color color) {
  background_ = color;
  list_.SetColors(textColor_, textBackground_, background_);
}

void CListCtrlEx::PaintRow(ui::DrawRow& row) {
  ui::Painter& painter = *row.painter;
  ui::ReportCtrl& list = *row.list;
  // Painting row 0 resets the selection record; a highlighted row drawn later in the pass sets it
  // again, so with several selected rows the last one drawn wins.
  if (row.row == 0) {
    selectedRowIndex_ = -1;
    selectedRowData_ = 0;
  }
  const bool highlighted = row.selected;  // the view keeps selections visible without focus
  const bool focusRect = row.rowHasFocus && row.listHasFocus;

  ui::Rect all = row.rowRect;
  // all spans from the row's left edge to the last cell's right edge; clientWidth_ only grows, and
  // client-width selection stretches the highlight to the wider of it and the list's width.
  if (!row.cells.empty()) all.right = std::max(all.left, row.cells.back().right);
  clientWidth_ = std::max(clientWidth_, all.right);
  ui::Rect highlight = all;
  if (clientWidthSelection_) highlight.right = std::max(highlight.right, std::max(clientWidth_, list.GetRect().Width()));

  int code = 0;
  // atoi gives 0 for an empty or non-numeric code cell, which colours every cell black.
  if (colorCodeColumn >= 0) code = std::atoi(list.GetItemText(row.row, colorCodeColumn).c_str());

  ui::Color color;
  if (highlighted) {
    selectedRowIndex_ = row.row;
    selectedRowData_ = list.GetItemData(row.row);
    painter.FillRect(highlight, ui::GetSystemColor(ui::SystemColor::Highlight));
    color = ui::GetSystemColor(ui::SystemColor::HighlightText);
  } else {
    painter.FillRect(highlight, background_);
    // The area beyond the cells shows background_, and the cells themselves get textBackground_.
    painter.FillRect(all, textBackground_);
    color = colorCodeColumn >= 0 ? CellCodeColor(code) : textColor_;
  }
  auto measure = [&painter](const std::string& s) { return painter.TextWidth(s); };
  // A row without cells gets only its background and no focus rectangle.
  if (row.cells.empty()) return;

  // First cell: the label, narrowed by 2 on each side and past state images.
  ui::Rect label = row.cells[0];
  // The label's shortening width below subtracts 4 for the 2-pixel inset on both sides.
  label.left += stateImageOffset_;
  if (label.Width() > 0) {
    const std::string text = ShortenText(list.GetItemText(row.row, 0), label.Width() - 4, 0, measure);
    ui::Rect inner{label.left + 2, label.top, label.right - 2, label.bottom};
    painter.DrawText(inner, text, color, ui::Painter::kRightAlign);
    if (onCellDrawn) onCellDrawn({row.row, 0, text, color, ui::Painter::kRightAlign});
  }
  for (std::size_t c = 1; c < row.cells.size(); ++c) {
    const ui::Rect& cell = row.cells[c];
    // Every column owns its two bits, drawn or not: a hidden column (the
    // codes' own, say) must not shift the colours of the columns after it.
    code >>= 2;
    // A zero-width (hidden) column is skipped only after its bits have been shifted out.
    if (cell.Width() <= 0) continue;
    const int column = static_cast<int>(c);
    std::string original = list.GetItemText(row.row, column);
    // A cell text is limited to its first 259 bytes before shortening.
    if (original.size() > 259) original.resize(259);
    const std::string text = ShortenText(original, cell.Width(), 12, measure);
    unsigned align = ui::Painter::kLeft;
    // The column's alignment applies only to text drawn in full; shortened text stays left-aligned
    // so its start is visible.
    if (text == original) {
      const auto a = list.GetColumnAlign(column);
      align = a == ui::ReportCtrl::kAlignRight ? ui::Painter::kRightAlign : a == ui::ReportCtrl::kAlignCenter ? ui::Painter::kCenter : ui::Painter::kLeft;
    }
    // Under highlight the colour stays HighlightText. Otherwise, code 9 (binary 10 01) draws the
    // label red and column 1 green.
    if (!highlighted && colorCodeColumn >= 0) color = CellCodeColor(code);
    ui::Rect inner{cell.left + 6, cell.top, cell.right - 6, cell.bottom};
    painter.DrawText(inner, text, color, align);
    if (onCellDrawn) onCellDrawn({row.row, column, text, color, align});
  }
  // The focus rectangle covers the cells' span, not the wider highlight.
  if (focusRect) painter.DrawFocusRect(all);
}

}  // namespace dialogs
