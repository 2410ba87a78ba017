/*
 * Replaces the message box hook for the object's lifetime. Each box shown is logged and checked
 * against the expectations in the order they were added. The first match answers the box and is
 * then used up.
 */
#include "tests/support/scripted_message_boxes.h"

#include <gtest/gtest.h>

namespace testsupport {

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(platform::GetMessageBoxHook()) {
  platform::SetMessageBoxHook(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
  platform::SetMessageBoxHook(previous_);
  // The previous hook goes back first; then each expectation never matched fails the test.
  for (const auto& match : Unused()) ADD_FAILURE() << "expected message box never shown: " << match;
}

void ScriptedMessageBoxes::Expect(const std::string& match, int answer) {
  std::lock_guard lock(mutex_);
  expected_.push_back({match, answer});
}

int ScriptedMessageBoxes::Show(const platform::MessageBoxRequest& request) {
  std::lock_guard lock(mutex_);
  shown_.push_back(request);
  for (auto it = expected_.begin(); it != expected_.end(); ++it) {
    if (request.caption.find(it->match) != std::string::npos || request.text.find(it->match) != std::string::npos) {
      int answer = it->answer;
      // Removing the match lets one text expected twice answer two boxes in turn.
      expected_.erase(it);
      return answer;
    }
  }
  ADD_FAILURE() << "unexpected message box [" << request.caption << "] " << request.text;
  // An unexpected box still gets the default answer for its style, so the code under test can
  // continue.
  return platform::DefaultAnswer(request.style);
}

std::vector<platform::MessageBoxRequest> ScriptedMessageBoxes::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::vector<std::string> ScriptedMessageBoxes::Unused() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : expected_) out.push_back(e.match);
  return out;
}

}  // namespace testsupport
