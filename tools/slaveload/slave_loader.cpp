/*
 * Runs the serial conversation with the target's page loader. OpenLoaderPort prepares the port,
 * then SlaveLoader::Run repeats two steps. WaitForTarget shows the target's lines and nudges it
 * with spaces and the reset text until it prints "ok". Program then writes every page and checks
 * each page's CRC as the target reports it. All traffic goes through Send and ReadByte, which
 * report only the first port error; Expect turns a mismatched reply into a restart if Enter was
 * pressed while waiting, and into failure otherwise.
 */
#include "tools/slaveload/slave_loader.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "platform/clock.h"
#include "platform/console_input.h"
#include "platform/crc16.h"
#include "platform/port_table.h"
#include "tools/slaveload/slave_image.h"

namespace slaveload {
namespace {

constexpr uint32_t kReadMs = 100;           // one read attempt
constexpr int kWaitingAttempts = 1;         // extra attempts while waiting for the target
// With this value a reply byte may take up to 101 read attempts of kReadMs each before Expect
// gives up on it.
constexpr int kReplyAttempts = 100;         // extra attempts when a reply is expected
// A line is shown when it reaches this length even without a newline, so a target sending no
// newlines still appears.
constexpr std::size_t kMaxLine = 1999;
constexpr const char* kResetText = "\r\nreset\r\n";

void PortFailure(std::FILE* err, const char* step, int error) {
  std::fprintf(err, "%s: %s\nError occurred accessing serial port.\n", step, std::strerror(error));
}

}  // namespace

bool OpenLoaderPort(platform::SerialPort& port, const std::string& name, std::FILE* err) {
  std::string plain = name;
  if (plain.compare(0, 4, "\\\\.\\") == 0) plain = plain.substr(4);
  const std::string path = platform::ResolvePortName(plain);
  if (path.empty()) {
    PortFailure(err, "CreateFile", ENOENT);
    return false;
  }
  if (port.Open(path) != platform::kSerialOk) {
    PortFailure(err, "CreateFile", port.LastError());
    return false;
  }
  platform::LineSettings settings;
  settings.baud = 9600;
  settings.dataBits = 8;
  settings.parity = 'N';
  settings.stopBits = 2;
  settings.hardwareFlow = false;
  if (port.Configure(settings) != platform::kSerialOk) {
    PortFailure(err, "SetCommState", port.LastError());
    return false;
  }
  port.SetRts(true);  // a pseudo-terminal has no RTS line; that is no failure
  port.FlushInput();
  port.FlushOutput();
  return true;
}

void SlaveLoader::PortError(const char* step) {
  // failed_ is sticky, so only the first port error is printed, even though later calls still set
  // it.
  if (!failed_) PortFailure(err_, step, port_.LastError());
  failed_ = true;
}

int SlaveLoader::ReadByte(int extraAttempts) {
  // Makes extraAttempts + 1 timed reads. Only a timeout leads to another attempt; any other result
  // counts as a port error.
  for (int attempt = 0; attempt <= extraAttempts; ++attempt) {
    uint8_t byte = 0;
    const int n = port_.Read(&byte, 1, kReadMs);
    if (n == 1) return byte;
    if (n != platform::kSerialTimeout) {
      PortError("ReadFile");
      return -2;
    }
  }
  return -1;
}

bool SlaveLoader::Send(const std::string& text) {
  if (port_.Write(text) != static_cast<int>(text.size())) {
    PortError("WriteFile");
    return false;
  }
  return true;
}

void SlaveLoader::ShowLine(const std::string& line) {
  // A loader complaint is shown as "Retrying...". A line that begins with the echoed "reset" is
  // printed without those five characters.
  if (line == "invalid\r\n" || line == "??\r\n" || line == "error\r\n") {
    std::fprintf(out_, "Retrying...\r\n");
  } else if (line.compare(0, 5, "reset") == 0) {
    std::fprintf(out_, "%s", line.substr(5).c_str());
  } else {
    std::fwrite(line.data(), 1, line.size(), out_);
  }
}

bool SlaveLoader::WaitForTarget() {
  platform::Clock& clock = platform::GetClock();
  // Each tick without input does one thing, in this order: use up an idle tick, send one of three
  // initial spaces, send the next reset character, or, once the reset text is finished, start it
  // again after 20 idle ticks. Each line received from the target adds an idle tick, which puts
  // off nudging it.
  int idle = 8, blanks = 3;
  int sending = -1;  // position in the reset text, -1: none
  const std::size_t resetLength = std::strlen(kResetText);
  std::string line;
  uint32_t last = clock.TickCount();
  for (;;) {
    bool complete = false;
    const int byte = ReadByte(kWaitingAttempts);
    if (byte == -2) return false;
    if (byte >= 0) {
      line += static_cast<char>(byte);
      // A line is complete only at '\n' or kMaxLine. Only a complete line equal to "ok\r\n" ends
      // the wait.
      if (byte == '\n' || line.size() >= kMaxLine) {
        complete = true;
        ShowLine(line);
        last = clock.TickCount();
        ++idle;
      }
    } else if (clock.TickCount() != last) {
      if (idle > 0) {
        --idle;
      } else if (blanks > 0) {
        --blanks;
        if (!Send(" ")) return false;
      } else if (sending >= 0) {
        if (!Send(std::string(1, kResetText[sending]))) return false;
        if (static_cast<std::size_t>(++sending) == resetLength) sending = -1;
      } else {
        sending = 0;
        idle = 20;
      }
      // Sleeps until the tick count changes, so at most one nudge is sent per tick.
      const uint32_t now = clock.TickCount();
      while (clock.TickCount() == now) clock.Sleep(1);
      last = clock.TickCount();
    }
    // Keys are polled on every pass. Enter arms retry mode for the rest of the run, Esc or q
    // aborts, space sends a space, and r starts the reset text again.
    const int key = platform::ReadKey(0);
    if (key == '\r' || key == '\n') {
      retryMode_ = true;
    } else if (key == 27 || key == 'q' || key == 'Q') {
      std::fprintf(out_, "\r\nAborted by user!\r\n");
      return false;
    } else if (key == ' ') {
      if (!Send(" ")) return false;
    } else if (key == 'r' || key == 'R') {
      sending = 0;
    }
    if (complete) {
      if (line == "ok\r\n") return true;
      line.clear();
    }
  }
}

SlaveLoader::Step SlaveLoader::Expect(const std::string& text) {
  for (char c : text) {
    const int byte = ReadByte(kReplyAttempts);
    if (byte == -2) return Step::kFail;
    // Compares one byte at a time. At the first mismatch the remaining expected bytes are not
    // read.
    if (byte == static_cast<unsigned char>(c)) continue;
    if (!unexpected_) {
      std::fprintf(err_, "Unexpected response\n");
      unexpected_ = true;
    }
    return retryMode_ ? Step::kRestart : Step::kFail;
  }
  return Step::kOk;
}

SlaveLoader::Step SlaveLoader::Program(const std::vector<uint8_t>& image) {
  std::fprintf(out_, "Programming.\n");
  char text[32];
  for (int p = 0; p < kPageCount; ++p) {
    // For page 10 this sends "f0A", and the loader must echo "f0A\r\n". The data line of 128
    // uppercase hex digits must then come back followed by "\r\nok\r\n".
    std::snprintf(text, sizeof text, "f%02X", p);
    if (!Send(text)) return Step::kFail;
    if (Step s = Expect(std::string(text) + "\r\n"); s != Step::kOk) return s;
    std::string hex;
    for (std::size_t i = 0; i < kPageSize; ++i) {
      std::snprintf(text, sizeof text, "%02X", image[static_cast<std::size_t>(p) * kPageSize + i]);
      hex += text;
    }
    if (!Send(hex)) return Step::kFail;
    if (Step s = Expect(hex + "\r\nok\r\n"); s != Step::kOk) return s;
    std::fprintf(out_, "Page %3d of %d\r", p + 1, kPageCount);
  }
  std::fprintf(out_, "\nVerifying.\n");
  for (int p = 0; p < kPageCount; ++p) {
    std::snprintf(text, sizeof text, "c%02X", p);
    if (!Send(text)) return Step::kFail;
    if (Step s = Expect(text); s != Step::kOk) return s;
    // kPageCount pages of kPageSize bytes span the whole image, so the last page's CRC also covers
    // the two stored image CRC bytes.
    const uint16_t crc = platform::Crc16Modbus(image.data() + static_cast<std::size_t>(p) * kPageSize, kPageSize);
    std::snprintf(text, sizeof text, "\r\n%04X\r\nok\r\n", crc);
    if (Step s = Expect(text); s != Step::kOk) return s;
    std::fprintf(out_, "Page %3d of %d\r", p + 1, kPageCount);
  }
  return Step::kOk;
}

int SlaveLoader::Run(const std::vector<uint8_t>& image) {
  std::fprintf(out_, "Waiting for target. (Connect to RS232.  Should auto-start within a few seconds.)\n");
  // kRestart goes back to waiting for the target, and the whole image is written again from page
  // 0.
  for (;;) {
    if (!WaitForTarget()) return 1;
    // Each attempt starts clean, so a retry is judged on its own replies.
    unexpected_ = false;
    const Step step = Program(image);
    if (step == Step::kOk) {
      std::fprintf(out_, "\nDone\n");
      return 0;
    }
    if (step == Step::kFail) return 1;
  }
}

}  // namespace slaveload
