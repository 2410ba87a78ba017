#pragma once
// Answers interactions from a script instead of a person. Each expectation
// answers the first matching interaction of its kind and is used up; an
// interaction nobody expected is reported through the unexpected handler
// and answered as a person pressing Cancel (or the box's default button)
// would. Tests add expectations in code; a program run reads them from the
// file named by CORVANE_UI_SCRIPT (format in ui/README.md).
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ui/interaction.h"

namespace ui {

class ScriptHook : public InteractionHook {
public:
  ScriptHook();
  ~ScriptHook() override;

  // A box whose caption or text contains match.
  void ExpectBox(const std::string& match, int answer);
  // A popup menu: the enabled item with this text (no "&", case ignored),
  // or inside a submenu by its path, "Add > Card".
  void ExpectMenu(const std::string& itemPath);
  // A prompt whose caption or label contains match; ok false cancels it.
  void ExpectPrompt(const std::string& match, const std::string& answer, bool ok = true);
  // A file dialog or folder picker whose caption contains match; an empty
  // path cancels it.
  void ExpectFile(const std::string& match, const std::string& path);
  // The same, with the filter the user is taken to have chosen (1-based).
  void ExpectFile(const std::string& match, const std::string& path, int filter);
  void ExpectFolder(const std::string& match, const std::string& path);
  // A modal dialog whose caption contains match: the action runs once it is
  // open (typically types, clicks and ends it).
  void ExpectDialog(const std::string& match, std::function<void(Dialog&)> action);

  // Script text, one expectation a line; false with a message on a bad line.
  bool Load(const std::string& script, std::string* error);
  bool LoadFile(const std::string& path, std::string* error);

  void SetUnexpectedHandler(std::function<void(const std::string& what)> handler);
  // Every interaction seen, one line each: "box [caption] text -> 6".
  std::vector<std::string> Transcript() const;
  // The last file dialog asked for, as asked.
  FileRequest LastFileRequest() const;
  // Expectations not used yet, described.
  std::vector<std::string> Unused() const;
  int UnexpectedCount() const;

  int MessageBox(const platform::MessageBoxRequest& request) override;
  int ChooseMenu(const MenuRequest& request) override;
  bool Prompt(const PromptRequest& request, std::string* answer) override;
  bool ChooseFile(const FileRequest& request, std::string* path) override;
  bool ChooseFolder(const FolderRequest& request, std::string* path) override;
  void ModalOpened(Dialog& dialog) override;
  // Recorded as "open [path]"; no viewer starts.
  bool OpenFile(const std::string& path) override;

private:
  enum class Kind { Box, Menu, Prompt, File, Folder, Dialog };
  struct Rule {
    Kind kind;
    std::string match;
    int answer = 0;
    std::string text;
    bool ok = true;
    std::function<void(Dialog&)> action;
  };
  // Takes the first rule of the kind for which accept holds.
  bool Take(Kind kind, const std::function<bool(const Rule&)>& accept, Rule* out);
  void Unexpected(const std::string& what);
  void Record(const std::string& line);
  // The file dialog and the folder picker answer alike.
  bool ChoosePath(Kind kind, const std::string& what, const std::string& caption, std::string* path,
                  int* filter = nullptr);

  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
  FileRequest lastFile_;
  std::vector<std::string> transcript_;
  std::function<void(const std::string&)> unexpected_;
  int unexpectedCount_ = 0;
};

// Builds a dialog action from script text: "click 1", "set 3282 7",
// "check 3284 1", "choose 4 Text", "end 2", joined by ";".
bool ParseDialogActions(const std::string& text, std::function<void(Dialog&)>* action, std::string* error);

}  // namespace ui
