#pragma once
// Qt side of the framework: the window behind a Dialog and the widget
// classes behind the controls. Only ui/*.cpp include this.
#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/dialog.h"
#include "ui/image.h"
#include "ui/row_cache.h"

class QButtonGroup;
class QKeyEvent;
class QTimer;

namespace ui {

QString ToQ(const std::string& text);
std::string FromQ(const QString& text);
Rect FromQRect(const QRect& rect);
QRect ToQRect(const Rect& rect);
// A null pixmap when the bytes are no image.
QPixmap PixmapOf(const Image& image);
// Qt key codes and the VirtualKey codes dialog code uses (0 when none).
int VirtualKeyOf(int qtKey);
int QtKeyOf(int virtualKey);
// The horizontal dialog base unit, in pixels, of this platform's 8-point
// dialog font, and that of the classic 8-point dialog font the designs
// were measured with: the ratio of the two scales designed sizes.
int DialogBaseX8();
inline constexpr int kDesignBaseX = 6;

inline constexpr const char* kIdProperty = "corvaneControlId";

struct DialogWindow : QDialog {
  DialogWindow(Dialog* owner, QWidget* parent);
  ~DialogWindow() override;

  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // Offers a key pressed anywhere in a dialog to that dialog's filter
  // first; true when the dialog took it.
  static bool FilterKey(QWidget* receiver, QKeyEvent* event);

  Dialog* owner;
  std::map<int, QWidget*> controls;
  std::vector<std::pair<int, QWidget*>> order;  // template order; static texts may share an id
  std::map<int, QTimer*> timers;
  std::vector<QButtonGroup*> radioGroups;
  bool modal = false;
  bool ended = false;
  bool closing = false;  // no notifications while the window is torn down
  unsigned serial = 0;            // tells this window from a later one of the same dialog
  bool initializing = false;      // OnInitDialog is running
  bool openedNoticeLate = false;  // the "opened" notice came while it ran
  int result = -1;
};

// The dialog that owns a control widget, nullptr when none.
Dialog* OwnerOf(const QWidget* widget);
int IdOf(const QWidget* widget);
// The filter that tells an edit's dialog when the edit gains the focus
// (EN_SETFOCUS) and when the focus moves on from it to another control,
// changed or not (EN_KILLFOCUS); one for all edits.
QObject* FocusNotifier();
// A horizontal slider that tells its dialog when the user moves it
// (TRBN_POSCHANGED); positions set from code tell nothing.
QWidget* MakeSlider(QWidget* parent);
// Raises a notification from a control.
void RaiseNotify(QWidget* widget, int code, int item = -1, int subItem = -1);
// Raises a filled notification (its id is the control's); false when no
// dialog owns the control. The handler's answer is in notify.result.
bool Raise(QWidget* widget, Notify& notify);

class ComboWidget : public QComboBox {
public:
  using QComboBox::QComboBox;
  bool sorted = false;
  bool popupOpen = false;
  void hidePopup() override;
  void showPopup() override;
};

class ListWidget : public QListWidget {
public:
  ListWidget(QWidget* parent, bool sorted, bool checkList);
  bool sorted;
  bool checkList;
  bool settingCheck = false;  // a check set from code does not notify
};

class ReportModel : public QAbstractTableModel {
public:
  struct Column {
    std::string heading;
    int align = 0;
  };
  struct Row {
    std::vector<std::string> cells;
    std::intptr_t data = 0;
  };
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  std::string Cell(int row, int column) const;
  void SetOwnerCount(int count);
  using QAbstractTableModel::beginInsertColumns;
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::beginResetModel;
  using QAbstractTableModel::endInsertColumns;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endRemoveRows;
  using QAbstractTableModel::endResetModel;

  std::vector<Column> columns;
  std::vector<Row> rows;
  bool ownerData = false;
  int ownerCount = 0;
  mutable RowCache cache;
};

class ReportView : public QTreeView {
public:
  ReportView(QWidget* parent, bool ownerData);
  ReportModel model;
  std::function<void(DrawRow&)> ownerDraw;
  Color textColor, textBackground, background;
  int selectionMark = -1;
  int sortColumn = -1;
  bool sortAscending = true;
  bool gridLines = false;
  void ShowSortIndicator();

protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void DrawCells(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

public:
  void keyboardSearch(const QString& search) override;
  int RowHeight() const;
  // First and last row on screen (-1, -2 when none).
  std::pair<int, int> VisibleRows() const;
};

class TreeWidget;

// A tree item: its handle, and what the tree draws from (image indexes,
// bold) kept here so the tree can redraw it from its image list.
class TreeEntry : public QTreeWidgetItem {
public:
  TreeEntry(TreeWidget* tree, const std::string& text);
  ~TreeEntry() override;
  QVariant data(int column, int role) const override;
  bool operator<(const QTreeWidgetItem& other) const override;
  void Changed() { emitDataChanged(); }

  TreeWidget* tree;
  TreeItem handle;
  std::string key;  // identifies it among its siblings across a rebuild; "" = its text
  std::intptr_t userData = 0;
  int image = -1;
  int selectedImage = -1;
  bool bold = false;
};

class TreeWidget : public QTreeWidget {
public:
  TreeWidget(QWidget* parent, unsigned style);
  ~TreeWidget() override;

  // The item of a handle; nullptr for kNoItem and, with a report of the
  // refused call, for a handle whose item is gone.
  TreeEntry* Resolve(TreeItem handle, const char* call) const;
  TreeEntry* EntryOf(QTreeWidgetItem* item) const { return static_cast<TreeEntry*>(item); }
  void Register(TreeEntry* entry) { entries[entry->handle] = entry; }
  void Forget(TreeItem handle) { entries.erase(handle); }

  // The right click on an item (or on none) at a point of the viewport.
  void RightClick(QTreeWidgetItem* item, QPoint viewportPos);
  bool StartLabelEdit(TreeEntry* entry);
  void RaiseItem(int code, QTreeWidgetItem* item, QPoint global = QPoint());

  TreeEntry* EntryAt(const QModelIndex& index) const { return EntryOf(itemFromIndex(index)); }
  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
  void FinishEdit(bool cancel);

  std::unordered_map<TreeItem, TreeEntry*> entries;
  std::vector<QPixmap> images;
  TreeItem dropHilight = kNoItem;
  std::function<bool(TreeItem, TreeItem)> sortLess;  // while children are sorted
  bool quiet = false;     // changes made from code notify nothing
  bool editLabels;
  bool dragDrop;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  void EndDrag(QTreeWidgetItem* target);
  // Handles, not pointers: the dialog may delete items while a drag is on.
  TreeItem pressed_ = kNoItem;
  QPoint pressPos_;
  TreeItem dragged_ = kNoItem;
};

// A static picture; a click on it tells the dialog as a button click does.
class PictureWidget : public QLabel {
public:
  explicit PictureWidget(QWidget* parent);
  bool SetImage(const Image& image);
  void Clear();
  bool hasImage = false;
  Image image;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Fit();
  QPixmap pixmap_;
};

// The bar between two panes of controls. A bar taller than wide moves
// sideways and sizes the panes on its left and right; otherwise it moves up
// and down between the panes above and below.
class SplitterWidget : public QFrame {
public:
  explicit SplitterWidget(QWidget* parent);
  bool Vertical() const { return height() > width(); }
  int Pos() const { return Vertical() ? x() : y(); }
  // Moves the bar (kept within the panes' minimum sizes) and sizes the panes.
  void MoveTo(int pos);

  std::vector<QWidget*> before, after;
  int minBefore = 20, minAfter = 20;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool dragging_ = false;
  int grabOffset_ = 0;
};

}  // namespace ui
