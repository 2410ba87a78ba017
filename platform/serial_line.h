#pragma once
// Line settings with the fallback a pseudo-terminal needs: it has no
// parity generator, and the C library refuses a parity setting there
// (EINVAL). Like the modem lines, the refused part is reported as
// kSerialUnsupported and the port carries on without it.
#include "platform/serial_port.h"

namespace platform {

// True when the open descriptor is the slave side of a pseudo-terminal.
bool IsPseudoTerminal(int fd);

// Configure(), falling back to no parity on a pseudo-terminal. Returns
// kSerialOk, kSerialUnsupported (applied without parity) or the error.
int ConfigureLine(SerialPort& port, const LineSettings& settings);

}  // namespace platform
