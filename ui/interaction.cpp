// The hook every interaction passes, the platform message-box adapter that
// brings boxes of non-UI code here, and the real windows used when no
// script answers.
#include "ui/interaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ui/dialog.h"
#include "ui/internal_widgets.h"
#include "ui/script_hook.h"
#include "ui/ui_calls.h"

namespace ui {
namespace {

std::atomic<InteractionHook*> g_hook{nullptr};
// The dialog the box in progress belongs to (UI thread only).
const Dialog* g_boxOwner = nullptr;

QWidget* WidgetOf(const Dialog* owner) { return owner ? owner->Window() : nullptr; }

// On the offscreen platform no person can press a button: a real window
// would wait for ever. Such runs get the default answer and a note instead.
bool NobodyCanAnswer() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void NoteUnanswered(const std::string& what) {
  std::fprintf(stderr, "Corvane UI: nobody can answer offscreen, taking the default for %s\n", what.c_str());
}

class WindowedHook final : public InteractionHook {
public:
  int MessageBox(const platform::MessageBoxRequest& request) override {
    if (NobodyCanAnswer()) {
      NoteUnanswered("the box [" + request.caption + "] " + request.text);
      return platform::DefaultAnswer(request.style);
    }
    return ShowBoxWindow(request, g_boxOwner);
  }

  int ChooseMenu(const MenuRequest& request) override {
    if (NobodyCanAnswer()) {
      NoteUnanswered("a popup menu");
      return 0;
    }
    QMenu menu(WidgetOf(request.owner));
    AddItems(&menu, request.menu->Items());
    QAction* chosen = menu.exec(QPoint(request.point.x, request.point.y));
    return chosen ? chosen->data().toInt() : 0;
  }

  static void AddItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
      if (item.IsSeparator()) {
        menu->addSeparator();
      } else if (item.IsSubmenu()) {
        QMenu* inner = menu->addMenu(ToQ(item.text));
        inner->setEnabled(!item.grayed);
        AddItems(inner, item.submenu);
      } else {
        QAction* action = menu->addAction(ToQ(item.text));
        action->setData(item.id);
        action->setEnabled(!item.grayed);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
      }
    }
  }

  bool Prompt(const PromptRequest& request, std::string* answer) override {
    if (NobodyCanAnswer()) {
      NoteUnanswered("the prompt [" + request.caption + "]");
      return false;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), ToQ(request.caption), ToQ(request.label),
                                               QLineEdit::Normal, ToQ(request.initial), &ok);
    if (ok && answer) *answer = FromQ(text);
    return ok;
  }

  bool ChooseFile(const FileRequest& request, std::string* path) override {
    if (NobodyCanAnswer()) {
      NoteUnanswered("the file dialog [" + request.caption + "]");
      return false;
    }
    // "Text files (*.txt)|*.txt|All files (*)|*": the descriptions carry the
    // patterns in the form Qt reads.
    QStringList parts = ToQ(request.filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i < parts.size(); i += 2)
      if (!parts[i].isEmpty()) filters << parts[i];
    const QString filter = filters.join(QStringLiteral(";;"));
    QString selected;
    QString chosen = request.save
        ? QFileDialog::getSaveFileName(QApplication::activeWindow(), ToQ(request.caption), ToQ(request.initialPath), filter, &selected)
        : QFileDialog::getOpenFileName(QApplication::activeWindow(), ToQ(request.caption), ToQ(request.initialPath), filter, &selected);
    if (chosen.isEmpty()) return false;
    // A name typed without an extension takes the default one, unless a
    // file of that very name exists to be opened.
    if (!request.defaultExtension.empty() && QFileInfo(chosen).suffix().isEmpty() &&
        (request.save || !QFileInfo::exists(chosen))) {
      chosen += QLatin1Char('.') + ToQ(request.defaultExtension);
    }
    if (request.chosenFilter) {
      const int index = static_cast<int>(filters.indexOf(selected));
      *request.chosenFilter = index >= 0 ? index + 1 : 0;
    }
    if (path) *path = FromQ(chosen);
    return true;
  }

  bool ChooseFolder(const FolderRequest& request, std::string* path) override {
    if (NobodyCanAnswer()) {
      NoteUnanswered("the folder picker [" + request.caption + "]");
      return false;
    }
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), ToQ(request.caption), ToQ(request.initialPath));
    if (chosen.isEmpty()) return false;
    if (path) *path = FromQ(chosen);
    return true;
  }

  void ModalOpened(Dialog& dialog) override {
    if (!NobodyCanAnswer()) return;
    NoteUnanswered("the dialog [" + dialog.GetCaption() + "]");
    dialog.EndDialog(IDCANCEL);
  }
};

WindowedHook& Windowed() {
  static WindowedHook hook;
  return hook;
}

InteractionHook& Current() {
  InteractionHook* hook = g_hook.load();
  return hook ? *hook : Windowed();
}

// A worker's request runs on the UI thread while the worker waits.
template <typename Fn>
auto OnUiThread(Fn fn) -> decltype(fn()) {
  decltype(fn()) result{};
  SendToUiThread([&] { result = fn(); });
  return result;
}

// Boxes of code below ui/ arrive through the platform hook.
class PlatformAdapter final : public platform::MessageBoxHook {
public:
  int Show(const platform::MessageBoxRequest& request) override {
    return ui::MessageBox(request.text, request.caption, request.style);
  }
};

PlatformAdapter& Adapter() {
  static PlatformAdapter adapter;
  return adapter;
}

std::unique_ptr<ScriptHook> g_programScript;

// A box takes the keyboard when it appears, as a person expects of a
// question: Return answers it at once. A window system need not activate a
// new window by itself (one shown before any other window of the program,
// such as a box during start-up, may be left without the focus), so the box
// asks for it, and its default button takes the focus.
class ActivatingBox final : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    QTimer::singleShot(0, this, [this] {
      activateWindow();
      raise();
      if (QPushButton* button = defaultButton()) button->setFocus(Qt::ActiveWindowFocusReason);
    });
  }
};

}  // namespace

int ShowBoxWindow(const platform::MessageBoxRequest& request, const Dialog* owner) {
  // Over the dialog it belongs to while that one is on screen, else over
  // whatever window is active.
  QWidget* parent = WidgetOf(owner);
  if (!parent || !parent->isVisible()) parent = QApplication::activeWindow();
  ActivatingBox box(parent);
  box.setWindowTitle(ToQ(request.caption));
  box.setText(ToQ(request.text));
  switch (request.style & platform::kMbIconMask) {
    case platform::kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case platform::kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case platform::kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case platform::kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct B { QMessageBox::StandardButton button; int answer; };
  std::vector<B> buttons;
  switch (request.style & platform::kMbButtonMask) {
    case platform::kMbOkCancel: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case platform::kMbAbortRetryIgnore: buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
    case platform::kMbYesNoCancel: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case platform::kMbYesNo: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case platform::kMbRetryCancel: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const B& b : buttons) set |= b.button;
  box.setStandardButtons(set);
  const std::size_t def = (request.style & platform::kMbDefButton3) ? 2 : (request.style & platform::kMbDefButton2) ? 1 : 0;
  if (def < buttons.size()) box.setDefaultButton(buttons[def].button);
  const int pressed = box.exec();
  for (const B& b : buttons)
    if (b.button == pressed) return b.answer;
  return platform::DefaultAnswer(request.style);
}

InteractionHook* SetInteractionHook(InteractionHook* hook) {
  platform::SetMessageBoxHook(&Adapter());
  return g_hook.exchange(hook);
}

InteractionHook* GetInteractionHook() { return g_hook.load(); }

InteractionHook& ActiveInteractionHook() { return Current(); }

bool InstallInteraction() {
  const char* script = std::getenv("CORVANE_UI_SCRIPT");
  if (!script || !*script) {
    SetInteractionHook(nullptr);
    return true;
  }
  g_programScript = std::make_unique<ScriptHook>();
  std::string error;
  if (!g_programScript->LoadFile(script, &error)) {
    std::fprintf(stderr, "Corvane: UI script %s: %s\n", script, error.c_str());
    g_programScript.reset();
    SetInteractionHook(nullptr);
    return false;
  }
  SetInteractionHook(g_programScript.get());
  return true;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned style, const Dialog* owner) {
  platform::MessageBoxRequest request{text, caption, style};
  // A platform hook installed over ours (a test of code below ui/) answers
  // dialog boxes too: there is one chain, never two.
  platform::MessageBoxHook* platformHook = platform::GetMessageBoxHook();
  if (platformHook && platformHook != &Adapter()) return platformHook->Show(request);
  return OnUiThread([&] {
    const Dialog* outer = g_boxOwner;
    g_boxOwner = owner;
    const int answer = Current().MessageBox(request);
    g_boxOwner = outer;
    return answer;
  });
}

int ChooseFromMenu(const Menu& menu, Point screenPoint, const Dialog* owner) {
  MenuRequest request{&menu, owner, screenPoint};
  const int chosen = OnUiThread([&] { return Current().ChooseMenu(request); });
  // A grayed or unknown id is no choice.
  const MenuItem* item = menu.Find(chosen);
  return item && !item->grayed ? chosen : 0;
}

bool Prompt(const std::string& caption, const std::string& label, std::string* answer) {
  PromptRequest request{caption, label, answer ? *answer : std::string()};
  return OnUiThread([&] { return Current().Prompt(request, answer); });
}

bool ChooseFile(const FileRequest& request, std::string* path) {
  return OnUiThread([&] { return Current().ChooseFile(request, path); });
}

bool ChooseFolder(const std::string& caption, std::string* path) {
  FolderRequest request{caption, path ? *path : std::string()};
  return OnUiThread([&] { return Current().ChooseFolder(request, path); });
}

bool OpenFile(const std::string& path) {
  return OnUiThread([&] { return Current().OpenFile(path); });
}

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void PumpEvents(int forMs) {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents, forMs);
  QCoreApplication::sendPostedEvents();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

std::unique_lock<std::mutex> LockPumpingEvents(std::mutex& mutex) {
  std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
  if (lock.owns_lock()) return lock;
  if (!QCoreApplication::instance() || !IsUiThread()) {
    lock.lock();
    return lock;
  }
  while (!lock.try_lock()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  return lock;
}

}  // namespace ui
