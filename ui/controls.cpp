/*
 * Implements the control wrappers over Qt widgets. Each Control holds a widget pointer w_, and
 * each method casts it to the widget classes it supports. When w_ is null or of another kind, a
 * method does nothing or returns a neutral value such as empty text, 0, -1 or false. Text crosses
 * the boundary as UTF-8 std::string, and edit selections are converted between UTF-8 byte offsets
 * and UTF-16 indices. List and combo calls share one path through ItemList. Many setters block
 * signals so that changes made in code raise no notification, while user actions on pictures,
 * splitters and combo popups raise one through RaiseNotify.
 */
#include "ui/controls.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>

#include "ui/internal_widgets.h"
#include "ui/menu.h"
#include "ui/misuse.h"

namespace ui {

// The explicit length keeps embedded NUL characters instead of stopping at the first one.
QString ToQ(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string FromQ(const QString& text) { return text.toUtf8().toStdString(); }
// Rect's right and bottom come from left + width and top + height, so they lie one past the last
// pixel; QRect(10, 20, 30, 40) becomes {10, 20, 40, 60}.
Rect FromQRect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

namespace {
Color FromQColor(const QColor& c) {
  return Color{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue())};
}
QColor ToQColor(Color c) { return QColor(c.r, c.g, c.b); }
}  // namespace

// Window maps to the Base role, which is the background of entry fields and lists, and WindowText
// maps to Text.
Color GetSystemColor(SystemColor which) {
  const QPalette palette = QApplication::palette();
  switch (which) {
    case SystemColor::Window: return FromQColor(palette.color(QPalette::Base));
    case SystemColor::WindowText: return FromQColor(palette.color(QPalette::Text));
    case SystemColor::Highlight: return FromQColor(palette.color(QPalette::Highlight));
    case SystemColor::HighlightText: return FromQColor(palette.color(QPalette::HighlightedText));
  }
  // Reached only for a value outside the listed enumerators.
  return Color{};
}

// ---- Control ----

int Control::Id() const { return IdOf(w_); }

// The first matching widget kind decides the text. A combo gives its current item, and any other
// widget gives its window title.
std::string Control::GetText() const {
  if (!w_) return {};
  if (auto* x = qobject_cast<QLabel*>(w_)) return FromQ(x->text());
  if (auto* x = qobject_cast<QAbstractButton*>(w_)) return FromQ(x->text());
  if (auto* x = qobject_cast<QLineEdit*>(w_)) return FromQ(x->text());
  if (auto* x = qobject_cast<QPlainTextEdit*>(w_)) return FromQ(x->toPlainText());
  if (auto* x = qobject_cast<QGroupBox*>(w_)) return FromQ(x->title());
  if (auto* x = qobject_cast<QComboBox*>(w_)) return FromQ(x->currentText());
  return FromQ(w_->windowTitle());
}

void Control::SetText(const std::string& text) {
  if (!w_) return;
  QString q = ToQ(text);
  if (auto* x = qobject_cast<QLabel*>(w_)) x->setText(q);
  else if (auto* x = qobject_cast<QAbstractButton*>(w_)) x->setText(q);
  else if (auto* x = qobject_cast<QLineEdit*>(w_)) x->setText(q);
  else if (auto* x = qobject_cast<QPlainTextEdit*>(w_)) x->setPlainText(q.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  else if (auto* x = qobject_cast<QGroupBox*>(w_)) x->setTitle(q);
  else if (auto* x = qobject_cast<QComboBox*>(w_); x && x->isEditable()) x->setEditText(q);
  else w_->setWindowTitle(q);
}

// std::atoi reads leading digits only: "12abc" gives 12, and text with no number gives 0.
int Control::GetInt() const { return std::atoi(GetText().c_str()); }
void Control::SetInt(int value) { SetText(std::to_string(value)); }
void Control::Enable(bool on) { if (w_) w_->setEnabled(on); }
bool Control::IsEnabled() const { return w_ && w_->isEnabled(); }
void Control::Show(bool on) { if (w_) w_->setVisible(on); }
// isHidden reports only explicit hiding, so a control whose window is not yet shown still counts
// as visible.
bool Control::IsVisible() const { return w_ && !w_->isHidden(); }
Rect Control::GetRect() const { return w_ ? FromQRect(w_->geometry()) : Rect{}; }
void Control::Move(const Rect& rect) { if (w_) w_->setGeometry(ToQRect(rect)); }
void Control::SetFocus() { if (w_) w_->setFocus(); }
bool Control::HasFocus() const { return w_ && w_->hasFocus(); }

void Control::SetRedraw(bool on) {
  if (!w_) return;
  w_->setUpdatesEnabled(on);
  // Re-enabling updates schedules a repaint, so changes made while updates were off appear.
  if (on) w_->update();
}

void Control::Invalidate() { if (w_) w_->update(); }

void Control::SetFont(int points, int weight) {
  if (!w_) return;
  QFont font = w_->font();
  font.setPointSize(points);
  // The weight is cast straight to QFont::Weight, so callers pass values on that scale, such as
  // 400 for normal and 700 for bold.
  font.setWeight(static_cast<QFont::Weight>(weight));
  w_->setFont(font);
}

void Control::SetDesignFont(int points, int weight) {
  if (!w_) return;
  QFont font = w_->font();
  // The point size is scaled by kDesignBaseX / DialogBaseX8(). When the two are equal the size is
  // unchanged; a larger DialogBaseX8() gives a smaller font.
  font.setPointSizeF(points * static_cast<double>(kDesignBaseX) / DialogBaseX8());
  font.setWeight(static_cast<QFont::Weight>(weight));
  w_->setFont(font);
}

void Control::SetFontPixels(int pixels, int weight) {
  if (!w_) return;
  QFont font = w_->font();
  font.setPixelSize(pixels);
  font.setWeight(static_cast<QFont::Weight>(weight));
  w_->setFont(font);
}

std::string FontFamilyFor(const std::string& face) {
  // Families drawn to the same widths as the classic faces, so that text
  // takes the room its design gave it.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> kMetricTwins = {
      {"arial", {"Liberation Sans", "Arimo"}},
      {"helvetica", {"Liberation Sans", "Arimo"}},
      {"times new roman", {"Liberation Serif", "Tinos"}},
      {"courier new", {"Liberation Mono", "Cousine"}},
  };
  const QStringList installed = QFontDatabase::families();
  auto has = [&installed](const std::string& family) { return installed.contains(ToQ(family), Qt::CaseInsensitive); };
  // An installed family of that name wins, compared case-insensitively.
  if (has(face)) return face;
  // For example, "Arial", if not installed, becomes the key "arial" and resolves to "Liberation
  // Sans", or to "Arimo" if only that is installed.
  const std::string key = QString::fromStdString(face).toLower().toStdString();
  for (const auto& [named, twins] : kMetricTwins)
    if (named == key)
      for (const std::string& twin : twins)
        if (has(twin)) return twin;
  // An empty result makes SetFontFace keep the widget's current family.
  return "";
}

void Control::SetFontFace(const std::string& face, int pixels, int weight) {
  if (!w_) return;
  QFont font = w_->font();
  const std::string family = FontFamilyFor(face);
  if (!family.empty()) font.setFamily(ToQ(family));
  font.setPixelSize(pixels);
  font.setWeight(static_cast<QFont::Weight>(weight));
  w_->setFont(font);
}

void Control::SetFontCellHeight(int pixels, int weight) {
  if (!w_) return;
  QFont font = w_->font();
  font.setWeight(static_cast<QFont::Weight>(weight));
  // Tries pixel sizes from `pixels` down to 2 and keeps the first whose line height fits. If size
  // 16 is 19 px tall and size 14 is 16 px, asking for 16 gives size 14. When nothing fits the font
  // ends at size 2, and for pixels of 1 or less the size is left as it was.
  for (int size = pixels; size > 1; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).height() <= pixels) break;
  }
  w_->setFont(font);
}

void Control::SetTextColor(Color color) {
  if (!w_) return;
  QPalette palette = w_->palette();
  // Labels, edits and buttons draw their text from these three different roles, so all three are
  // set.
  palette.setColor(QPalette::WindowText, ToQColor(color));
  palette.setColor(QPalette::Text, ToQColor(color));
  palette.setColor(QPalette::ButtonText, ToQColor(color));
  w_->setPalette(palette);
}

void Control::SetBackgroundColor(Color color) {
  if (!w_) return;
  QPalette palette = w_->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  palette.setColor(QPalette::Base, ToQColor(color));
  palette.setColor(QPalette::Button, ToQColor(color));
  // Without autoFillBackground, a plain widget does not paint its Window role.
  w_->setAutoFillBackground(true);
  w_->setPalette(palette);
}

void Control::UpdateNow() {
  if (w_) w_->repaint();
}

Control::Pixels Control::Grab() const {
  Pixels image;
  if (!w_) return image;
  // Polishing applies the style and palette first, so a widget that was never shown grabs as it
  // would appear.
  w_->ensurePolished();
  const QImage grabbed = w_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  image.width = grabbed.width();
  image.height = grabbed.height();
  image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  // Rows are stored top to bottom and left to right, width × height colours in all.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(FromQColor(grabbed.pixelColor(x, y)));
  return image;
}

int Control::TextWidth(const std::string& text) const {
  return w_ ? w_->fontMetrics().horizontalAdvance(ToQ(text)) : 0;
}

int Control::FontHeight() const { return w_ ? w_->fontMetrics().height() : 0; }

// Also returns -1 for a font sized in points, where QFont reports no pixel size.
int Control::FontPixelSize() const { return w_ ? w_->font().pixelSize() : -1; }

int Control::FontWeight() const { return w_ ? static_cast<int>(w_->font().weight()) : 0; }

// QFontInfo names the family actually matched, which can differ from the family that was asked
// for.
std::string Control::FontFamily() const { return w_ ? FromQ(QFontInfo(w_->font()).family()) : std::string(); }

bool Control::CaptionClipped() const {
  if (!w_) return false;
  const QFontMetrics fm = w_->fontMetrics();
  const int width = w_->width();
  const int height = w_->height();
  if (auto* x = qobject_cast<QLabel*>(w_)) {
    if (x->text().isEmpty()) return false;
    // The label is laid out word-wrapped at its own width inside a box 100000 px tall, so only the
    // required size decides the result.
    const QRect needed = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | x->alignment(), x->text());
    return needed.width() > width || needed.height() > height;
  }
  if (qobject_cast<QCheckBox*>(w_) || qobject_cast<QRadioButton*>(w_)) {
    // The indicator width and label spacing are added to the caption's width, which is measured
    // after StripMnemonic.
    const int indicator = w_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w_) +
                          w_->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w_);
    const QString text = ToQ(StripMnemonic(FromQ(static_cast<QAbstractButton*>(w_)->text())));
    return indicator + fm.horizontalAdvance(text) > width || fm.height() > height;
  }
  if (auto* x = qobject_cast<QPushButton*>(w_)) {
    const QString text = ToQ(StripMnemonic(FromQ(x->text())));
    // Allows 8 px of horizontal and 4 px of vertical padding around a push button's caption.
    return fm.horizontalAdvance(text) + 8 > width || fm.height() + 4 > height;
  }
  if (auto* x = qobject_cast<QGroupBox*>(w_)) return fm.horizontalAdvance(x->title()) + 16 > width;
  if (qobject_cast<QLineEdit*>(w_)) return fm.height() + 2 > height;
  if (auto* x = qobject_cast<QPlainTextEdit*>(w_)) {
    // Counts the frame and the document margin on both sides.
    const int frame = 2 * x->frameWidth() + 2 * static_cast<int>(x->document()->documentMargin());
    if (x->lineWrapMode() != QPlainTextEdit::NoWrap) {
      // Wrapped at words: only the height can fall short.
      const QRect needed = fm.boundingRect(QRect(0, 0, width - frame, 100000), Qt::TextWordWrap, x->toPlainText());
      return needed.height() + frame > height;
    }
    const QStringList lines = x->toPlainText().split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
    // For unwrapped text, 3 lines at a line spacing of 15 with a frame of 10 need a height of 55.
    return widest + frame > width || static_cast<int>(lines.size()) * fm.lineSpacing() + frame > height;
  }
  // Other widget kinds never report clipping.
  return false;
}

// ---- buttons and edits ----

bool ButtonCtrl::GetCheck() const {
  auto* b = qobject_cast<QAbstractButton*>(w_);
  return b && b->isChecked();
}

bool ButtonCtrl::GetState() const {
  auto* b = qobject_cast<QAbstractButton*>(w_);
  // isDown is the pressed look, not the checked state.
  return b && b->isDown();
}

void ButtonCtrl::SetState(bool pressed) {
  if (auto* b = qobject_cast<QAbstractButton*>(w_)) b->setDown(pressed);
}

// The picture's bytes ride on the button, so GetImage says what is shown.
constexpr const char* kButtonImage = "corvaneImage";

// The caption is moved to the accessible name and cleared, so only the icon shows. The PNG bytes
// are stored on the widget so that GetImage can return them.
bool ButtonCtrl::SetImage(const Image& image) {
  auto* b = qobject_cast<QAbstractButton*>(w_);
  if (!b) return false;
  const QPixmap pixmap = PixmapOf(image);
  if (pixmap.isNull()) return false;
  b->setIcon(QIcon(pixmap));
  b->setIconSize(pixmap.size());
  // Only a non-empty caption is copied, so a second SetImage keeps the name set by the first.
  if (!b->text().isEmpty()) b->setAccessibleName(b->text());
  b->setText(QString());
  b->setProperty(kButtonImage, QByteArray(image.Png().data(), static_cast<qsizetype>(image.Png().size())));
  return true;
}

Image ButtonCtrl::GetImage() const {
  // Gives empty bytes when no picture was set.
  const QByteArray png = w_ ? w_->property(kButtonImage).toByteArray() : QByteArray();
  return Image(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

void ButtonCtrl::SetCheck(bool on) {
  auto* b = qobject_cast<QAbstractButton*>(w_);
  if (!b) return;
  QButtonGroup* group = b->group();
  // An exclusive group does not let its checked button be unchecked, so exclusivity is switched
  // off for this call and restored afterwards.
  if (group && !on) group->setExclusive(false);
  b->setChecked(on);
  if (group && !on) group->setExclusive(true);
}

void EditCtrl::SetReadOnly(bool on) {
  if (auto* x = qobject_cast<QLineEdit*>(w_)) x->setReadOnly(on);
  if (auto* x = qobject_cast<QPlainTextEdit*>(w_)) x->setReadOnly(on);
}

// Only line edits take a limit; other widget kinds ignore it.
void EditCtrl::SetLimitText(int characters) {
  if (auto* x = qobject_cast<QLineEdit*>(w_)) x->setMaxLength(characters);
}

namespace {
class NoControlCharacters final : public QValidator {
public:
  using QValidator::QValidator;
  // Any control character, such as a typed or pasted tab or newline, rejects the whole input.
  State validate(QString& input, int&) const override {
    for (const QChar c : input)
      if (c.category() == QChar::Other_Control) return Invalid;
    return Acceptable;
  }
};
}  // namespace

void EditCtrl::RefuseControlCharacters() {
  // The validator is parented to the edit, so it is freed together with the edit.
  if (auto* x = qobject_cast<QLineEdit*>(w_)) x->setValidator(new NoControlCharacters(x));
}

int EditCtrl::GetLineCount() const {
  auto* x = qobject_cast<QPlainTextEdit*>(w_);
  // Any widget other than a plain-text edit counts as one line, and a missing widget counts as
  // zero.
  if (!x) return w_ ? 1 : 0;
  // The lines as shown: a wrapped paragraph counts each of its lines.
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(x->document()->documentLayout());
  int lines = 0;
  for (QTextBlock block = x->document()->begin(); block.isValid(); block = block.next()) {
    // Laying out the block first gives its real line count. An empty block still counts as one
    // line.
    if (layout) layout->ensureBlockLayout(block);
    lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
  }
  return lines;
}

namespace {
// Qt counts UTF-16 units, callers count bytes of the UTF-8 text.
int Utf16IndexOfByte(const QString& text, int byte) {
  const QByteArray utf8 = text.toUtf8();
  // A byte offset inside a multi-byte character moves back to that character's first byte. In "éx"
  // (C3 A9 78), byte 1 maps to index 0 and byte 2 maps to index 1.
  int at = std::clamp(byte, 0, static_cast<int>(utf8.size()));
  while (at > 0 && at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) --at;
  return static_cast<int>(QString::fromUtf8(utf8.constData(), at).size());
}

int ByteOfUtf16Index(const QString& text, int index) {
  // The UTF-8 length of the first `index` units: index 1 of "éx" gives 2.
  return static_cast<int>(text.left(index).toUtf8().size());
}
}  // namespace

void EditCtrl::SetSel(int start, int end) {
  auto* line = qobject_cast<QLineEdit*>(w_);
  auto* plain = qobject_cast<QPlainTextEdit*>(w_);
  if (!line && !plain) return;
  const QString text = line ? line->text() : plain->toPlainText();
  // A start of -1 removes the selection and leaves the caret where it is.
  if (start == -1) {
    if (line) line->deselect();
    if (plain) {
      QTextCursor cursor = plain->textCursor();
      cursor.clearSelection();
      plain->setTextCursor(cursor);
    }
    return;
  }
  int from = Utf16IndexOfByte(text, start);
  // An end of -1 means the end of the text, and reversed ranges are swapped.
  int to = end == -1 ? static_cast<int>(text.size()) : Utf16IndexOfByte(text, end);
  if (from > to) std::swap(from, to);
  if (line) {
    // An empty range only moves the caret.
    if (from == to) {
      line->deselect();
      line->setCursorPosition(to);
    } else {
      line->setSelection(from, to - from);
    }
    return;
  }
  QTextCursor cursor = plain->textCursor();
  // The anchor is set at `from` and the position is kept at `to`.
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  plain->setTextCursor(cursor);
}

EditSelection EditCtrl::GetSel() const {
  if (auto* line = qobject_cast<QLineEdit*>(w_)) {
    const QString text = line->text();
    if (!line->hasSelectedText()) {
      const int caret = ByteOfUtf16Index(text, line->cursorPosition());
      return {caret, caret};
    }
    return {ByteOfUtf16Index(text, line->selectionStart()), ByteOfUtf16Index(text, line->selectionEnd())};
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w_)) {
    const QString text = plain->toPlainText();
    const QTextCursor cursor = plain->textCursor();
    return {ByteOfUtf16Index(text, cursor.selectionStart()), ByteOfUtf16Index(text, cursor.selectionEnd())};
  }
  return {};
}

// ---- combo and list box ----

namespace {
int CompareNoCase(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// At most one pointer is set, and only for a ComboWidget or a ListWidget. text() expects one of
// them to be set and a valid index.
struct ItemList {
  QComboBox* combo;
  ListWidget* list;
  bool sorted() const {
    // combo is set only from a dynamic_cast to ComboWidget, so the cast back matches.
    if (combo) return static_cast<ComboWidget*>(combo)->sorted;
    return list && list->sorted;
  }
  int count() const { return combo ? combo->count() : list ? list->count() : 0; }
  QString text(int i) const { return combo ? combo->itemText(i) : list->item(i)->text(); }
};

ItemList Items(QWidget* w) { return ItemList{dynamic_cast<ComboWidget*>(w), dynamic_cast<ListWidget*>(w)}; }
}  // namespace

int ListCtrlBase::AddString(const std::string& text) {
  ItemList items = Items(w_);
  int index = items.count();
  if (items.sorted()) {
    const QString q = ToQ(text);
    // Inserts after every item that compares equal or lower, ignoring case. Adding "banana" to
    // "apple", "Cherry" gives index 1, and equal items keep the order in which they were added.
    index = 0;
    while (index < items.count() && CompareNoCase(items.text(index), q) <= 0) ++index;
  }
  return InsertString(index, text);
}

int ListCtrlBase::InsertString(int index, const std::string& text) {
  ItemList items = Items(w_);
  if (!items.combo && !items.list) return -1;
  // An index out of range appends the item.
  if (index < 0 || index > items.count()) index = items.count();
  QSignalBlocker block(w_);
  if (items.combo) {
    items.combo->insertItem(index, ToQ(text));
  } else {
    auto* item = new QListWidgetItem(ToQ(text));
    if (items.list->checkList) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    items.list->insertItem(index, item);
  }
  // The first item added to a combo would become current automatically, so it is reset to show no
  // selection.
  if (items.combo && items.combo->count() == 1) items.combo->setCurrentIndex(-1);
  return index;
}

int ListCtrlBase::DeleteString(int index) {
  ItemList items = Items(w_);
  if (index < 0 || index >= items.count()) return -1;
  QSignalBlocker block(w_);
  if (items.combo) items.combo->removeItem(index);
  else delete items.list->takeItem(index);
  // Returns the number of items left, or -1 for a bad index.
  return items.count();
}

void ListCtrlBase::ResetContent() {
  ItemList items = Items(w_);
  QSignalBlocker block(w_);
  if (items.combo) items.combo->clear();
  if (items.list) items.list->clear();
}

int ListCtrlBase::GetCount() const { return Items(w_).count(); }

int ListCtrlBase::GetCurSel() const {
  ItemList items = Items(w_);
  if (items.combo) return items.combo->currentIndex();
  if (items.list) {
    auto selected = items.list->selectedItems();
    // The row of the first item that selectedItems returns.
    return selected.isEmpty() ? -1 : items.list->row(selected.first());
  }
  return -1;
}

void ListCtrlBase::SetDroppedHeight(int pixels) {
  ItemList items = Items(w_);
  if (!items.combo) return;
  // Stored because the combo keeps only an item count; GetDroppedHeight returns this value.
  items.combo->setProperty("droppedHeight", pixels);
  // Row height comes from the view's hint for row 0, or font height + 2 when the view gives none.
  // With 200 px and 20 px rows, 10 items are visible, and the count is never below 1.
  const int itemHeight = std::max(1, items.combo->view()->sizeHintForRow(0) > 0 ? items.combo->view()->sizeHintForRow(0)
                                                                                : items.combo->fontMetrics().height() + 2);
  items.combo->setMaxVisibleItems(std::max(1, pixels / itemHeight));
}

int ListCtrlBase::GetDroppedHeight() const {
  ItemList items = Items(w_);
  return items.combo ? items.combo->property("droppedHeight").toInt() : 0;
}

int ListCtrlBase::VisibleDroppedItems() const {
  ItemList items = Items(w_);
  return items.combo ? items.combo->maxVisibleItems() : 0;
}

int ListCtrlBase::SetCurSel(int index) {
  ItemList items = Items(w_);
  // A negative index clears the selection and is returned as given.
  if (index >= items.count()) return -1;
  QSignalBlocker block(w_);
  if (items.combo) items.combo->setCurrentIndex(index);
  if (items.list) {
    items.list->clearSelection();
    if (index >= 0) {
      items.list->setCurrentRow(index);
      items.list->item(index)->setSelected(true);
    }
  }
  return index;
}

std::string ListCtrlBase::GetItemText(int index) const {
  ItemList items = Items(w_);
  if (index < 0 || index >= items.count()) return {};
  return FromQ(items.text(index));
}

int ListCtrlBase::FindStringExact(const std::string& text) const {
  ItemList items = Items(w_);
  const QString q = ToQ(text);
  // The first item equal to the text when case is ignored.
  for (int i = 0; i < items.count(); ++i)
    if (CompareNoCase(items.text(i), q) == 0) return i;
  return -1;
}

int ListCtrlBase::SelectString(const std::string& text) {
  const int index = FindStringExact(text);
  return index < 0 ? -1 : SetCurSel(index);
}

void ListCtrlBase::SetItemData(int index, std::intptr_t data) {
  ItemList items = Items(w_);
  if (index < 0 || index >= items.count()) return;
  // Values are stored as qlonglong. An index out of range is ignored on set and reads back as 0.
  if (items.combo) items.combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
  else items.list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
}

std::intptr_t ListCtrlBase::GetItemData(int index) const {
  ItemList items = Items(w_);
  if (index < 0 || index >= items.count()) return 0;
  return static_cast<std::intptr_t>(items.combo ? items.combo->itemData(index).toLongLong()
                                                : items.list->item(index)->data(Qt::UserRole).toLongLong());
}

std::vector<int> ListBoxCtrl::GetSelItems() const {
  std::vector<int> rows;
  auto* list = dynamic_cast<ListWidget*>(w_);
  if (!list) return rows;
  for (QListWidgetItem* item : list->selectedItems()) rows.push_back(list->row(item));
  // Sorted ascending, since selectedItems follows the order of selection.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int ListBoxCtrl::GetSelCount() const { return static_cast<int>(GetSelItems().size()); }

bool ListBoxCtrl::SetSel(int index, bool on) {
  auto* list = dynamic_cast<ListWidget*>(w_);
  if (!list || index < 0 || index >= list->count()) return false;
  QSignalBlocker block(w_);
  // Every mode except ExtendedSelection clears the other rows first.
  if (on && list->selectionMode() != QAbstractItemView::ExtendedSelection) list->clearSelection();
  list->item(index)->setSelected(on);
  // NoUpdate moves the current row without changing the selection.
  if (on) list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
  return true;
}

ListWidget::ListWidget(QWidget* parent, bool isSorted, bool isCheckList)
    : QListWidget(parent), sorted(isSorted), checkList(isCheckList) {}

bool CheckListCtrl::GetCheck(int index) const {
  auto* list = dynamic_cast<ListWidget*>(w_);
  if (!list || !list->checkList || index < 0 || index >= list->count()) return false;
  return list->item(index)->checkState() == Qt::Checked;
}

bool CheckListCtrl::SetCheck(int index, bool on) {
  auto* list = dynamic_cast<ListWidget*>(w_);
  if (!list || !list->checkList) return false;
  if (index < 0 || index >= list->count()) {
    ReportMisuse("check list " + std::to_string(Id()) + ": item " + std::to_string(index) + " is past the end (" +
                 std::to_string(list->count()) + " items)");
    return false;
  }
  // settingCheck is true only while this change is made in code.
  list->settingCheck = true;
  list->item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  list->settingCheck = false;
  return true;
}

// ---- picture ----

PictureWidget::PictureWidget(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

// Keeps the full-size pixmap, so each resize scales from the original. An image that does not
// decode leaves the current picture as it was.
bool PictureWidget::SetImage(const Image& image) {
  QPixmap pixmap = PixmapOf(image);
  if (pixmap.isNull()) return false;
  pixmap_ = pixmap;
  hasImage = true;
  this->image = image;
  Fit();
  return true;
}

void PictureWidget::Clear() {
  pixmap_ = QPixmap();
  hasImage = false;
  image = Image();
  QLabel::clear();
}

void PictureWidget::Fit() {
  // A picture that fits is drawn at its own size, centred. Otherwise it is scaled down to fit with
  // its aspect ratio kept.
  if (pixmap_.isNull()) return;
  // Drawn at its own size where it fits, else scaled down smoothly.
  if (pixmap_.width() <= width() && pixmap_.height() <= height()) setPixmap(pixmap_);
  else setPixmap(pixmap_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A click counts only if the button is released inside the picture.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) RaiseNotify(this, STN_CLICKED);
}

bool PictureCtrl::SetImage(const Image& image) {
  auto* picture = dynamic_cast<PictureWidget*>(w_);
  return picture && picture->SetImage(image);
}

void PictureCtrl::Clear() {
  auto* picture = dynamic_cast<PictureWidget*>(w_);
  if (!picture) return;
  picture->Clear();
}

bool PictureCtrl::HasImage() const {
  auto* picture = dynamic_cast<PictureWidget*>(w_);
  return picture && picture->hasImage;
}

Image PictureCtrl::GetImage() const {
  auto* picture = dynamic_cast<PictureWidget*>(w_);
  return picture ? picture->image : Image();
}

// ---- splitter ----

SplitterWidget::SplitterWidget(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
}

void SplitterWidget::MoveTo(int pos) {
  // Worked example for a vertical bar: parent width 600, bar width 6, a before-pane at x 0 with
  // minBefore 100, and an after-pane ending at 600 with minAfter 150. This gives low 100 and high
  // min(594, 444) = 444, so asking for 500 places the bar at 444. When high falls below low, low
  // wins.
  const bool vertical = Vertical();
  // The bar stays where every pane keeps its minimum size.
  int low = 0, high = vertical ? parentWidget()->width() - width() : parentWidget()->height() - height();
  for (QWidget* w : before) low = std::max(low, (vertical ? w->x() : w->y()) + minBefore);
  for (QWidget* w : after) {
    const int far = vertical ? w->x() + w->width() : w->y() + w->height();
    high = std::min(high, far - minAfter - (vertical ? width() : height()));
  }
  pos = std::clamp(pos, low, std::max(low, high));
  if (vertical) move(pos, y());
  else move(x(), pos);
  const int barEnd = pos + (vertical ? width() : height());
  for (QWidget* w : before) {
    QRect r = w->geometry();
    // Before-panes end one pixel before the bar, and after-panes start right after it.
    if (vertical) r.setRight(pos - 1);
    else r.setBottom(pos - 1);
    w->setGeometry(r);
  }
  for (QWidget* w : after) {
    QRect r = w->geometry();
    if (vertical) r.setLeft(barEnd);
    else r.setTop(barEnd);
    w->setGeometry(r);
  }
}

void SplitterWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  dragging_ = true;
  const QPoint p = event->position().toPoint();
  // Remembers where in the bar it was grabbed, so the bar does not jump to the pointer.
  grabOffset_ = Vertical() ? p.x() : p.y();
}

void SplitterWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QFrame::mouseMoveEvent(event);
  const QPoint inParent = mapToParent(event->position().toPoint());
  MoveTo((Vertical() ? inParent.x() : inParent.y()) - grabOffset_);
}

void SplitterWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) return QFrame::mouseReleaseEvent(event);
  // Makes a final move to the release point, then reports the new position.
  mouseMoveEvent(event);
  dragging_ = false;
  RaiseNotify(this, SPN_MOVED, Pos());
}

bool SplitterCtrl::SetPanes(const std::vector<int>& before, const std::vector<int>& after, int minBefore, int minAfter) {
  auto* bar = dynamic_cast<SplitterWidget*>(w_);
  Dialog* dialog = bar ? OwnerOf(bar) : nullptr;
  if (!dialog) return false;
  std::vector<QWidget*> first, second;
  for (int id : before) first.push_back(dialog->Item(id).Widget());
  for (int id : after) second.push_back(dialog->Item(id).Widget());
  // Nothing changes unless every id resolved to a widget.
  for (QWidget* w : first) if (!w) return false;
  for (QWidget* w : second) if (!w) return false;
  bar->before = std::move(first);
  bar->after = std::move(second);
  // Negative minimum sizes become 0.
  bar->minBefore = std::max(0, minBefore);
  bar->minAfter = std::max(0, minAfter);
  bar->setCursor(bar->Vertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
  return true;
}

int SplitterCtrl::GetPos() const {
  auto* bar = dynamic_cast<SplitterWidget*>(w_);
  return bar ? bar->Pos() : 0;
}

int SplitterCtrl::SetPos(int pos) {
  auto* bar = dynamic_cast<SplitterWidget*>(w_);
  if (!bar) return 0;
  bar->MoveTo(pos);
  return bar->Pos();
}

// ---- tabs, progress, spin ----

int TabCtrl::InsertItem(int index, const std::string& text) {
  auto* tabs = qobject_cast<QTabBar*>(w_);
  if (!tabs) return -1;
  QSignalBlocker block(tabs);
  // Returns the index actually used; an index out of range appends the tab.
  return tabs->insertTab(index, ToQ(text));
}

int TabCtrl::GetItemCount() const {
  auto* tabs = qobject_cast<QTabBar*>(w_);
  return tabs ? tabs->count() : 0;
}

int TabCtrl::GetCurSel() const {
  auto* tabs = qobject_cast<QTabBar*>(w_);
  return tabs ? tabs->currentIndex() : -1;
}

int TabCtrl::SetCurSel(int index) {
  auto* tabs = qobject_cast<QTabBar*>(w_);
  if (!tabs || index < 0 || index >= tabs->count()) return -1;
  const int previous = tabs->currentIndex();
  QSignalBlocker block(tabs);
  tabs->setCurrentIndex(index);
  // Returns the previous index, or -1 for a bad index.
  return previous;
}

void TabCtrl::DeleteAllItems() {
  auto* tabs = qobject_cast<QTabBar*>(w_);
  if (!tabs) return;
  QSignalBlocker block(tabs);
  while (tabs->count()) tabs->removeTab(0);
}

void ProgressCtrl::SetRange(int low, int high) {
  if (auto* bar = qobject_cast<QProgressBar*>(w_)) bar->setRange(low, high);
}

void ProgressCtrl::SetPos(int pos) {
  if (auto* bar = qobject_cast<QProgressBar*>(w_)) bar->setValue(pos);
}

int ProgressCtrl::GetPos() const {
  auto* bar = qobject_cast<QProgressBar*>(w_);
  // A reset bar holds minimum - 1, which is read back as the minimum.
  return bar ? std::max(bar->value(), bar->minimum()) : 0;
}

int ProgressCtrl::GetUpper() const {
  auto* bar = qobject_cast<QProgressBar*>(w_);
  return bar ? bar->maximum() : 0;
}

void ProgressCtrl::SetStep(int step) {
  if (w_) w_->setProperty("step", step);
}

int ProgressCtrl::StepIt() {
  auto* bar = qobject_cast<QProgressBar*>(w_);
  if (!bar) return 0;
  const int previous = GetPos();
  const QVariant step = bar->property("step");
  // The step defaults to 10. With range 0..100, position 95 and step 10, next is 105, which wraps
  // to 5; the previous position is returned.
  int next = previous + (step.isValid() ? step.toInt() : 10);
  // Past the end the bar starts again from the bottom, as a stepped bar does.
  if (next > bar->maximum()) next = bar->minimum() + (next - bar->maximum());
  bar->setValue(next);
  return previous;
}

void SpinCtrl::SetRange(int low, int high) {
  if (auto* spin = qobject_cast<QSpinBox*>(w_)) {
    QSignalBlocker block(spin);
    spin->setRange(low, high);
    // Records the value after any clamping by the new range.
    spin->setProperty("lastValue", spin->value());
  }
}

void SpinCtrl::SetPos(int pos) {
  if (auto* spin = qobject_cast<QSpinBox*>(w_)) {
    QSignalBlocker block(spin);
    spin->setValue(pos);
    spin->setProperty("lastValue", spin->value());
  }
}

int SpinCtrl::GetPos() const {
  auto* spin = qobject_cast<QSpinBox*>(w_);
  return spin ? spin->value() : 0;
}

// ---- painter ----

void Painter::FillRect(const Rect& rect, Color color) { p_->fillRect(ToQRect(rect), ToQColor(color)); }

void Painter::DrawText(const Rect& rect, const std::string& text, Color color, unsigned align) {
  p_->save();
  p_->setPen(ToQColor(color));
  // kCenter and kRightAlign pick the horizontal alignment, and anything else is left-aligned. Text
  // is always one line and centred vertically.
  Qt::Alignment h = align == kCenter ? Qt::AlignHCenter : align == kRightAlign ? Qt::AlignRight : Qt::AlignLeft;
  p_->drawText(ToQRect(rect), static_cast<int>(h | Qt::AlignVCenter | Qt::TextSingleLine), ToQ(text));
  p_->restore();
}

void Painter::DrawFocusRect(const Rect& rect) {
  p_->save();
  QPen pen(Qt::DotLine);
  p_->setPen(pen);
  // Shrunk by a pixel because the pen's outline would otherwise reach one pixel past the right and
  // bottom edges.
  p_->drawRect(ToQRect(rect).adjusted(0, 0, -1, -1));
  p_->restore();
}

int Painter::TextWidth(const std::string& text) const { return p_->fontMetrics().horizontalAdvance(ToQ(text)); }

}  // namespace ui

namespace ui {

void ComboWidget::hidePopup() {
  QComboBox::hidePopup();
  // popupOpen pairs each CBN_CLOSEUP with an earlier CBN_DROPDOWN, so a hide call with no open
  // popup raises nothing.
  if (!popupOpen) return;
  popupOpen = false;
  RaiseNotify(this, CBN_CLOSEUP, currentIndex());
}

void ComboWidget::showPopup() {
  // Raised before the popup opens, carrying the current index.
  RaiseNotify(this, CBN_DROPDOWN, currentIndex());
  popupOpen = true;
  QComboBox::showPopup();
}

}  // namespace ui
