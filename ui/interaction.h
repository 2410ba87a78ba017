#pragma once
// The one hook for every interaction that waits for a person: message
// boxes, popup-menu choices, prompts, file dialogs and folder pickers, and
// the moment a modal dialog opens. The framework installs itself as the
// platform message-box hook, so boxes raised by non-UI code pass here too.
// Calls may come from any thread: the framework carries a worker's request
// over to the UI thread and the worker waits for the answer.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_viewer.h"
#include "platform/message_box.h"
#include "ui/menu.h"
#include "ui/types.h"

namespace ui {

class Dialog;

struct MenuRequest {
  const Menu* menu = nullptr;
  const Dialog* owner = nullptr;
  Point point;
};

struct PromptRequest {
  std::string caption;
  std::string label;
  std::string initial;
};

struct FileRequest {
  bool save = false;
  std::string caption;
  std::string initialPath;
  std::string filter;  // "Text files (*.txt)|*.txt|All files (*)|*"
  // Added to a name typed without one ("TVX", no dot); "" adds nothing.
  std::string defaultExtension;
  // When set, receives the 1-based index of the filter the user left
  // chosen (0 when it cannot be told).
  int* chosenFilter = nullptr;
};

struct FolderRequest {
  std::string caption;
  std::string initialPath;
};

class InteractionHook {
public:
  virtual ~InteractionHook() = default;
  // Called on the UI thread.
  virtual int MessageBox(const platform::MessageBoxRequest& request) = 0;
  virtual int ChooseMenu(const MenuRequest& request) = 0;                     // command id, 0 = none
  virtual bool Prompt(const PromptRequest& request, std::string* answer) = 0;  // false = cancelled
  virtual bool ChooseFile(const FileRequest& request, std::string* path) = 0;
  virtual bool ChooseFolder(const FolderRequest& request, std::string* path) = 0;
  // A modal dialog has opened and runs its loop; a script may act on it.
  virtual void ModalOpened(Dialog& /*dialog*/) {}
  // A file shown to the user in the desktop's viewer; a script records it instead.
  virtual bool OpenFile(const std::string& path) { return platform::OpenFileInViewer(path); }
};

// Installs the hook (nullptr goes back to real windows) and makes the
// framework the platform message-box hook. Returns the previous hook.
InteractionHook* SetInteractionHook(InteractionHook* hook);
InteractionHook* GetInteractionHook();
// The hook in force: the installed one, else the real windows.
InteractionHook& ActiveInteractionHook();

// Installs the program's hook: the script named by CORVANE_UI_SCRIPT when
// set, real windows otherwise. Call once on the UI thread after the
// QApplication exists. Returns false when the script could not be read.
bool InstallInteraction();

// The calls dialog code makes. From a worker thread they wait for the UI
// thread, which must be running its event loop.
int MessageBox(const std::string& text, const std::string& caption, unsigned style = platform::kMbOk,
               const Dialog* owner = nullptr);
int ChooseFromMenu(const Menu& menu, Point screenPoint, const Dialog* owner = nullptr);
bool Prompt(const std::string& caption, const std::string& label, std::string* answer);
bool ChooseFile(const FileRequest& request, std::string* path);
bool ChooseFolder(const std::string& caption, std::string* path);
// Shows the file in the viewer; false when none could be started.
bool OpenFile(const std::string& path);
// The box as a window a person answers, whatever hook is installed: what
// the program shows when no script answers. It takes the keyboard focus
// when it appears (its default button has it). A test that must see the
// real window (focus, keys) calls it from its own hook.
int ShowBoxWindow(const platform::MessageBoxRequest& request, const Dialog* owner = nullptr);

// Event-loop helpers for the UI thread.
bool IsUiThread();
void PumpEvents(int forMs = 0);
// Runs the event loop until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
// Locks a mutex that a worker may hold while it waits for the UI thread (a
// Send, a box): on the UI thread the events go on being handled until the
// lock is free, so that worker is answered instead of waiting for ever.
// Elsewhere it simply locks.
std::unique_lock<std::mutex> LockPumpingEvents(std::mutex& mutex);

}  // namespace ui
