/*
 * Wraps the toolkit's application object behind Application. While the QApplication is built, a
 * temporary message handler stands in. A fatal message becomes NoDisplayMessage on standard error
 * followed by an exit with kExitNoDisplay. Other messages are held back and printed once
 * construction has succeeded, after the previous handler is restored. ApplicationObject calls
 * OpenQueuedCalls when constructed and DropQueuedCalls when destroyed, runs one queued call for
 * each event of that type, and lets DialogWindow::FilterKey consume key presses before normal
 * delivery.
 */
#include "ui/application.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/handover_annotation.h"
#include "ui/internal_widgets.h"
#include "ui/queued_calls.h"

namespace ui {
namespace {

// Returns the text after the last '/', the whole string if there is none, or "" for null;
// "/usr/bin/tool" gives "tool".
std::string BaseName(const char* path) {
  std::string name = path ? path : "";
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// While the application object is made, the toolkit's messages are held
// back: when the platform cannot start, the toolkit ends the process with a
// fatal message that suggests reinstalling, which is never the cure. Ours
// says what is missing instead.
std::string g_program;
std::vector<std::string> g_heldBack;

void StartUpMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs(NoDisplayMessage(g_program).c_str(), stderr);
    // std::_Exit does not flush stdio, so the message is flushed first. The process exits here
    // because returning from a fatal message would let the toolkit abort.
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
  }
  // qFormatLogMessage applies the toolkit's message pattern, so held lines look as they would have
  // when printed directly.
  g_heldBack.push_back(qFormatLogMessage(type, context, message).toStdString());
}

class ApplicationObject final : public QApplication {
public:
  ApplicationObject(int& argc, char** argv) : QApplication(argc, argv) { OpenQueuedCalls(); }
  ~ApplicationObject() override { DropQueuedCalls(); }

  bool event(QEvent* event) override {
    // Each posted event of this type runs exactly one queued call.
    if (event->type() == QueuedCallEventType()) {
      RunOneQueuedCall();
      return true;
    }
    return QApplication::event(event);
  }

  bool notify(QObject* receiver, QEvent* event) override {
    // An event another thread posted was made there (see ui_calls.cpp).
    TakeOver(event);
    // When the dialog's key filter takes the key, the event is consumed and no control receives
    // it.
    if (event->type() == QEvent::KeyPress && receiver->isWidgetType() &&
        DialogWindow::FilterKey(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(event)))
      return true;
    return QApplication::notify(receiver, event);
  }
};

}  // namespace

std::string NoDisplayMessage(const std::string& program) {
  const std::string display = Env("DISPLAY");
  const std::string wayland = Env("WAYLAND_DISPLAY");
  const std::string platform = Env("QT_QPA_PLATFORM");
  std::string text = program + ": ";
  // An explicitly chosen platform other than xcb or wayland is blamed first. Otherwise missing
  // DISPLAY and WAYLAND_DISPLAY are reported, and otherwise the named display, preferring DISPLAY.
  // With DISPLAY=":0", the message is: the display ":0" could not be opened.
  if (!platform.empty() && platform != "xcb" && platform != "wayland")
    text += "the display platform \"" + platform + "\" could not be started, so no window can be shown.\n";
  else if (display.empty() && wayland.empty())
    text += "no display was found (DISPLAY is not set), so no window can be shown.\n";
  else
    text += "the display \"" + (display.empty() ? wayland : display) + "\" could not be opened, so no window can be shown.\n";
  text += "To run without a display, use the offscreen platform:\n    QT_QPA_PLATFORM=offscreen " + program + "\n";
  return text;
}

struct Application::Impl {
  std::unique_ptr<ApplicationObject> object;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  g_program = BaseName(argc > 0 ? argv[0] : nullptr);
  if (g_program.empty()) g_program = "the program";
  // Cleared so that messages from an earlier Application are not printed again.
  g_heldBack.clear();
  const QtMessageHandler previous = qInstallMessageHandler(StartUpMessages);
  impl_->object = std::make_unique<ApplicationObject>(argc, argv);
  // Later messages go back to whatever handler was installed before.
  qInstallMessageHandler(previous);
  // Reached only when construction did not end the process in StartUpMessages.
  for (const std::string& line : g_heldBack) std::fprintf(stderr, "%s\n", line.c_str());
  g_heldBack.clear();
}

Application::~Application() = default;

bool Application::SetWindowIcon(const Image& icon) {
  const QPixmap pixmap = PixmapOf(icon);
  // An image that does not decode leaves the current icon unchanged.
  if (pixmap.isNull()) return false;
  QApplication::setWindowIcon(QIcon(pixmap));
  return true;
}

}  // namespace ui
