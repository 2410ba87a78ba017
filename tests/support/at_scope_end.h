// Runs a step when the object goes: a test body keeps one after the locals a
// worker's callback captures, so the worker stops before they go, on an
// ASSERT's early return too (TearDown comes after the body's frame is gone).
#pragma once

#include <functional>
#include <utility>

namespace testsupport {

class [[nodiscard]] AtScopeEnd {
public:
  explicit AtScopeEnd(std::function<void()> step) : step_(std::move(step)) {}
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;
  ~AtScopeEnd() {
    if (step_) step_();
  }

private:
  std::function<void()> step_;
};

}  // namespace testsupport
