// The report list: a flat model that either stores its rows or reads them
// from the owner's row source a screen at a time, and a view that paints
// whole rows through the owner's drawing callback when one is set.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "ui/internal_widgets.h"
#include "ui/misuse.h"
#include "ui/report_ctrl.h"

namespace ui {

// A flat list: any valid parent has no children. In owner-data mode the count is whatever
// SetOwnerCount last set, not the stored rows.
int ReportModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return ownerData ? ownerCount : static_cast<int>(rows.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

// A negative row or a column outside the columns gives "". Owner rows are asked of the cache, with
// ownerCount as the bound. Stored rows may hold fewer cells than there are columns, and the
// missing cells read as "".
std::string ReportModel::Cell(int row, int column) const {
  if (row < 0 || column < 0 || column >= static_cast<int>(columns.size())) return {};
  if (ownerData) return cache.Cell(row, column, ownerCount);
  if (row >= static_cast<int>(rows.size())) return {};
  const Row& r = rows[static_cast<std::size_t>(row)];
  return column < static_cast<int>(r.cells.size()) ? r.cells[static_cast<std::size_t>(column)] : std::string();
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) {
    // Owner rows are read a screen at a time before painting; what the view
    // asks besides (the height of row 0 for all rows) must not cost a read.
    if (ownerData && !cache.Has(index.row())) return QString(QLatin1String(""));
    return ToQ(Cell(index.row(), index.column()));
  }
  if (role == Qt::TextAlignmentRole) {
    // Right and center map to Qt's flags, and any other value aligns left; every cell is centred
    // vertically.
    const int align = columns[static_cast<std::size_t>(index.column())].align;
    return static_cast<int>((align == ReportCtrl::kAlignRight ? Qt::AlignRight : align == ReportCtrl::kAlignCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  return {};
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size())) return {};
  if (role == Qt::DisplayRole) return ToQ(columns[static_cast<std::size_t>(section)].heading);
  return {};
}

// A negative count becomes 0. Going from 10 to 4 removes rows 4 to 9, then marks rows 0 to 3
// changed.
void ReportModel::SetOwnerCount(int count) {
  count = std::max(0, count);
  // Rows come and go at the end only, so the view keeps its selection, its
  // current row and its scroll position for the rows that stay.
  if (count > ownerCount) {
    beginInsertRows(QModelIndex(), ownerCount, count - 1);
    ownerCount = count;
    endInsertRows();
  } else if (count < ownerCount) {
    beginRemoveRows(QModelIndex(), count, ownerCount - 1);
    ownerCount = count;
    endRemoveRows();
  }
  // The rows that stay may hold new data, so the cache is dropped and every remaining cell is
  // reported changed.
  cache.Clear();
  if (ownerCount > 0 && !columns.empty())
    emit dataChanged(index(0, 0), index(ownerCount - 1, static_cast<int>(columns.size()) - 1));
}

ReportView::ReportView(QWidget* parent, bool ownerData) : QTreeView(parent) {
  model.ownerData = ownerData;
  // The selection model used below is made by setModel, so this call must come before that
  // connection.
  setModel(&model);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // the view then never measures rows it does not show
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Extended selection until SetSingleSelection changes it.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setTextElideMode(Qt::ElideRight);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  // Colours start from the system window colours; SetColors replaces them.
  textColor = GetSystemColor(SystemColor::WindowText);
  textBackground = GetSystemColor(SystemColor::Window);
  background = textBackground;
  QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // The header flips its own arrow on a click; the arrow is the dialog's.
    ShowSortIndicator();
    RaiseNotify(this, LVN_COLUMNCLICK, -1, column);
  });
  QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { RaiseNotify(this, LVN_ITEMCHANGED, currentIndex().row()); });
}

void ReportView::ShowSortIndicator() {
  // Column -1 hides the arrow; setSortIndicator still runs, so the header's own state follows
  // sortColumn.
  header()->setSortIndicatorShown(sortColumn >= 0);
  header()->setSortIndicator(sortColumn, sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Takes the rows under the viewport's top and bottom edges. When the bottom edge lies below the
// last row, the last row is estimated from heights: top row 20, a 200-pixel viewport and 20-pixel
// rows give min(count - 1, 30). {-1, -2} is an empty inclusive range.
std::pair<int, int> ReportView::VisibleRows() const {
  const int count = model.rowCount();
  if (count == 0) return {-1, -2};
  const QModelIndex top = indexAt(QPoint(1, 1));
  if (!top.isValid()) return {-1, -2};
  const QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - 1));
  const int last = bottom.isValid() ? bottom.row() : std::min(count - 1, top.row() + viewport()->height() / std::max(1, RowHeight()));
  return {top.row(), last};
}

void ReportView::paintEvent(QPaintEvent* event) {
  // The whole screen is read in one call before any cell is painted.
  if (model.ownerData) {
    const auto [first, last] = VisibleRows();
    // With nothing visible Prefetch gets -1..-2; data() then shows "" for any row not in the
    // cache.
    model.cache.Prefetch(first, last, model.ownerCount);
  }
  QTreeView::paintEvent(event);
}

// The dialog sees the key first, and a nonzero result means it took the key, so the view does
// nothing more. A key with no virtual code goes out as 0.
void ReportView::keyPressEvent(QKeyEvent* event) {
  Notify n;
  n.code = LVN_KEYDOWN;
  n.key = VirtualKeyOf(event->key());
  n.item = currentIndex().isValid() ? currentIndex().row() : -1;
  if (Raise(this, n) && n.result != 0) {
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

// Row 0's height stands for every row, which holds because row heights are uniform. With no rows,
// or a height of 0, the font height plus 4 pixels is used.
int ReportView::RowHeight() const {
  if (model.rowCount() > 0) {
    const int h = rowHeight(model.index(0, 0));
    if (h > 0) return h;
  }
  return fontMetrics().height() + 4;
}

void ReportView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  DrawCells(painter, option, index);
  // The grid is drawn after the cells so its lines lie on top of the cells' backgrounds.
  if (!gridLines) return;
  // The row's bottom and each column's right edge.
  painter->save();
  painter->setPen(palette().color(QPalette::Mid));
  const int bottom = option.rect.bottom();
  painter->drawLine(option.rect.left(), bottom, option.rect.right(), bottom);
  for (int c = 0; c < model.columnCount(); ++c) {
    // sectionViewportPosition follows horizontal scrolling; the -1 puts the line on the column's
    // last pixel.
    const int right = header()->sectionViewportPosition(c) + header()->sectionSize(c) - 1;
    painter->drawLine(right, option.rect.top(), right, bottom);
  }
  painter->restore();
}

// Without an owner callback, Qt's own row painting runs. Otherwise the callback gets a DrawRow
// filled from the selection model, the current index and the header sections, and paints the whole
// row itself.
void ReportView::DrawCells(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!ownerDraw) {
    QTreeView::drawRow(painter, option, index);
    return;
  }
  Painter p(painter);
  DrawRow item;
  item.list = nullptr;
  // A ReportCtrl wrapping this view, so the callback can query the list; it and item.list end with
  // this call.
  ReportCtrl list(const_cast<ReportView*>(this));
  item.list = &list;
  item.row = index.row();
  item.selected = selectionModel()->isRowSelected(index.row(), QModelIndex());
  item.rowHasFocus = currentIndex().row() == index.row();
  item.listHasFocus = hasFocus();
  item.rowRect = FromQRect(option.rect);
  for (int c = 0; c < model.columnCount(); ++c) {
    const int x = header()->sectionViewportPosition(c);
    // Cell rectangles use exclusive right and bottom edges: x plus the section width, and the
    // option's bottom plus 1.
    item.cells.push_back(Rect{x, option.rect.top(), x + header()->sectionSize(c), option.rect.bottom() + 1});
  }
  item.painter = &p;
  // Restoring afterwards keeps a pen, brush or font the callback sets from reaching the next row.
  painter->save();
  painter->setFont(font());
  ownerDraw(item);
  painter->restore();
}

// The base handler runs first, so the selection and the current row have already changed when the
// dialog hears of the press. The selection mark moves only when the press hits a row. A right
// press is NM_RCLICK and any other button NM_CLICK, and the notice carries the press point in
// screen coordinates.
void ReportView::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) selectionMark = index.row();
  Notify n;
  n.code = event->button() == Qt::RightButton ? NM_RCLICK : NM_CLICK;
  n.id = IdOf(this);
  n.item = index.isValid() ? index.row() : -1;
  n.subItem = index.isValid() ? index.column() : -1;
  const QPoint global = viewport()->mapToGlobal(event->position().toPoint());
  n.point = Point{global.x(), global.y()};
  if (Dialog* d = OwnerOf(this)) d->Dispatch(n);
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  // Item and subitem are -1 when the double click misses every row.
  RaiseNotify(this, NM_DBLCLK, index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
}

void ReportView::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  viewport()->update();  // owner-drawn rows show focus differently
}

// With stored rows Qt's own type-ahead search runs. With owner data the dialog is asked through
// LVN_ODFINDITEM, from the current row (0 when none). The result is preset to -1, and any answer
// outside 0 to ownerCount - 1 moves nothing.
void ReportView::keyboardSearch(const QString& search) {
  if (!model.ownerData) {
    QTreeView::keyboardSearch(search);
    return;
  }
  Dialog* d = OwnerOf(this);
  if (!d) return;
  Notify n;
  n.code = LVN_ODFINDITEM;
  n.id = IdOf(this);
  n.item = std::max(0, currentIndex().row());
  n.text = FromQ(search);
  n.result = -1;
  d->Dispatch(n);
  if (n.result >= 0 && n.result < model.ownerCount) {
    const QModelIndex found = model.index(static_cast<int>(n.result), 0);
    setCurrentIndex(found);
    scrollTo(found);
  }
}

// ---- ReportCtrl ----

namespace {
// nullptr when the control's widget is no ReportView; each ReportCtrl member then changes nothing
// and returns an empty or default answer.
ReportView* View(QWidget* w) { return dynamic_cast<ReportView*>(w); }

// A row the list has, or false after reporting the call refused.
bool HasRow(const ReportView* v, int row, const char* call) {
  const int count = v->model.rowCount();
  if (row >= 0 && row < count) return true;
  // Row 7 of a 5-row list reads "report list <id>: DeleteItem refused: row 7 is past the end (5
  // rows)".
  ReportMisuse("report list " + std::to_string(IdOf(v)) + ": " + call + " refused: row " + std::to_string(row) +
               (row < 0 ? " is negative" : " is past the end (" + std::to_string(count) + " rows)"));
  return false;
}
}  // namespace

// The column is clamped to 0..count, so -1 inserts first and a large value appends. A stored row
// gets an empty cell inserted only when it already has a cell at that position, which keeps its
// later cells under their columns; a shorter row needs none, since missing cells read as "".
int ReportCtrl::InsertColumn(int column, const std::string& heading, ColumnAlign align, int width) {
  ReportView* v = View(w_);
  if (!v) return -1;
  auto& cols = v->model.columns;
  column = std::clamp(column, 0, static_cast<int>(cols.size()));
  v->model.beginInsertColumns(QModelIndex(), column, column);
  cols.insert(cols.begin() + column, ReportModel::Column{heading, align});
  for (auto& row : v->model.rows)
    if (static_cast<int>(row.cells.size()) > column) row.cells.insert(row.cells.begin() + column, std::string());
  v->model.endInsertColumns();
  // The header section exists only once the insert has ended, so the width is set after it.
  v->header()->resizeSection(column, width);
  return column;
}

int ReportCtrl::GetColumnCount() const {
  ReportView* v = View(w_);
  return v ? static_cast<int>(v->model.columns.size()) : 0;
}

int ReportCtrl::GetColumnWidth(int column) const {
  ReportView* v = View(w_);
  return v ? v->header()->sectionSize(column) : 0;
}

void ReportCtrl::SetColumnWidth(int column, int width) {
  if (ReportView* v = View(w_)) v->header()->resizeSection(column, width);
}

int ReportCtrl::ClientWidth() const {
  // Inside the frame and beside the scroll bar a list of many rows shows;
  // worked out from the list's own width, so it holds before the first show.
  ReportView* v = View(w_);
  if (!v) return 0;
  const QScrollBar* bar = v->verticalScrollBar();
  // A hidden bar takes no width.
  const int barWidth = bar->isVisibleTo(v) ? bar->sizeHint().width() : 0;
  return std::max(0, v->width() - 2 * v->frameWidth() - barWidth);
}

// Each column but the last given gets client * percent / 100, rounded down; the last gets the
// remainder. With 403 pixels and {50, 30, 20}: 201, 120, then 82. Given fewer percents than
// columns, the last one given takes all that is left and later columns keep their widths; the last
// percent itself is never read.
void ReportCtrl::SetColumnWidthsFromClient(const std::vector<int>& percents) {
  ReportView* v = View(w_);
  if (!v) return;
  const int client = ClientWidth();
  const int columns = std::min(static_cast<int>(percents.size()), v->model.columnCount());
  int used = 0;
  for (int c = 0; c < columns; ++c) {
    const int width = c + 1 == columns ? std::max(0, client - used) : client * percents[static_cast<std::size_t>(c)] / 100;
    v->header()->resizeSection(c, width);
    used += width;
  }
}

void ReportCtrl::SetGridLines(bool on) {
  if (ReportView* v = View(w_)) {
    v->gridLines = on;
    v->viewport()->update();
  }
}

bool ReportCtrl::HasGridLines() const {
  ReportView* v = View(w_);
  return v && v->gridLines;
}

std::string ReportCtrl::GetColumnHeading(int column) const {
  ReportView* v = View(w_);
  if (!v || column < 0 || column >= static_cast<int>(v->model.columns.size())) return {};
  return v->model.columns[static_cast<std::size_t>(column)].heading;
}

// A heading fits while its text width plus the style's header margin on both sides is within the
// section; a hidden or 0-wide section counts as not clipped.
bool ReportCtrl::HeadingClipped(int column) const {
  ReportView* v = View(w_);
  if (!v || column < 0 || column >= static_cast<int>(v->model.columns.size())) return false;
  QHeaderView* header = v->header();
  const int width = header->sectionSize(column);
  if (width == 0 || header->isSectionHidden(column)) return false;
  const QString text = ToQ(v->model.columns[static_cast<std::size_t>(column)].heading);
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  return header->fontMetrics().horizontalAdvance(text) + 2 * margin > width;
}

bool ReportCtrl::SetColumnHeading(int column, const std::string& heading) {
  ReportView* v = View(w_);
  if (!v || column < 0 || column >= static_cast<int>(v->model.columns.size())) return false;
  v->model.columns[static_cast<std::size_t>(column)].heading = heading;
  // Makes the header repaint the new text.
  emit v->model.headerDataChanged(Qt::Horizontal, column, column);
  return true;
}

ReportCtrl::ColumnAlign ReportCtrl::GetColumnAlign(int column) const {
  ReportView* v = View(w_);
  if (!v || column < 0 || column >= static_cast<int>(v->model.columns.size())) return kAlignLeft;
  return static_cast<ColumnAlign>(v->model.columns[static_cast<std::size_t>(column)].align);
}

void ReportCtrl::DeleteAllColumns() {
  ReportView* v = View(w_);
  if (!v) return;
  // A reset empties the stored cells along with the columns; the header's sections go with the
  // columns.
  v->model.beginResetModel();
  v->model.columns.clear();
  for (auto& row : v->model.rows) row.cells.clear();
  v->model.endResetModel();
}

// Refused with -1 in owner-data mode. The row is clamped, so -1 inserts first and a row past the
// end appends; the index actually used is returned. The new row holds only its first cell.
int ReportCtrl::InsertItem(int row, const std::string& text) {
  ReportView* v = View(w_);
  if (!v || v->model.ownerData) return -1;
  auto& rows = v->model.rows;
  row = std::clamp(row, 0, static_cast<int>(rows.size()));
  v->model.beginInsertRows(QModelIndex(), row, row);
  ReportModel::Row r;
  r.cells.push_back(text);
  rows.insert(rows.begin() + row, std::move(r));
  v->model.endInsertRows();
  return row;
}

bool ReportCtrl::SetItemText(int row, int column, const std::string& text) {
  ReportView* v = View(w_);
  if (!v || v->model.ownerData || !HasRow(v, row, "SetItemText") || column < 0) return false;
  auto& cells = v->model.rows[static_cast<std::size_t>(row)].cells;
  // Grows the row up to the column, leaving the cells between as "". A column past the list's
  // columns is stored, but Cell reads it as "".
  if (static_cast<int>(cells.size()) <= column) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = text;
  const QModelIndex index = v->model.index(row, column);
  emit v->model.dataChanged(index, index);
  return true;
}

std::string ReportCtrl::GetItemText(int row, int column) const {
  ReportView* v = View(w_);
  // Works for owner rows too, through the cache.
  return v && HasRow(v, row, "GetItemText") ? v->model.Cell(row, column) : std::string();
}

bool ReportCtrl::DeleteItem(int row) {
  ReportView* v = View(w_);
  if (!v || v->model.ownerData || !HasRow(v, row, "DeleteItem")) return false;
  v->model.beginRemoveRows(QModelIndex(), row, row);
  v->model.rows.erase(v->model.rows.begin() + row);
  v->model.endRemoveRows();
  return true;
}

void ReportCtrl::DeleteAllItems() {
  ReportView* v = View(w_);
  if (!v) return;
  v->model.beginResetModel();
  v->model.rows.clear();
  v->model.ownerCount = 0;
  v->model.cache.Clear();
  v->model.endResetModel();
  // The mark would otherwise name a row that no longer exists.
  v->selectionMark = -1;
}

int ReportCtrl::GetItemCount() const {
  ReportView* v = View(w_);
  return v ? v->model.rowCount() : 0;
}

void ReportCtrl::SetItemData(int row, std::intptr_t data) {
  ReportView* v = View(w_);
  // Ignored in owner-data mode; GetItemData then returns 0.
  if (v && !v->model.ownerData && HasRow(v, row, "SetItemData")) v->model.rows[static_cast<std::size_t>(row)].data = data;
}

std::intptr_t ReportCtrl::GetItemData(int row) const {
  ReportView* v = View(w_);
  if (v && !v->model.ownerData && HasRow(v, row, "GetItemData")) return v->model.rows[static_cast<std::size_t>(row)].data;
  return 0;
}

void ReportCtrl::SetItemCount(int count) {
  ReportView* v = View(w_);
  // Ignored for a list that stores its rows.
  if (v && v->model.ownerData) v->model.SetOwnerCount(count);
}

void ReportCtrl::SetRowSource(RowSource* source) {
  ReportView* v = View(w_);
  if (!v) return;
  v->model.cache.SetSource(source);
  // Repaints so that the next paint prefetches from the new source.
  v->viewport()->update();
}

void ReportCtrl::RefreshRows() {
  ReportView* v = View(w_);
  if (!v) return;
  // With the cache forgotten, the next paint reads the visible rows again.
  v->model.cache.Clear();
  v->viewport()->update();
}

long ReportCtrl::RowSourceReads() const {
  ReportView* v = View(w_);
  return v ? v->model.cache.Reads() : 0;
}

void ReportCtrl::SetSortIndicator(int column, bool ascending) {
  ReportView* v = View(w_);
  if (!v) return;
  // A column the list lacks becomes -1, which hides the arrow.
  v->sortColumn = column >= 0 && column < static_cast<int>(v->model.columns.size()) ? column : -1;
  v->sortAscending = ascending;
  v->ShowSortIndicator();
}

int ReportCtrl::GetSortColumn() const {
  ReportView* v = View(w_);
  return v ? v->sortColumn : -1;
}

bool ReportCtrl::IsSortAscending() const {
  ReportView* v = View(w_);
  // true when there is no view, which matches sortAscending's initial value.
  return !v || v->sortAscending;
}

bool ReportCtrl::IsSelected(int row) const {
  ReportView* v = View(w_);
  return v && row >= 0 && v->selectionModel()->isRowSelected(row, QModelIndex());
}

int ReportCtrl::GetFocusedRow() const {
  ReportView* v = View(w_);
  return v && v->currentIndex().isValid() ? v->currentIndex().row() : -1;
}

void ReportCtrl::SetSelected(int row, bool on) {
  ReportView* v = View(w_);
  if (!v || !HasRow(v, row, "SetSelected")) return;
  QItemSelectionModel::SelectionFlags flags = on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
  // With single selection, selecting clears the others; deselecting never touches other rows.
  // Either way the selectionChanged connection raises LVN_ITEMCHANGED.
  if (on && v->selectionMode() == QAbstractItemView::SingleSelection) flags = QItemSelectionModel::ClearAndSelect;
  v->selectionModel()->select(v->model.index(row, 0), flags | QItemSelectionModel::Rows);
}

void ReportCtrl::SetSingleSelection(bool single) {
  ReportView* v = View(w_);
  if (!v) return;
  v->setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
  if (!single) return;
  const std::vector<int> rows = GetSelectedRows();
  // GetSelectedRows is sorted, so the lowest selected row is the one kept.
  if (rows.size() > 1) {
    v->selectionModel()->select(v->model.index(rows.front(), 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

bool ReportCtrl::IsSingleSelection() const {
  ReportView* v = View(w_);
  return v && v->selectionMode() == QAbstractItemView::SingleSelection;
}

std::vector<int> ReportCtrl::GetSelectedRows() const {
  std::vector<int> rows;
  ReportView* v = View(w_);
  if (!v) return rows;
  // selectedRows lists only rows selected whole and in no set order; the sort gives callers
  // ascending indexes.
  for (const QModelIndex& index : v->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int GetFirstSelectedItem(const ReportCtrl& list) {
  const std::vector<int> rows = list.GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

int ReportCtrl::GetSelectionMark() const {
  ReportView* v = View(w_);
  return v ? v->selectionMark : -1;
}

void ReportCtrl::SetSelectionMark(int row) {
  if (ReportView* v = View(w_)) v->selectionMark = row;
}

int ReportCtrl::GetTopIndex() const {
  ReportView* v = View(w_);
  if (!v) return 0;
  // The row under the viewport's top-left pixel; 0 when the list is empty.
  const QModelIndex top = v->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

int ReportCtrl::GetCountPerPage() const {
  ReportView* v = View(w_);
  // Whole rows only: a 205-pixel viewport with 20-pixel rows gives 10.
  return v ? v->viewport()->height() / std::max(1, v->RowHeight()) : 0;
}

void ReportCtrl::EnsureVisible(int row) {
  ReportView* v = View(w_);
  if (v && HasRow(v, row, "EnsureVisible")) v->scrollTo(v->model.index(row, 0), QAbstractItemView::EnsureVisible);
}

void ReportCtrl::ScrollToTop(int row) {
  ReportView* v = View(w_);
  if (v && HasRow(v, row, "ScrollToTop")) v->scrollTo(v->model.index(row, 0), QAbstractItemView::PositionAtTop);
}

void ReportCtrl::RedrawItems(int, int) {
  // The range is ignored; the whole viewport repaints.
  if (ReportView* v = View(w_)) v->viewport()->update();
}

int ReportCtrl::HitTest(Point p) const {
  ReportView* v = View(w_);
  if (!v) return -1;
  // The point is taken in viewport coordinates, as indexAt expects.
  const QModelIndex index = v->indexAt(QPoint(p.x, p.y));
  return index.isValid() ? index.row() : -1;
}

Rect ReportCtrl::GetRowRect(int row) const {
  ReportView* v = View(w_);
  if (!v || !HasRow(v, row, "GetRowRect")) return {};
  QRect r = v->visualRect(v->model.index(row, 0));
  r.setLeft(0);
  // The rectangle runs from x 0 across the header's full length, so it covers all columns; its top
  // and height come from the row's first cell.
  r.setRight(v->header()->length() - 1);
  return FromQRect(r);
}

void ReportCtrl::SetOwnerDraw(std::function<void(DrawRow&)> draw) {
  ReportView* v = View(w_);
  if (!v) return;
  v->ownerDraw = std::move(draw);
  v->viewport()->update();
}

void ReportCtrl::SetColors(Color text, Color textBackground, Color background) {
  ReportView* v = View(w_);
  if (!v) return;
  v->textColor = text;
  v->textBackground = textBackground;
  v->background = background;
  QPalette palette = v->palette();
  palette.setColor(QPalette::Text, QColor(text.r, text.g, text.b));
  palette.setColor(QPalette::Base, QColor(background.r, background.g, background.b));
  // Text and background go into the palette for Qt's own painting; textBackground is kept for
  // TextBackground() and not put in the palette.
  v->setPalette(palette);
}

Color ReportCtrl::TextColor() const {
  ReportView* v = View(w_);
  return v ? v->textColor : Color{};
}

Color ReportCtrl::TextBackground() const {
  ReportView* v = View(w_);
  return v ? v->textBackground : Color{};
}

}  // namespace ui
