/*
 * Builds and runs the Qt window behind a template-driven Dialog and routes what its controls do
 * back into the dialog. BuildWindow turns each ControlTemplate into a widget via MakeControl,
 * scaled from dialog units, and tags it with its id. Widget signals go through RaiseNotify,
 * OwnerOf and Raise to Dialog::Dispatch, which sends command codes to OnCommand and all others to
 * the message map. DoModal and Create both go BuildWindow, then OpenWindow (OnInitDialog, then the
 * bound fields shown), and TearDownWindow ends every window. Each DialogWindow's closing flag
 * silences notifications, keys, Escape and the close box while it goes.
 */
#include "ui/dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QIcon>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>

#include <mutex>

#include "ui/interaction.h"
#include "ui/internal_widgets.h"
#include "ui/menu.h"
#include "ui/misuse.h"

namespace ui {
namespace {

// Guards the two program-wide hooks below, which may be set from any thread while dialogs open on
// the UI thread.
std::mutex g_hooksMutex;
std::function<void(const std::string&)> g_logger;
std::function<bool(int)> g_timerPolicy;

// Only these codes reach OnCommand; every other code (TCN_SELCHANGE, UDN_DELTAPOS, CLBN_CHKCHANGE,
// ...) is looked up in the message map alone.
bool IsCommandCode(int code) {
  switch (code) {
    case BN_CLICKED: case BN_DOUBLECLICKED: case EN_CHANGE: case EN_KILLFOCUS: case EN_SETFOCUS: case CBN_SELCHANGE:
    case CBN_CLOSEUP: case CBN_DROPDOWN: case CBN_EDITCHANGE: case LBN_SELCHANGE: case LBN_DBLCLK:
      return true;
    default:
      return false;
  }
}

// Dialog units from the dialog font, as a resource compiler would scale them.
struct DialogUnits {
  // Average letter width in pixels, rounded; baseY is the font's line height.
  int baseX;
  int baseY;
  // With baseX 6, 50 dialog units give 50*6/4 = 75 pixels; with baseY 13, Y(14) = 182/8 = 22, with
  // integer division truncating.
  int X(int du) const { return du * baseX / 4; }
  int Y(int du) const { return du * baseY / 8; }
};

DialogUnits UnitsFor(const QFont& font) {
  QFontMetrics metrics(font);
  // Fifty-two letters, so width/26 is twice the average letter width; adding 1 before halving
  // rounds it: a width of 318 gives 12, then (12+1)/2 = 6.
  const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits{(width / 26 + 1) / 2, metrics.height()};
}

}  // namespace

// The horizontal base of the application font at 8 points, whatever size the dialogs themselves
// use; DesignWidth scales by it.
int DialogBaseX8() {
  QFont font = QApplication::font();
  font.setPointSize(8);
  return UnitsFor(font).baseX;
}

namespace {

// group is carried between calls so that consecutive radio buttons share one QButtonGroup.
QWidget* MakeControl(DialogWindow* window, const ControlTemplate& t, QButtonGroup*& group) {
  const QString caption = ToQ(t.caption);
  QWidget* widget = nullptr;
  // Any other control ends the current radio group: radio, radio, static, radio gives two groups.
  if (t.kind != ControlKind::Radio) group = nullptr;
  switch (t.kind) {
    case ControlKind::Static: {
      auto* label = new QLabel(caption, window);
      // Statics wrap and start at the top, so a long caption takes further lines of its rectangle.
      label->setWordWrap(true);
      label->setTextFormat(Qt::PlainText);
      Qt::Alignment h = (t.style & kCenter) ? Qt::AlignHCenter : (t.style & kRight) ? Qt::AlignRight : Qt::AlignLeft;
      label->setAlignment(h | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::GroupBox: {
      auto* box = new QGroupBox(caption, window);
      widget = box;
      break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
      auto* button = new QPushButton(caption, window);
      // Without this Qt would make a focused button the default; Enter is handled in keyPressEvent
      // by the default flag alone.
      button->setAutoDefault(false);
      button->setDefault(t.kind == ControlKind::DefPushButton);
      QObject::connect(button, &QPushButton::clicked, button, [button] { RaiseNotify(button, BN_CLICKED); });
      widget = button;
      break;
    }
    case ControlKind::CheckBox: {
      if (t.style & kPushLike) {
        auto* button = new QPushButton(caption, window);
        button->setCheckable(true);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, button, [button] { RaiseNotify(button, BN_CLICKED); });
        widget = button;
        break;
      }
      auto* box = new QCheckBox(caption, window);
      QObject::connect(box, &QCheckBox::clicked, box, [box] { RaiseNotify(box, BN_CLICKED); });
      widget = box;
      break;
    }
    case ControlKind::Radio: {
      auto* radio = new QRadioButton(caption, window);
      // Exclusivity comes from the QButtonGroup only; auto-exclusive would tie together every
      // radio that shares the window as parent.
      radio->setAutoExclusive(false);
      // A new group also starts at a radio whose template carries kGroup, even right after another
      // radio.
      if (!group || (t.style & kGroup)) {
        group = new QButtonGroup(window);
        group->setExclusive(true);
        window->radioGroups.push_back(group);
      }
      group->addButton(radio);
      QObject::connect(radio, &QRadioButton::clicked, radio, [radio] { RaiseNotify(radio, BN_CLICKED); });
      widget = radio;
      break;
    }
    case ControlKind::Edit: {
      if (t.style & kMultiLine) {
        auto* edit = new QPlainTextEdit(window);
        edit->setPlainText(caption);
        edit->setReadOnly(t.style & kReadOnly);
        // kAutoHScroll keeps lines unwrapped; without it text wraps at the widget width and no
        // horizontal scroll bar shows.
        if (t.style & kAutoHScroll) {
          edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        } else {
          edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
          edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
          edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        if (!(t.style & kVScroll)) edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { RaiseNotify(edit, EN_CHANGE); });
        widget = edit;
      } else {
        auto* edit = new QLineEdit(caption, window);
        edit->setReadOnly(t.style & kReadOnly);
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { RaiseNotify(edit, EN_CHANGE); });
        edit->installEventFilter(FocusNotifier());
        widget = edit;
      }
      break;
    }
    case ControlKind::Combo: {
      auto* combo = new ComboWidget(window);
      combo->sorted = (t.style & kSorted) != 0;
      if (t.style & kEditable) {
        combo->setEditable(true);
        // Typed text is never added to the list as an item by Qt.
        combo->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(combo, &QComboBox::editTextChanged, combo, [combo] { RaiseNotify(combo, CBN_EDITCHANGE, combo->currentIndex()); });
      }
      // activated fires on a choice by the user, not on a change of current index made by code.
      QObject::connect(combo, &QComboBox::activated, combo, [combo](int index) { RaiseNotify(combo, CBN_SELCHANGE, index); });
      widget = combo;
      break;
    }
    case ControlKind::ListBox:
    case ControlKind::CheckList: {
      auto* list = new ListWidget(window, (t.style & kSorted) != 0, t.kind == ControlKind::CheckList);
      if (t.style & kMultiSelect) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
      if (t.style & kNoSelection) list->setSelectionMode(QAbstractItemView::NoSelection);
      QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] { RaiseNotify(list, LBN_SELCHANGE, list->currentRow()); });
      QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list] { RaiseNotify(list, LBN_DBLCLK, list->currentRow()); });
      if (list->checkList)
        QObject::connect(list, &QListWidget::itemChanged, list, [list](QListWidgetItem* item) {
          // While the list's settingCheck flag is set, check changes raise no CLBN_CHKCHANGE.
          if (!list->settingCheck) RaiseNotify(list, CLBN_CHKCHANGE, list->row(item));
        });
      widget = list;
      break;
    }
    case ControlKind::ReportList: {
      auto* view = new ReportView(window, (t.style & kOwnerData) != 0);
      if (t.style & kSingleSelect) view->setSelectionMode(QAbstractItemView::SingleSelection);
      widget = view;
      break;
    }
    case ControlKind::Tree:
      widget = new TreeWidget(window, t.style);
      break;
    case ControlKind::Picture:
      widget = new PictureWidget(window);
      break;
    case ControlKind::Splitter:
      widget = new SplitterWidget(window);
      break;
    case ControlKind::Tab: {
      auto* tabs = new QTabBar(window);
      tabs->setExpanding(false);
      QObject::connect(tabs, &QTabBar::currentChanged, tabs, [tabs](int index) { RaiseNotify(tabs, TCN_SELCHANGE, index); });
      widget = tabs;
      break;
    }
    case ControlKind::Progress: {
      auto* bar = new QProgressBar(window);
      bar->setTextVisible(false);
      bar->setRange(0, 100);
      bar->setValue(0);
      widget = bar;
      break;
    }
    case ControlKind::Slider:
      widget = MakeSlider(window);
      break;
    case ControlKind::Spin: {
      auto* spin = new QSpinBox(window);
      // The spin box raises UDN_DELTAPOS with the change since the last value it saw, kept in the
      // lastValue property; before any is stored the property reads as 0, so a first change to 5
      // gives delta 5.
      QObject::connect(spin, &QSpinBox::valueChanged, spin, [spin](int value) {
        Notify n;
        n.code = UDN_DELTAPOS;
        n.id = IdOf(spin);
        n.delta = value - spin->property("lastValue").toInt();
        spin->setProperty("lastValue", value);
        // Goes to Dispatch directly because the id is already set; OwnerOf yields null while the
        // window closes, so nothing is raised then.
        if (Dialog* d = OwnerOf(spin)) d->Dispatch(n);
      });
      widget = spin;
      break;
    }
  }
  // IdOf reads this property back; widgets without it report id 0.
  widget->setProperty(kIdProperty, t.id);
  if (t.style & kHidden) widget->setVisible(false);
  if (t.style & kDisabled) widget->setEnabled(false);
  return widget;
}

}  // namespace

// ---- DialogWindow ----

DialogWindow::DialogWindow(Dialog* o, QWidget* parent) : QDialog(parent), owner(o) {
  // Removes the title-bar help button.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

DialogWindow::~DialogWindow() = default;

void DialogWindow::reject() {
  // Escape and the close box become the Cancel command, so a map entry or an OnCommand override
  // can keep the dialog open; QDialog::reject is not called, so Qt never closes it by itself.
  if (closing) return;
  // Escape and the close box are the Cancel command.
  Notify n;
  n.code = BN_CLICKED;
  n.id = IDCANCEL;
  owner->Dispatch(n);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The window stays until EndDialog or DestroyWindow says otherwise.
  event->ignore();
  // By default OnClose dispatches the Cancel command as well.
  if (!closing) owner->OnClose();
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  // Only Enter without modifiers; any other key goes to QDialog, which turns Escape into reject.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->modifiers()) {
    // Enter presses the default button; with none it is the OK command.
    for (auto& [id, widget] : controls) {
      // Controls are searched in id order, so with two default buttons the one with the lower id
      // is pressed.
      auto* button = qobject_cast<QPushButton*>(widget);
      if (button && button->isDefault() && button->isEnabled() && button->isVisible()) {
        button->click();
        return;
      }
    }
    // When an IDOK control exists but is not an enabled, shown default button, Enter does nothing.
    if (controls.count(IDOK) == 0) {
      Notify n;
      n.code = BN_CLICKED;
      n.id = IDOK;
      owner->Dispatch(n);
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  owner->OnSize(width(), height());
}

// Returns what PreTranslateKey returns; true keeps the key from the receiving control.
bool DialogWindow::FilterKey(QWidget* receiver, QKeyEvent* event) {
  // The innermost dialog holding the widget; popups and boxes of their own
  // (a message box over the dialog) are not the dialog's.
  const QWidget* control = nullptr;
  // Climbs from the receiver to the nearest DialogWindow, remembering the last widget passed,
  // which is that window's direct child.
  for (const QWidget* w = receiver; w; w = w->parentWidget()) {
    if (auto* window = dynamic_cast<const DialogWindow*>(w)) {
      // No key reaches a dialog whose window is being torn down.
      if (window->closing) return false;
      KeyPress key;
      key.key = VirtualKeyOf(event->key());
      key.shift = event->modifiers() & Qt::ShiftModifier;
      key.control = event->modifiers() & Qt::ControlModifier;
      key.alt = event->modifiers() & Qt::AltModifier;
      // The direct child answers for the key, so the line edit inside an editable combo reports
      // the combo's id; 0 when the dialog window itself receives it.
      key.controlId = control ? IdOf(control) : 0;
      return window->owner->PreTranslateKey(key);
    }
    // Another top-level window on the way (a message box, a popup) keeps its keys from the dialog.
    if (w->isWindow()) return false;
    control = w;
  }
  return false;
}

Dialog* OwnerOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    // The nearest dialog window counts, so a control in a nested dialog belongs to the inner one.
    if (auto* window = dynamic_cast<const DialogWindow*>(w)) return window->closing ? nullptr : window->owner;
  }
  return nullptr;
}

// 0 for a null widget or one that BuildWindow did not tag.
int IdOf(const QWidget* widget) {
  const QVariant v = widget ? widget->property(kIdProperty) : QVariant();
  return v.isValid() ? v.toInt() : 0;
}

// Fills in the id and dispatches; false when no live dialog owns the widget.
bool Raise(QWidget* widget, Notify& notify) {
  Dialog* dialog = OwnerOf(widget);
  if (!dialog) return false;
  notify.id = IdOf(widget);
  dialog->Dispatch(notify);
  return true;
}

// item and subItem are passed through unchanged for Dispatch and the handlers.
void RaiseNotify(QWidget* widget, int code, int item, int subItem) {
  Notify n;
  n.code = code;
  n.item = item;
  n.subItem = subItem;
  Raise(widget, n);
}

// ---- Dialog ----

Dialog::Dialog(DialogTemplate tmpl, Dialog* parent, std::string className)
    : template_(std::move(tmpl)),
      parent_(parent),
      className_(std::move(className)),
      shared_(std::make_shared<UiChannel::State>()) {
  // HasControl answers from this set, so ids can be checked and bound before any window exists.
  for (const ControlTemplate& c : template_.controls) ids_.insert(c.id);
}

Dialog::~Dialog() {
  // Calls still queued for this dialog are dropped from here on. A window
  // left open goes too; its controls notify nothing while it does.
  shared_->alive = false;
  // TearDownWindow here runs only the base OnDestroy, because derived parts are already gone.
  if (window_) TearDownWindow();
}

// Idempotent: a second call keeps the existing window.
bool Dialog::BuildWindow() {
  if (window_) return true;
  // Without a QApplication no widget can be made; DoModal then returns -1 and Create false.
  if (!QApplication::instance()) return false;
  // Template faults are reported, but the window is still built from the template as it is.
  for (const std::string& fault : CheckTemplate(template_)) ReportMisuse(fault);
  // The parent dialog's window becomes the Qt parent only when it exists; TearDownWindow relies on
  // that to close child dialogs first.
  QWidget* parentWidget = parent_ && parent_->window_ ? static_cast<QWidget*>(parent_->window_.get()) : nullptr;
  window_ = std::make_unique<DialogWindow>(this, parentWidget);
  DialogWindow* w = window_.get();
  QFont font = QApplication::font();
  // A template without a font size gets 8 points.
  font.setPointSize(template_.fontPoints > 0 ? template_.fontPoints : 8);
  w->setFont(font);
  w->setWindowTitle(ToQ(template_.caption));
  if (!icon_.Png().empty()) w->setWindowIcon(QIcon(PixmapOf(icon_)));
  // Replaces all window flags: a title bar with no system menu or close button.
  if (!template_.systemMenu) w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Pixel templates use bases 4 and 8, which make X and Y the identity.
  const DialogUnits units = template_.pixels ? DialogUnits{4, 8} : UnitsFor(font);
  QButtonGroup* group = nullptr;
  for (const ControlTemplate& t : template_.controls) {
    QWidget* control = MakeControl(w, t, group);
    control->setGeometry(units.X(t.rect.left), units.Y(t.rect.top), units.X(t.rect.Width()), units.Y(t.rect.Height()));
    // Lowered so controls made before or after it inside the box stay on top of it.
    if (t.kind == ControlKind::GroupBox) control->lower();
    w->controls.emplace(t.id, control);  // the first of a shared id answers to it
    // order keeps every control in template order, duplicate ids included; ControlIds and the
    // checks below walk it.
    w->order.emplace_back(t.id, control);
  }
  // Template width and height give the client size, in the same units as the controls.
  w->resize(units.X(template_.width), units.Y(template_.height));
  std::function<void(const std::string&)> logger;
  {
    std::lock_guard lock(g_hooksMutex);
    // Copied under the lock and called after it is released, so a logger may itself call
    // SetDialogLogger without deadlocking the mutex.
    logger = g_logger;
  }
  if (logger && !className_.empty()) logger("Dialog " + className_);
  return true;
}

// Callers have just built the window.
void Dialog::OpenWindow() {
  // NoticeModalOpened defers while this flag is set.
  window_->initializing = true;
  OnInitDialog();
  if (window_) window_->initializing = false;
  // OnInitDialog may have destroyed the window; bound fields are shown after it, so they overwrite
  // whatever it put into their controls.
  if (window_ && !fields_.Empty()) fields_.Show(*this);
}

// Safe to call repeatedly; returns at once with no window.
void Dialog::TearDownWindow() {
  if (!window_) return;
  // From the base destructor this is the base's own (empty) OnDestroy.
  OnDestroy();
  // What OnDestroy waited for may have taken the window already.
  if (!window_) return;
  // The windows of dialogs opened over this one would go with it behind
  // their owners' backs; each goes first, the way it goes by itself.
  for (DialogWindow* child : window_->findChildren<DialogWindow*>(Qt::FindDirectChildrenOnly))
    if (!child->closing) child->owner->TearDownWindow();
  // Set before hide and reset, so reject, closeEvent, FilterKey and OwnerOf ignore everything the
  // window does from here on.
  window_->closing = true;
  for (auto& [id, timer] : window_->timers) timer->stop();
  window_->timers.clear();
  window_->hide();
  // Deletes the QDialog and, with it as Qt parent, every control, radio group and timer it owns.
  window_.reset();
}

int Dialog::DoModal() {
  // -1 also when a window already exists, modal or modeless.
  if (window_ || !BuildWindow()) return -1;
  window_->modal = true;
  window_->setModal(true);
  // The hook hears of the opening before anything OnInitDialog starts (a
  // worker's Post or Send, a posted message) can run: the notice is queued
  // first, so a script sees the dialog as OnInitDialog left it, even when a
  // worker finishes and closes it at once. Only when OnInitDialog itself
  // pumps events does the notice arrive early; it then waits until
  // OnInitDialog has returned.
  static unsigned modalWindows = 0;
  // Each modal run gets a new serial, so a notice queued for an earlier run of this dialog is
  // ignored.
  const unsigned serial = window_->serial = ++modalWindows;
  Post([this, serial] { NoticeModalOpened(serial); });
  OpenWindow();
  int result = -1;
  // EndDialog called from OnInitDialog sets ended; exec is then skipped and its result comes back
  // straight away.
  if (window_ && !window_->ended) {
    // The first notice arrived during OnInitDialog and was deferred; this second one runs inside
    // exec's event loop.
    if (window_->openedNoticeLate) Post([this, serial] { NoticeModalOpened(serial); });
    window_->exec();
  }
  // -1 when OnInitDialog or a handler destroyed the window.
  if (window_) result = window_->result;
  TearDownWindow();
  return result;
}

// Runs from the posted call; drops itself for another run, an ended dialog, or no window.
void Dialog::NoticeModalOpened(unsigned serial) {
  if (!window_ || window_->serial != serial || window_->ended) return;
  // Arriving during OnInitDialog means OnInitDialog pumped events; it is marked for DoModal to
  // post again.
  if (window_->initializing) {
    window_->openedNoticeLate = true;
    return;
  }
  ActiveInteractionHook().ModalOpened(*this);
}

void Dialog::EndDialog(int result) {
  // From a worker the call is posted and runs later on the UI thread; the window is not touched
  // from here.
  if (!IsUiThread()) {
    Post([this, result] { EndDialog(result); });
    return;
  }
  if (!window_) return;
  window_->result = result;
  window_->ended = true;
  // Modal: done ends exec's loop and DoModal tears down. Modeless: only hidden; the window remains
  // until DestroyWindow or the destructor.
  if (window_->modal) {
    window_->done(result);
  } else {
    window_->hide();
  }
}

bool Dialog::IsModal() const { return window_ && window_->modal; }

// Returns true when a window already exists; a new window is left hidden until ShowWindow.
bool Dialog::Create() {
  if (window_) return true;
  if (!BuildWindow()) return false;
  OpenWindow();
  // False when OnInitDialog destroyed the window it was opening.
  return window_ != nullptr;
}

void Dialog::ShowWindow(bool show) {
  if (window_) window_->setVisible(show);
}

void Dialog::DestroyWindow() {
  if (!window_) return;
  // Tells a running modal loop it has ended, with IDCANCEL as its result, before the window goes.
  if (window_->modal && !window_->ended) EndDialog(IDCANCEL);
  TearDownWindow();
}

QWidget* Dialog::Window() const { return window_.get(); }

bool Dialog::HasWindow() const { return window_ != nullptr; }

bool Dialog::HasWindowIcon() const { return window_ && !window_->windowIcon().isNull(); }

// A null pixmap means the image could not be used; icon_ then keeps its old value.
bool Dialog::SetIcon(const Image& icon) {
  const QPixmap pixmap = PixmapOf(icon);
  if (pixmap.isNull()) return false;
  // Kept so BuildWindow sets it on windows made later.
  icon_ = icon;
  if (window_) window_->setWindowIcon(QIcon(pixmap));
  return true;
}
bool Dialog::IsWindowVisible() const { return window_ && window_->isVisible(); }

std::string Dialog::GetCaption() const { return window_ ? FromQ(window_->windowTitle()) : template_.caption; }

// Without a window the template's caption changes, and BuildWindow takes it up.
void Dialog::SetCaption(const std::string& caption) {
  if (window_) window_->setWindowTitle(ToQ(caption));
  else template_.caption = caption;
}

// Client coordinates start at 0,0; no window gives an empty rect.
Rect Dialog::GetClientRect() const {
  if (!window_) return {};
  return Rect{0, 0, window_->width(), window_->height()};
}

Rect Dialog::GetWindowRect() const { return window_ ? FromQRect(window_->geometry()) : Rect{}; }

void Dialog::Resize(int clientWidth, int clientHeight) {
  if (window_) window_->resize(clientWidth, clientHeight);
}

// Scales by the ratio of this platform's 8-point base to kDesignBaseX, truncating: with a base
// equal to kDesignBaseX a width comes back unchanged.
int Dialog::DesignWidth(int pixels) const { return pixels * DialogBaseX8() / kDesignBaseX; }

void Dialog::Move(int x, int y) {
  if (window_) window_->move(x, y);
}

// Centres over the parent window, else the primary screen's free area, else a fixed rectangle when
// no screen is known.
void Dialog::CenterWindow() {
  if (!window_) return;
  // With a parent at 100,100 sized 600x400, center() is (399,299), and a 300x200 window moves to
  // (249,199).
  QRect area = window_->parentWidget() ? window_->parentWidget()->geometry()
               : QApplication::primaryScreen()     ? QApplication::primaryScreen()->availableGeometry()
                                                   : QRect(0, 0, 1024, 768);
  window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
}

// focusWidget keeps the last focused child even while another window is active.
int Dialog::GetFocusId() const {
  if (!window_) return 0;
  // Each ancestor up to the window is tried, so an inner widget such as a combo's line edit
  // reports the control that holds it.
  for (QWidget* w = window_->focusWidget(); w && w != window_.get(); w = w->parentWidget()) {
    for (const auto& [id, widget] : window_->controls) {
      if (widget == w) return id;
    }
  }
  return 0;
}

// An id outside the template is reported as misuse; a known id without a window gives an invalid
// handle without a report.
Control Dialog::Item(int id) const {
  if (!HasControl(id)) {
    ReportMisuse("dialog \"" + template_.caption + "\" (template " + std::to_string(template_.id) + ") has no control " +
                 std::to_string(id));
    return Control();
  }
  // With duplicate ids only the first control in the template is found.
  if (!window_) return Control();
  auto it = window_->controls.find(id);
  return Control(it == window_->controls.end() ? nullptr : it->second);
}

// Template order, duplicates included; empty without a window.
std::vector<int> Dialog::ControlIds() const {
  std::vector<int> ids;
  if (window_)
    for (const auto& entry : window_->order) ids.push_back(entry.first);
  return ids;
}

// The index counts buttons in the order they joined the group, which is template order.
int Dialog::GetCheckedRadio(int firstId) const {
  auto* radio = qobject_cast<QRadioButton*>(Item(firstId).Widget());
  if (!radio || !radio->group()) return -1;
  QAbstractButton* checked = radio->group()->checkedButton();
  // -1 for no checked button, and also when the id is not a radio with a group.
  return checked ? radio->group()->buttons().indexOf(checked) : -1;
}

// Any index outside the group, -1 included, leaves every button unchecked.
void Dialog::CheckRadio(int firstId, int index) {
  auto* radio = qobject_cast<QRadioButton*>(Item(firstId).Widget());
  if (!radio || !radio->group()) return;
  QButtonGroup* group = radio->group();
  const auto buttons = group->buttons();
  // An exclusive group refuses to uncheck its checked button, so exclusivity is off while states
  // are set; setChecked emits no clicked, so no BN_CLICKED follows.
  group->setExclusive(false);
  for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == index);
  group->setExclusive(true);
}

// A later call for the same code and id replaces the earlier handler.
void Dialog::On(int code, int id, Handler handler) {
  map_[{code, id}] = [handler = std::move(handler)](Notify&) { handler(); };
}

void Dialog::OnNotify(int code, int id, NotifyHandler handler) { map_[{code, id}] = std::move(handler); }

void Dialog::OnMessage(unsigned message, MessageHandler handler) { messages_[message] = std::move(handler); }

// Fields bind only to template ids that IsStaticId rejects; otherwise misuse is reported and
// nothing is added.
bool Dialog::CheckBindable(int id, const char* call) const {
  if (HasControl(id) && !IsStaticId(id)) return true;
  ReportMisuse(std::string(call) + ": dialog \"" + template_.caption + "\" has no control " + std::to_string(id) + " to bind");
  return false;
}

void Dialog::BindText(int id, std::string* field) {
  if (CheckBindable(id, "BindText")) fields_.Add({FieldBindings::Kind::Text, id, field});
}

void Dialog::BindInt(int id, int* field) {
  if (CheckBindable(id, "BindInt")) fields_.Add({FieldBindings::Kind::Int, id, field});
}

void Dialog::BindInt(int id, int* field, int minimum, int maximum) {
  if (CheckBindable(id, "BindInt")) fields_.Add({FieldBindings::Kind::IntInRange, id, field, minimum, maximum});
}

void Dialog::BindCheck(int id, bool* field) {
  if (CheckBindable(id, "BindCheck")) fields_.Add({FieldBindings::Kind::Check, id, field});
}

void Dialog::BindCheck(int id, int* field) {
  if (CheckBindable(id, "BindCheck")) fields_.Add({FieldBindings::Kind::Check, id, field});
}

void Dialog::BindRadio(int firstId, int* index) {
  if (CheckBindable(firstId, "BindRadio")) fields_.Add({FieldBindings::Kind::Radio, firstId, index});
}

void Dialog::BindIndex(int id, int* index) {
  if (CheckBindable(id, "BindIndex")) fields_.Add({FieldBindings::Kind::Index, id, index});
}

// Without a window nothing is read or shown, and false comes back.
bool Dialog::UpdateData(bool saveAndValidate) {
  if (!window_) return false;
  if (saveAndValidate) return fields_.Read(*this);
  fields_.Show(*this);
  return true;
}

// A bad entry leaves the dialog open; FieldBindings::Read has already shown its message.
void Dialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnClose() {
  Notify n;
  n.code = BN_CLICKED;
  n.id = IDCANCEL;
  Dispatch(n);
}

void Dialog::SetMinClientSize(int width, int height) {
  if (window_) window_->setMinimumSize(width, height);
}

// A map entry wins over the built-in OK and Cancel handling, so On(BN_CLICKED, IDOK, ...) replaces
// OnOK entirely.
bool Dialog::OnCommand(int id, int code) {
  auto it = map_.find({code, id});
  if (it != map_.end()) {
    Notify n;
    n.code = code;
    n.id = id;
    it->second(n);
    return true;
  }
  if (code == BN_CLICKED && id == IDOK) {
    OnOK();
    return true;
  }
  if (code == BN_CLICKED && id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

// Notifications for which no handler exists are dropped silently.
void Dialog::Dispatch(Notify& notify) {
  if (IsCommandCode(notify.code)) {
    // A command carries only its id and code; handlers read the rest from
    // the control itself.
    OnCommand(notify.id, notify.code);
    return;
  }
  auto it = map_.find({notify.code, notify.id});
  if (it != map_.end()) it->second(notify);
}

// An unregistered message yields 0.
void Dialog::DispatchMessage(unsigned message, WParam w, LParam l, LResult* result) {
  auto it = messages_.find(message);
  LResult r = 0;
  if (it != messages_.end()) r = it->second(w, l);
  if (result) *result = r;
}

// Goes through Post, so a message posted after the dialog is destroyed is dropped with its call.
void Dialog::PostMessage(unsigned message, WParam w, LParam l) {
  Post([this, message, w, l] { DispatchMessage(message, w, l, nullptr); });
}

// result is written only by the call Send runs; when that call does not run, 0 comes back.
LResult Dialog::SendMessage(unsigned message, WParam w, LParam l) {
  LResult result = 0;
  Send([this, message, w, l, &result] { DispatchMessage(message, w, l, &result); });
  return result;
}

// id 0 is reserved as the refusal value, so it is never granted.
int Dialog::SetTimer(int id, int periodMs) {
  if (id == 0 || !window_) return 0;
  {
    std::lock_guard lock(g_hooksMutex);
    // The policy runs under the hooks mutex, before any timer is created.
    if (g_timerPolicy && !g_timerPolicy(id)) return 0;
  }
  // Asking again for a running id restarts its timer with the new period instead of adding
  // another.
  QTimer*& timer = window_->timers[id];
  if (!timer) {
    // Owned by the window, so TearDownWindow and the window's deletion also take it.
    timer = new QTimer(window_.get());
    QObject::connect(timer, &QTimer::timeout, timer, [this, id] { OnTimer(id); });
  }
  timer->start(periodMs);
  return id;
}

// False when there is no window or no timer with that id.
bool Dialog::KillTimer(int id) {
  if (!window_) return false;
  auto it = window_->timers.find(id);
  if (it == window_->timers.end()) return false;
  it->second->stop();
  // deleteLater defers the delete, so a KillTimer from OnTimer for the same timer does not destroy
  // the QTimer while its timeout is being delivered.
  it->second->deleteLater();
  window_->timers.erase(it);
  return true;
}

// Example: id 100, step 10, with a policy refusing 100 and 110, returns 120; a step of 0 or less
// returns 0 at once.
int Dialog::StartTimerFrom(int id, int periodMs, int step) {
  if (!window_ || step <= 0) return 0;
  // Ids stay positive; a window that refuses every id within this many tries
  // will not grant one later either.
  for (int tries = 0; tries < 1000; ++tries, id += step) {
    if (int granted = SetTimer(id, periodMs)) return granted;
  }
  return 0;
}

bool Dialog::HasTimer(int id) const { return window_ && window_->timers.count(id) != 0; }

// Only a timer that SetTimer granted and KillTimer has not removed runs.
void Dialog::FireTimer(int id) {
  if (HasTimer(id)) OnTimer(id);
}

// A chosen item goes through Dispatch as BN_CLICKED, so OnCommand and the map see it like a button
// click with that id.
int Dialog::TrackPopupMenu(const Menu& menu, Point screenPoint, bool sendCommand) {
  const int chosen = ChooseFromMenu(menu, screenPoint, this);
  if (chosen != 0 && sendCommand) {
    Notify n;
    n.code = BN_CLICKED;
    n.id = chosen;
    Dispatch(n);
  }
  return chosen;
}

// Turning updates back on schedules one repaint of the whole window.
void Dialog::SetRedraw(bool on) {
  if (!window_) return;
  window_->setUpdatesEnabled(on);
  if (on) window_->update();
}

// repaint paints at once, even while the UI thread stays busy; hidden windows are skipped.
void Dialog::UpdateWindow() {
  if (window_ && window_->isVisible()) window_->repaint();
}

// ensurePolished applies the style first, so a window never shown renders as it would look.
bool Dialog::SaveScreenshot(const std::string& path) {
  if (!window_) return false;
  window_->ensurePolished();
  return window_->grab().save(ToQ(path), "PNG");
}

// Controls are tested in template order; hidden ones are skipped.
std::vector<int> Dialog::ClippedControls() const {
  std::vector<int> clipped;
  if (!window_) return clipped;
  for (const auto& [id, widget] : window_->order) {
    Control c(widget);
    if (c.IsVisible() && c.CaptionClipped()) clipped.push_back(id);
  }
  return clipped;
}

// Uses isHidden rather than isVisible, so controls count before the window is first shown.
std::vector<std::string> Dialog::OverlappingControls() const {
  std::vector<std::string> found;
  if (!window_) return found;
  std::vector<std::pair<int, QWidget*>> shown;
  for (const auto& [id, widget] : window_->order)
    if (!widget->isHidden()) shown.emplace_back(id, widget);
  auto named = [](int id, QWidget* w) {
    return std::to_string(id) + " \"" + StripMnemonic(Control(w).GetText()) + "\"";
  };
  // Each pair is tested once, the earlier control in template order named first: rectangles 0,0
  // 50x20 and 40,0 50x20 intersect and give one line.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const QRect a = shown[i].second->geometry();
      const QRect b = shown[j].second->geometry();
      if (!a.intersects(b)) continue;
      // A group box partly overlapping a control is still reported; only full containment is
      // exempt.
      if (qobject_cast<QGroupBox*>(shown[i].second) && a.contains(b)) continue;
      if (qobject_cast<QGroupBox*>(shown[j].second) && b.contains(a)) continue;
      found.push_back(named(shown[i].first, shown[i].second) + " over " + named(shown[j].first, shown[j].second));
    }
  }
  return found;
}

// Replacing the logger affects only dialogs opened afterwards.
void SetDialogLogger(std::function<void(const std::string&)> logger) {
  std::lock_guard lock(g_hooksMutex);
  g_logger = std::move(logger);
}

void SetTimerPolicy(std::function<bool(int)> accept) {
  std::lock_guard lock(g_hooksMutex);
  g_timerPolicy = std::move(accept);
}

// Qt stacks override cursors, so nested WaitCursors restore in reverse order.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace ui
