#pragma once
// Qt side of the framework: the window behind a Dialog and the widget
// classes behind the controls. Only ui/*.cpp include this.
#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialog>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/dialog.h"

class QButtonGroup;
class QTimer;

namespace ui {

QString ToQ(const std::string& text);
std::string FromQ(const QString& text);
Rect FromQRect(const QRect& rect);
QRect ToQRect(const Rect& rect);

inline constexpr const char* kIdProperty = "corvaneControlId";

struct DialogWindow : QDialog {
  DialogWindow(Dialog* owner, QWidget* parent);
  ~DialogWindow() override;

  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  Dialog* owner;
  std::map<int, QWidget*> controls;
  std::vector<std::pair<int, QWidget*>> order;  // template order; static texts may share an id
  std::map<int, QTimer*> timers;
  std::vector<QButtonGroup*> radioGroups;
  bool modal = false;
  bool ended = false;
  bool closing = false;  // no notifications while the window is torn down
  int result = -1;
};

// The dialog that owns a control widget, nullptr when none.
Dialog* OwnerOf(const QWidget* widget);
int IdOf(const QWidget* widget);
// Raises a notification from a control.
void RaiseNotify(QWidget* widget, int code, int item = -1, int subItem = -1);

class ComboWidget : public QComboBox {
public:
  using QComboBox::QComboBox;
  bool sorted = false;
  bool popupOpen = false;
  void hidePopup() override;
  void showPopup() override;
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
  void Reset();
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
  std::function<std::string(int, int)> source;
};

class ReportView : public QTreeView {
public:
  ReportView(QWidget* parent, bool ownerData);
  ReportModel model;
  std::function<void(DrawRow&)> ownerDraw;
  Color textColor, textBackground, background;
  int selectionMark = -1;

protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

public:
  void keyboardSearch(const QString& search) override;
  int RowHeight() const;
};

class TreeWidget : public QTreeWidget {
public:
  explicit TreeWidget(QWidget* parent);
  // The right click on an item (or on none) at a point of the viewport.
  void RightClick(QTreeWidgetItem* item, QPoint viewportPos);
  QTreeWidgetItem* dropHilight = nullptr;

protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace ui
