/*
 * Answers the program's modal requests (message boxes, menus, prompts, file and folder pickers,
 * modal dialogs) from a list of scripted rules instead of a user. Load turns script lines into
 * rules, and each Expect method appends one rule under the mutex. Each request method calls Take
 * for the first rule of its kind whose match text occurs in the request, and removes it so that a
 * rule answers only once. A request with no rule goes to Unexpected and gets a default or
 * cancelling answer. Each request then adds a line to the transcript, and Unused lists the rules
 * never taken.
 */
#include "ui/script_hook.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ui/dialog.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace ui {
namespace {

// Returns an empty string when the text is all whitespace; "  ab \r\n" gives "ab".
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// An empty needle matches anything, so a rule with no match text accepts any request of its kind.
bool Contains(const std::string& haystack, const std::string& needle) {
  return needle.empty() || haystack.find(needle) != std::string::npos;
}

// Button names match in any letter case ("Yes" and "yes" both give IDYES); any other word must be
// a whole decimal number.
bool ParseAnswer(const std::string& word, int* answer) {
  static const struct { const char* name; int value; } kNames[] = {
      {"ok", IDOK}, {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
      {"ignore", IDIGNORE}, {"yes", IDYES}, {"no", IDNO}};
  std::string lower;
  for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& n : kNames)
    if (lower == n.name) {
      *answer = n.value;
      return true;
    }
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  // A word with characters left after the number, such as "6x", is rejected, and so is an empty
  // word.
  if (word.empty() || *end) return false;
  *answer = static_cast<int>(v);
  return true;
}

// Same whole-word rule as ParseAnswer, used for control ids, row and tab indexes, counts and
// milliseconds.
bool ParseInt(const std::string& word, int* value) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

// Splits the text on ';' into steps of the form "verb id rest". A bad id or an unknown verb fails
// the whole parse and leaves *action untouched. The built action runs every step in order, and a
// failing step is only reported, so later steps still run.
bool ParseDialogActions(const std::string& text, std::function<void(Dialog&)>* action, std::string* error) {
  std::vector<std::function<bool(Dialog&)>> steps;
  std::vector<std::string> stepTexts;  // each step as the script wrote it, for the message when it fails
  std::stringstream all(text);
  std::string part;
  while (std::getline(all, part, ';')) {
    std::stringstream words(Trim(part));
    std::string verb, idText;
    // Only the first two words are split off; "set 12 hello world" gives id 12 and text "hello
    // world".
    words >> verb >> idText;
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    int id = 0;
    // Empty parts, as in "a;;b" or a trailing ';', are skipped before anything is recorded, so
    // stepTexts[i] stays the text of steps[i].
    if (verb.empty()) continue;
    stepTexts.push_back(Trim(part));
    if (!ParseInt(idText, &id)) {
      if (error) *error = "bad control id in \"" + Trim(part) + "\"";
      return false;
    }
    if (verb == "click") {
      steps.push_back([id](Dialog& d) { return user::Click(d, id); });
    } else if (verb == "set") {
      steps.push_back([id, rest](Dialog& d) { return user::TypeText(d, id, rest); });
    } else if (verb == "check") {
      const bool on = rest == "1";
      // Clicks only when the state differs, so "check 5 1" leaves an already checked box alone;
      // any text other than "1" means unchecked.
      steps.push_back([id, on](Dialog& d) { return d.Button(id).GetCheck() == on || user::Click(d, id); });
    } else if (verb == "choose") {
      steps.push_back([id, rest](Dialog& d) { return user::ChooseItemText(d, id, rest); });
    } else if (verb == "tab") {
      int index = 0;
      if (!ParseInt(rest, &index)) index = -1;
      steps.push_back([id, index](Dialog& d) { return user::SelectTab(d, id, index); });
    } else if (verb == "row" || verb == "rclick") {
      // "row <list> <index>" selects a report list's row; "rclick" also
      // right-clicks it (a "menu" line answers what opens).
      int row = 0;
      if (!ParseInt(rest, &row)) row = -1;
      const bool right = verb == "rclick";
      steps.push_back([id, row, right](Dialog& d) {
        // The right-click happens only when selecting the row succeeded.
        return user::ClickRow(d, id, row) && (!right || user::RightClickRow(d, id, row));
      });
    } else if (verb == "until") {
      // "until <id> <text>": events go on being handled until the control
      // shows and holds the text (a worker's first results), at most 30 s.
      steps.push_back([id, rest](Dialog& d) {
        // Checks the condition while events are handled, for at most 30000 ms; on timeout the
        // control's current text is printed to help find the mismatch.
        if (PumpUntil([&d, id, rest] { return d.Item(id).IsVisible() && Trim(d.GetItemText(id)) == rest; }, 30000))
          return true;
        std::fprintf(stderr, "UI script: control %d shows \"%s\"\n", id, d.GetItemText(id).c_str());
        return false;
      });
    } else if (verb == "rows") {
      // "rows <list> <count>": as "until", until the report list holds at
      // least that many rows (a worker's refresh fills it some time after
      // its tab is chosen).
      int count = 0;
      // A count that is not a number falls back to 1, so the step waits for any row.
      if (!ParseInt(rest, &count)) count = 1;
      steps.push_back([id, count](Dialog& d) {
        return PumpUntil([&d, id, count] { return d.Report(id).GetItemCount() >= count; }, 30000);
      });
    } else if (verb == "wait") {
      // "wait <ms>": the dialog goes on handling events (a worker's updates).
      steps.push_back([id](Dialog&) {
        // The id word is the wait in milliseconds; the condition is never true, so events are
        // handled for the whole time and the step always succeeds.
        PumpUntil([] { return false; }, id);
        return true;
      });
    } else if (verb == "shot") {
      // "shot 0 <name>": <name>.png in $CORVANE_SCREENSHOT_DIR (else the
      // current folder).
      steps.push_back([rest](Dialog& d) {
        const char* dir = std::getenv("CORVANE_SCREENSHOT_DIR");
        // An empty variable counts as unset.
        return d.SaveScreenshot(std::string(dir && *dir ? dir : ".") + "/" + rest + ".png");
      });
    } else if (verb == "end") {
      steps.push_back([id](Dialog& d) {
        // The id word is the code the dialog ends with, as in "end 1".
        d.EndDialog(id);
        return true;
      });
    } else {
      if (error) *error = "unknown dialog action \"" + verb + "\"";
      return false;
    }
  }
  *action = [steps, stepTexts](Dialog& d) {
    for (std::size_t i = 0; i < steps.size(); ++i)
      if (!steps[i](d)) {
        std::fprintf(stderr, "UI script: an action on \"%s\" could not be done: %s\n", d.GetCaption().c_str(),
                     stepTexts[i].c_str());
      }
  };
  return true;
}

// By default, surprises go to stderr; SetUnexpectedHandler replaces this.
ScriptHook::ScriptHook()
    : unexpected_([](const std::string& what) { std::fprintf(stderr, "UI script: unexpected %s\n", what.c_str()); }) {}

ScriptHook::~ScriptHook() = default;

void ScriptHook::ExpectBox(const std::string& match, int answer) {
  std::lock_guard lock(mutex_);
  rules_.push_back(Rule{Kind::Box, match, answer, {}, true, {}});
}

void ScriptHook::ExpectMenu(const std::string& itemText) {
  std::lock_guard lock(mutex_);
  rules_.push_back(Rule{Kind::Menu, {}, 0, itemText, true, {}});
}

void ScriptHook::ExpectPrompt(const std::string& match, const std::string& answer, bool ok) {
  std::lock_guard lock(mutex_);
  rules_.push_back(Rule{Kind::Prompt, match, 0, answer, ok, {}});
}

void ScriptHook::ExpectFile(const std::string& match, const std::string& path) {
  std::lock_guard lock(mutex_);
  // An empty path makes this a cancelling rule (ok is false).
  rules_.push_back(Rule{Kind::File, match, 0, path, !path.empty(), {}});
}

void ScriptHook::ExpectFile(const std::string& match, const std::string& path, int filter) {
  std::lock_guard lock(mutex_);
  // The filter index rides in the answer field and comes back through ChoosePath's *filter.
  rules_.push_back(Rule{Kind::File, match, filter, path, !path.empty(), {}});
}

FileRequest ScriptHook::LastFileRequest() const {
  std::lock_guard lock(mutex_);
  FileRequest request = lastFile_;
  // The copy handed out carries no pointer from the stored request.
  request.chosenFilter = nullptr;
  return request;
}

void ScriptHook::ExpectFolder(const std::string& match, const std::string& path) {
  std::lock_guard lock(mutex_);
  rules_.push_back(Rule{Kind::Folder, match, 0, path, !path.empty(), {}});
}

void ScriptHook::ExpectDialog(const std::string& match, std::function<void(Dialog&)> action) {
  std::lock_guard lock(mutex_);
  rules_.push_back(Rule{Kind::Dialog, match, 0, {}, true, std::move(action)});
}

// Each line reads "kind match => answer"; blank lines and '#' lines are skipped. The first bad
// line stops loading with its number in *error, but rules from earlier lines stay added. "box
// Delete => yes" expects a box mentioning "Delete" and answers IDYES.
bool ScriptHook::Load(const std::string& script, std::string* error) {
  std::stringstream lines(script);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto arrow = line.find("=>");
    const auto space = line.find_first_of(" \t");
    const std::string kind = line.substr(0, std::min(space, arrow));
    // The match is the text between the first blank and the arrow; in "box=> ok" the arrow comes
    // first, so the match is empty and matches any box.
    const std::string match = arrow == std::string::npos || space == std::string::npos || space > arrow
                                  ? std::string()
                                  : Trim(line.substr(space, arrow - space));
    const std::string answer = arrow == std::string::npos ? std::string() : Trim(line.substr(arrow + 2));
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (arrow == std::string::npos) return fail("no \"=>\"");
    if (kind == "box") {
      int value = 0;
      if (!ParseAnswer(answer, &value)) return fail("unknown answer \"" + answer + "\"");
      ExpectBox(match, value);
    } else if (kind == "menu") {
      if (answer.empty()) return fail("no menu item");
      ExpectMenu(answer);
    } else if (kind == "prompt") {
      // "!cancel" scripts a cancelled prompt instead of a typed answer.
      if (answer == "!cancel") ExpectPrompt(match, "", false);
      else ExpectPrompt(match, answer, true);
    } else if (kind == "file") {
      ExpectFile(match, answer == "!cancel" ? std::string() : answer);
    } else if (kind == "folder") {
      ExpectFolder(match, answer == "!cancel" ? std::string() : answer);
    } else if (kind == "dialog") {
      std::function<void(Dialog&)> action;
      std::string why;
      if (!ParseDialogActions(answer, &action, &why)) return fail(why);
      ExpectDialog(match, std::move(action));
    } else {
      return fail("unknown kind \"" + kind + "\"");
    }
  }
  return true;
}

bool ScriptHook::LoadFile(const std::string& path, std::string* error) {
  // The file is read as raw bytes; the '\r' of CRLF lines is later removed by Trim.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the file";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Load(text.str(), error);
}

void ScriptHook::SetUnexpectedHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  unexpected_ = std::move(handler);
}

std::vector<std::string> ScriptHook::Transcript() const {
  std::lock_guard lock(mutex_);
  return transcript_;
}

std::vector<std::string> ScriptHook::Unused() const {
  static const char* kKinds[] = {"box", "menu", "prompt", "file", "folder", "dialog"};
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Rule& r : rules_)
    out.push_back(std::string(kKinds[static_cast<int>(r.kind)]) + " " + (r.kind == Kind::Menu ? r.text : r.match));
  return out;
}

int ScriptHook::UnexpectedCount() const {
  std::lock_guard lock(mutex_);
  return unexpectedCount_;
}

// Searches in the order the rules were added; the first hit is moved out and erased. accept runs
// while the lock is held.
bool ScriptHook::Take(Kind kind, const std::function<bool(const Rule&)>& accept, Rule* out) {
  std::lock_guard lock(mutex_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (it->kind == kind && accept(*it)) {
      *out = std::move(*it);
      rules_.erase(it);
      return true;
    }
  }
  return false;
}

// The handler is copied under the lock and called after releasing it, so it may call members that
// take the lock.
void ScriptHook::Unexpected(const std::string& what) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mutex_);
    ++unexpectedCount_;
    handler = unexpected_;
  }
  if (handler) handler(what);
}

void ScriptHook::Record(const std::string& line) {
  std::lock_guard lock(mutex_);
  transcript_.push_back(line);
}

int ScriptHook::MessageBox(const platform::MessageBoxRequest& request) {
  Rule rule;
  int answer;
  // A box rule matches on either the caption or the body text.
  if (Take(Kind::Box, [&](const Rule& r) { return Contains(request.caption, r.match) || Contains(request.text, r.match); }, &rule)) {
    answer = rule.answer;
  } else {
    Unexpected("message box [" + request.caption + "] " + request.text);
    // With no rule, the platform's default answer for the box style is used and recorded like a
    // scripted one.
    answer = platform::DefaultAnswer(request.style);
  }
  Record("box [" + request.caption + "] " + request.text + " -> " + std::to_string(answer));
  return answer;
}

int ScriptHook::ChooseMenu(const MenuRequest& request) {
  Rule rule;
  int chosen = 0;
  // A menu rule matches when its path exists in this menu; chosen stays 0 (nothing picked)
  // otherwise.
  if (Take(Kind::Menu, [&](const Rule& r) { return request.menu->FindByPath(r.text) != nullptr; }, &rule)) {
    chosen = request.menu->FindByPath(rule.text)->id;
  } else {
    std::string items;
    for (const std::string& path : request.menu->Paths()) items += (items.empty() ? "" : " | ") + path;
    // A path the script names that leads nowhere in this menu says so.
    std::string wanted;
    {
      // Names the first waiting menu rule, giving for example "menu: no item "Edit/Copy" in
      // File/Open | File/Save".
      std::lock_guard lock(mutex_);
      for (const Rule& r : rules_)
        if (r.kind == Kind::Menu) {
          wanted = "no item \"" + r.text + "\" in ";
          break;
        }
    }
    Unexpected("menu: " + wanted + items);
  }
  Record("menu -> " + request.menu->TextOf(chosen));
  return chosen;
}

bool ScriptHook::Prompt(const PromptRequest& request, std::string* answer) {
  Rule rule;
  bool ok = false;
  if (Take(Kind::Prompt, [&](const Rule& r) { return Contains(request.caption, r.match) || Contains(request.label, r.match); }, &rule)) {
    ok = rule.ok;
    if (ok && answer) *answer = rule.text;
  } else {
    Unexpected("prompt [" + request.caption + "] " + request.label);
  }
  // The transcript shows "!cancel" both for a cancelling rule and for an unmatched prompt.
  Record("prompt [" + request.caption + "] -> " + (ok ? rule.text : std::string("!cancel")));
  return ok;
}

bool ScriptHook::ChoosePath(Kind kind, const std::string& what, const std::string& caption, std::string* path,
                            int* filter) {
  Rule rule;
  bool ok = false;
  if (Take(kind, [&](const Rule& r) { return Contains(caption, r.match); }, &rule)) {
    ok = rule.ok;
    if (ok && path) *path = rule.text;
    if (ok && filter) *filter = rule.answer;
  } else {
    Unexpected(what + " [" + caption + "]");
  }
  Record((kind == Kind::File ? "file [" : "folder [") + caption + "] -> " + (ok ? rule.text : std::string("!cancel")));
  return ok;
}

bool ScriptHook::ChooseFile(const FileRequest& request, std::string* path) {
  {
    std::lock_guard lock(mutex_);
    // Stored before matching, so LastFileRequest reports the request even when no rule answered
    // it.
    lastFile_ = request;
  }
  int filter = 0;
  const bool ok = ChoosePath(Kind::File, "file dialog", request.caption, path, &filter);
  if (ok && request.chosenFilter != nullptr) *request.chosenFilter = filter;
  return ok;
}

bool ScriptHook::ChooseFolder(const FolderRequest& request, std::string* path) {
  return ChoosePath(Kind::Folder, "folder picker", request.caption, path);
}

bool ScriptHook::OpenFile(const std::string& path) {
  // Nothing is opened; the request is only recorded and reported as done.
  Record("open [" + path + "]");
  return true;
}

void ScriptHook::ModalOpened(Dialog& dialog) {
  Rule rule;
  const std::string caption = dialog.GetCaption();
  if (Take(Kind::Dialog, [&](const Rule& r) { return Contains(caption, r.match); }, &rule)) {
    Record("dialog [" + caption + "]");
    // The rule's scripted steps run against the dialog while it is open.
    rule.action(dialog);
    return;
  }
  Record("dialog [" + caption + "] -> cancelled");
  Unexpected("dialog [" + caption + "]");
  // An unscripted dialog is closed as if cancelled, so the program does not wait on it.
  dialog.EndDialog(IDCANCEL);
}

}  // namespace ui
