#pragma once
// A job run without a window: an owner that answers every box with the first
// button and drops every status, control change and end message, and a
// progress view that shows nothing. Tests override what they record.
#include <cstdint>
#include <functional>
#include <string>

#include "ioconfig/jobs/job_owner.h"
#include "ioconfig/jobs/job_runner.h"

namespace testsupport {

class WindowlessJobOwner : public ioconfig::JobOwner {
public:
  int JobMessageBox(const std::string&, const std::string&, unsigned) override { return 1; }
  void SetStatusText(const std::string&) override {}
  void SetMainStatusText(const std::string&) override {}
  void EnableControl(int, bool) override {}
  void SetControlText(int, const std::string&) override {}
  void SetWindowCaption(const std::string&) override {}
  std::string ComboText(int) override { return {}; }
  int CurrentTab() override { return 0; }
  int StartTimer(int, int) override { return 0; }
  void SendEndMessage(unsigned, std::uintptr_t) override {}
  void PostEndMessage(unsigned, std::uintptr_t) override {}
};

class IdleJobView final : public ioconfig::JobProgressView {
public:
  int RunModal(const std::string&, const std::string&, int, const std::function<void()>&) override { return 0; }
  void Close(int) override {}
  void SetStatus(const std::string&) override {}
  int Step() override { return 0; }
  void EnableCancel(bool) override {}
  void ServeUntil(const std::function<bool()>&) override {}
  void PostToUi(std::function<void()>) override {}
};

}  // namespace testsupport
