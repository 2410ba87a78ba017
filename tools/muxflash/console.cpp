/*
 * Writes the run's text to the output stream and, when one is set, to the trace file, and takes
 * one-key answers from a test source or the platform keyboard. Message, Print and Trace differ
 * only in which of the two streams they reach.
 */
#include "tools/muxflash/console.h"

#include "platform/console_input.h"

namespace muxflash {

void Console::Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // A va_list is used up by one vfprintf, so the trace write needs its own copy taken before the
  // first use.
  va_copy(copy, args);
  std::vfprintf(out_, format, args);
  std::fflush(out_);
  if (trace_ != nullptr) {
    std::fputs("\r\n", trace_);
    std::vfprintf(trace_, format, copy);
    std::fputs("\r\n", trace_);
  }
  va_end(copy);
  va_end(args);
}

void Console::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(out_, format, args);
  std::fflush(out_);
  va_end(args);
}

void Console::Trace(const char* format, ...) {
  if (trace_ == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(trace_, format, args);
  va_end(args);
}

int Console::AskKey() {
  int key;
  if (keys_) {
    key = keys_();
  } else {
    key = platform::ReadKey(-1);
    // Drains any further typed keys so they cannot answer a later question.
    while (platform::ReadKey(0) >= 0) {
    }
  }
  Print("\r\n");
  return key;
}

void Console::DiscardKeys() {
  if (keys_) return;
  while (platform::ReadKey(0) >= 0) {
  }
}

}  // namespace muxflash
