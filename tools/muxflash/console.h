#pragma once
// Console output and the optional trace file of a muxflash run, and the
// single-key answers to its questions.
#include <cstdarg>
#include <cstdio>
#include <functional>

namespace muxflash {

class Console {
public:
  explicit Console(std::FILE* out = stdout) : out_(out) {}

  // Printed, and written to the trace framed by "\r\n" when one is open.
  void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Printed only (progress lines).
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Written to the trace only.
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool Tracing() const { return trace_ != nullptr; }

  void SetTrace(std::FILE* trace) { trace_ = trace; }
  std::FILE* TraceFile() const { return trace_; }

  // Reads one key (the rest of the typed input is discarded) and ends the
  // question's line. -1 when there is no key.
  int AskKey();
  // Lets tests answer questions.
  void SetKeySource(std::function<int()> source) { keys_ = std::move(source); }
  // Drops keys typed before a question was asked.
  void DiscardKeys();

private:
  std::FILE* out_;
  std::FILE* trace_ = nullptr;
  std::function<int()> keys_;
};

}  // namespace muxflash
