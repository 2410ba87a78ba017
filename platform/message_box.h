#pragma once
// Every message box of the program goes through one hook. The dialog
// framework installs a windowed implementation; tests install a script that
// answers each box and fails on one it did not expect. Without a hook the
// box is written to standard error and answered with its default button.
#include <string>

namespace platform {

// Button sets and icons, with the values the dialog code is written against.
enum MessageBoxStyle : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbAbortRetryIgnore = 0x2,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbRetryCancel = 0x5,
  kMbButtonMask = 0xF,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbIconMask = 0xF0,
  kMbDefButton2 = 0x100,
  kMbDefButton3 = 0x200,
};

enum MessageBoxResult : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  unsigned style = kMbOk;
};

class MessageBoxHook {
public:
  virtual ~MessageBoxHook() = default;
  // Shows the box and waits for the answer; may be called from any thread.
  virtual int Show(const MessageBoxRequest& request) = 0;
};

// nullptr removes the hook. The caller keeps ownership.
void SetMessageBoxHook(MessageBoxHook* hook);
MessageBoxHook* GetMessageBoxHook();

// While it lives, the boxes this thread raises go to `hook` instead of the
// program's hook: a worker whose boxes the thread waiting for it answers.
class ThreadMessageBoxRoute {
public:
  explicit ThreadMessageBoxRoute(MessageBoxHook& hook);
  ~ThreadMessageBoxRoute();
  ThreadMessageBoxRoute(const ThreadMessageBoxRoute&) = delete;
  ThreadMessageBoxRoute& operator=(const ThreadMessageBoxRoute&) = delete;

private:
  MessageBoxHook* previous_;
};

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style = kMbOk);

// The answer a box gives when nobody is there to press a button.
int DefaultAnswer(unsigned style);

}  // namespace platform
