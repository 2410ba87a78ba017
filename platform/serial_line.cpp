/*
 * Applies line settings and, on a pseudo-terminal, retries without parity when parity was refused.
 * IsPseudoTerminal checks the descriptor's device major against the Linux range of pty slaves.
 * ConfigureLine asks it only after Configure has failed with EINVAL on a parity setting.
 */
#include "platform/serial_line.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {
namespace {
// Linux device majors of pseudo-terminal slaves (/dev/pts/N).
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;
}  // namespace

bool IsPseudoTerminal(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  unsigned major = ::major(info.st_rdev);
  return major >= kPtySlaveMajorFirst && major <= kPtySlaveMajorLast;
}

int ConfigureLine(SerialPort& port, const LineSettings& settings) {
  int rc = port.Configure(settings);
  if (rc == kSerialOk) return rc;
  const bool parity = settings.parity != 'N' && settings.parity != 'n';
  if (rc != kSerialError || !parity || port.LastError() != EINVAL || !IsPseudoTerminal(port.Fd())) return rc;
  LineSettings plain = settings;
  plain.parity = 'N';
  rc = port.Configure(plain);
  // A retry that succeeds reports kSerialUnsupported, so the caller learns that parity was
  // dropped. A retry that fails returns its own error.
  return rc == kSerialOk ? kSerialUnsupported : rc;
}

}  // namespace platform
