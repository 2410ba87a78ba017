#pragma once
// A message-box hook for tests without windows: each expected box is
// answered by a scripted reply matched on its caption or text; a box nobody
// expected fails the test. Every box shown is recorded.
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace testsupport {

class ScriptedMessageBoxes final : public platform::MessageBoxHook {
public:
  ScriptedMessageBoxes();
  ~ScriptedMessageBoxes() override;

  // Answers the next box whose caption or text contains `match`.
  void Expect(const std::string& match, int answer = platform::kIdOk);
  int Show(const platform::MessageBoxRequest& request) override;

  std::vector<platform::MessageBoxRequest> Shown() const;
  // Expectations that no box used.
  std::vector<std::string> Unused() const;

private:
  struct Expectation {
    std::string match;
    int answer;
  };
  mutable std::mutex mutex_;
  std::vector<Expectation> expected_;
  std::vector<platform::MessageBoxRequest> shown_;
  platform::MessageBoxHook* previous_;
};

}  // namespace testsupport
