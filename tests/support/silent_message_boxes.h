#pragma once
// A message-box hook that answers every box with OK while it is installed,
// for benchmarks whose failure reports must not wait for a button.
#include "platform/message_box.h"

namespace testsupport {

class SilentMessageBoxes final : public platform::MessageBoxHook {
public:
  SilentMessageBoxes() { platform::SetMessageBoxHook(this); }
  ~SilentMessageBoxes() override { platform::SetMessageBoxHook(nullptr); }
  SilentMessageBoxes(const SilentMessageBoxes&) = delete;
  SilentMessageBoxes& operator=(const SilentMessageBoxes&) = delete;
  int Show(const platform::MessageBoxRequest&) override { return platform::kIdOk; }
};

}  // namespace testsupport
