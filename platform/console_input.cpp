/*
 * Reads stdin one byte at a time after polling for readiness. Once a read returns zero or fails, a
 * file-wide flag records end of input, and from then on every call reports no input without
 * touching the descriptor.
 */
#include "platform/console_input.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {
bool g_endOfInput = false;

bool WaitReadable(int timeoutMs) {
  if (g_endOfInput) return false;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  // POLLHUP counts as readable so that the following read sees end of input and sets the flag.
  return rc > 0 && (p.revents & (POLLIN | POLLHUP));
}
}  // namespace

int ReadKey(int timeoutMs) {
  if (!WaitReadable(timeoutMs)) return -1;
  unsigned char c = 0;
  ssize_t n = ::read(STDIN_FILENO, &c, 1);
  if (n <= 0) {
    g_endOfInput = true;
    return -1;
  }
  return c;
}

bool KeyWaiting() { return WaitReadable(0); }

bool ReadLine(std::string& line, int timeoutMs) {
  line.clear();
  for (;;) {
    if (!WaitReadable(timeoutMs)) return false;
    unsigned char c = 0;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0) {
      g_endOfInput = true;
      return !line.empty();
    }
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line += static_cast<char>(c);
  }
}

}  // namespace platform
