#pragma once
// The toolkit's application object. The framework owns it: main() makes one
// Application first thing and keeps it for the whole run; nothing outside
// ui/ includes a toolkit header. It also passes every key pressed in a
// dialog through that dialog's key filter (Dialog::PreTranslateKey) before
// any control sees it.
#include <memory>
#include <string>

#include "ui/image.h"

namespace ui {

// The exit code of a program started where no window can be shown.
inline constexpr int kExitNoDisplay = 3;

class Application {
public:
  // When no display can be opened this says so plainly on standard error,
  // with how to run without one (the offscreen platform), and ends the
  // process with kExitNoDisplay: the toolkit itself would abort with a
  // message that suggests reinstalling.
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The icon of the program's windows and dialogs; false when the bytes are
  // no image.
  static bool SetWindowIcon(const Image& icon);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// What a program says when it finds no display: the reason from the
// environment and the command that runs it without one.
std::string NoDisplayMessage(const std::string& program);

}  // namespace ui
