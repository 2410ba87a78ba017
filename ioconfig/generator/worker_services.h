#pragma once
// What the generator asks of the job it runs in: the status line, progress
// steps, message boxes and the cancel handshake. The base class serves a
// generation without a job (the Manifest command on the user-interface
// thread, tests): boxes go through the program's message-box hook, there is
// no progress and no cancel. JobWorker serves one on a job's worker.
#include <string>

namespace ioconfig {

class JobRunner;

class GeneratorWorker {
public:
  virtual ~GeneratorWorker() = default;
  virtual void SetStatus(const std::string& /*text*/) {}
  virtual void Step() {}
  // The button pressed.
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style);
  virtual void SetCancellable(bool /*on*/) {}
  virtual bool CancelRequested() { return false; }
};

class JobWorker final : public GeneratorWorker {
public:
  explicit JobWorker(JobRunner& runner) : runner_(runner) {}
  void SetStatus(const std::string& text) override;
  void Step() override;
  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void SetCancellable(bool on) override;
  bool CancelRequested() override;

private:
  JobRunner& runner_;
};

}  // namespace ioconfig
