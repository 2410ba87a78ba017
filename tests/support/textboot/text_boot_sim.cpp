/*
 * Plays a text boot loader on the pseudo-terminal. Loop hands each character the program sends to
 * Handle under mutex_. mode_ decides whether a character is application echo, page data, EEPROM
 * data or part of a three-character loader command. HandleCommand parses those commands, answers
 * with an echo, a CRC, a restart banner or an error, and sets mode_ for any data that follows.
 * Replies put LF before and CR after each line. The getters copy flash, EEPROM and counters under
 * the same lock.
 */
#include "tests/support/textboot/text_boot_sim.h"

#include <chrono>
#include <cstdio>

#include "tools/fwmanage/page_codec.h"

namespace testsupport {

TextBootSim::TextBootSim(PtyPair& pty, const Config& config)
    : pty_(pty), config_(config), flash_(config.flashSize, 0xFF), eeprom_(1024, 0x00),
      pageWrites_(config.flashSize / config.pageSize, 0) {
  switch (config.start) {
    case Start::Announced:
      mode_ = Mode::Boot;
      // The announced start sends the banner from the constructor, before the thread reads
      // anything.
      Send(BannerBurst(false));
      break;
    case Start::Idle: mode_ = Mode::Boot; break;
    case Start::Application: mode_ = Mode::Application; break;
    case Start::Silent: mode_ = Mode::Silent; break;
  }
  thread_ = std::thread([this] { Loop(); });
}

TextBootSim::~TextBootSim() { Stop(); }

void TextBootSim::Stop() {
  stop_ = true;
  busy_.Ended();
  if (thread_.joinable()) thread_.join();
}

std::string TextBootSim::BannerBurst(bool afterRestart) {
  char sig[64];
  // A non-negative revision is appended in octal after the signature and fuses.
  if (config_.revision >= 0) {
    std::snprintf(sig, sizeof sig, "\nSig: 1E%04X-%02X%02X%02X%02Xr%o\r", config_.signature, config_.fuses[0],
                  config_.fuses[1], config_.fuses[2], config_.fuses[3], static_cast<unsigned>(config_.revision));
  } else {
    std::snprintf(sig, sizeof sig, "\nSig: 1E%04X-%02X%02X%02X%02X\r", config_.signature, config_.fuses[0],
                  config_.fuses[1], config_.fuses[2], config_.fuses[3]);
  }
  // Only a restart can report bad crc; the first banner always says rs232.
  const bool badCrc = afterRestart && config_.badCrcOnRestart;
  return "\nOSR RTU2W boot v" + config_.version + "\r" + sig + (badCrc ? "\nbad crc\r" : "\nrs232\r") + "\nok\r";
}

void TextBootSim::Send(const std::string& text) { pty_.WriteAll(text); }

void TextBootSim::Loop() {
  while (!stop_) {
    const std::string in = busy_.ReadSome(20);
    std::lock_guard<std::mutex> lock(mutex_);
    for (char c : in) Handle(c);
  }
  busy_.Ended();
}

// Four characters per three bytes, plus r+1 for a remainder of r bytes. For example, 64 bytes give
// 21*4 + 2 = 86 characters.
std::size_t TextBootSim::EncodedLength(std::size_t size) { return size / 3 * 4 + (size % 3 ? size % 3 + 1 : 0); }

bool TextBootSim::DecodePage(const std::string& text, std::size_t size, std::vector<uint8_t>& out) {
  if (text.size() != EncodedLength(size)) return false;
  std::vector<unsigned> sextets;
  for (char c : text) {
    const unsigned v = static_cast<unsigned char>(c);
    // Each character carries six bits as its code minus 0x20, so only 0x20 to 0x5F are accepted.
    if (v < 0x20 || v > 0x5F) return false;
    sextets.push_back(v - 0x20);
  }
  // Zero padding to a full group of four lets the last group decode like the others; the size
  // check in the loop drops the extra bytes.
  sextets.resize((sextets.size() + 3) / 4 * 4, 0);
  out.clear();
  for (std::size_t i = 0; i < sextets.size() && out.size() < size; i += 4) {
    // Four sextets make 24 bits, which are taken out as three bytes, highest first.
    const unsigned bits = sextets[i] << 18 | sextets[i + 1] << 12 | sextets[i + 2] << 6 | sextets[i + 3];
    for (int k = 2; k >= 0 && out.size() < size; --k) out.push_back(static_cast<uint8_t>(bits >> (8 * k)));
  }
  return true;
}

void TextBootSim::Handle(char c) {
  switch (mode_) {
    case Mode::Silent: return;
    case Mode::Application:
      Send(std::string(1, c));
      // Unlike the page loader, this line is judged at CR, and only its first 64 characters are
      // kept.
      if (c == '\r') {
        if (appLine_ == "reset") {
          mode_ = Mode::Boot;
          ++restarts_;
          Send(BannerBurst(true));
        }
        appLine_.clear();
      } else if (appLine_.size() < 64) {
        appLine_ += c;
      }
      return;
    case Mode::PageData: {
      data_ += c;
      // Page data is not echoed; the loader answers only once the whole encoded page has arrived.
      if (data_.size() < EncodedLength(config_.pageSize)) return;
      // The mode returns to Boot before any check, so an error leaves the loader ready for the
      // next command.
      mode_ = Mode::Boot;
      std::vector<uint8_t> page;
      if (!DecodePage(data_, config_.pageSize, page) || target_ == config_.errorOnPage) {
        Send("error\r");
        return;
      }
      // Changes the middle byte, so the CRC the loader reports differs from the page sent.
      if (target_ == config_.corruptPage) page[page.size() / 2] ^= 0x5A;
      std::copy(page.begin(), page.end(), flash_.begin() + static_cast<long>(target_ * config_.pageSize));
      ++pageWrites_[static_cast<std::size_t>(target_)];
      Send("ok\r");
      return;
    }
    case Mode::EepromData: {
      data_ += c;
      if (data_.size() < 64) return;
      mode_ = Mode::Boot;
      // A block number of 256 makes every EEPROM write fail.
      if (config_.eepromErrorBlock == target_ || config_.eepromErrorBlock == 256) {
        Send("error\r");
        return;
      }
      // 64 hexadecimal characters: 32 bytes of the block.
      for (std::size_t i = 0; i < 32; ++i) {
        const std::string pair = data_.substr(2 * i, 2);
        // Addresses wrap at the 1024-byte EEPROM: block 32 would start at 1024 and lands at 0.
        eeprom_[(static_cast<std::size_t>(target_) * 32 + i) % eeprom_.size()] =
            static_cast<uint8_t>(std::strtoul(pair.c_str(), nullptr, 16));
      }
      eepromBlocks_.push_back(target_);
      Send("ok\r");
      return;
    }
    case Mode::Boot: break;
  }
  if (c == '\n') return;
  if (c == '\r') {
    // CR ends a short command. An empty one answers ok; a partial one is echoed back with error.
    Send(command_.empty() ? "\nok\r" : "\n" + command_ + "\r\nerror\r");
    command_.clear();
    return;
  }
  // A '#' at the start of a command is a sync; it is answered at once and counted.
  if (c == '#' && command_.empty()) {
    ++syncs_;
    Send("\n#\r\nok\r");
    return;
  }
  command_ += c;
  // Commands are always three characters long, and no CR is awaited.
  if (command_.size() == 3) HandleCommand();
}

void TextBootSim::HandleCommand() {
  const std::string cmd = command_;
  command_.clear();
  char* end = nullptr;
  const long number = std::strtol(cmd.c_str() + 1, &end, 16);
  // numbered requires both characters after the letter to be hex.
  const bool numbered = end == cmd.c_str() + 3;
  const std::string echo = config_.badCommandEcho ? "\n" + cmd.substr(0, 1) + "??\r" : "\n" + cmd + "\r";
  // Echoes the command without ending the line and then goes silent, so the program is left
  // waiting.
  if (config_.stallOnCommand == cmd[0]) {
    Send("\n" + cmd);  // and the line is never finished
    mode_ = Mode::Silent;
    return;
  }
  const long pages = static_cast<long>(config_.flashSize / config_.pageSize);
  // Page writes that would reach the loader are refused. With 128-byte pages and bootStart 0x1C00,
  // pages up to 0x37 are accepted.
  if (cmd[0] == 'f' && numbered && number < pages &&
      static_cast<uint32_t>(number) * config_.pageSize < config_.bootStart) {
    target_ = static_cast<int>(number);
    data_.clear();
    mode_ = Mode::PageData;
    Send(echo + "\n");
  } else if (cmd[0] == 'c' && numbered && number < pages) {
    ++crcQueries_;
    const uint16_t crc = fwmanage::PageCrc(flash_.data() + number * config_.pageSize, config_.pageSize);
    char reply[16];
    std::snprintf(reply, sizeof reply, "\n%04X\r", crc);
    Send(echo + reply + "\nok\r");
  } else if (cmd[0] == 'W' && numbered) {
    target_ = static_cast<int>(number);
    data_.clear();
    mode_ = Mode::EepromData;
    Send(echo + "\n");
  } else if (cmd == "q01") {
    // q01 restarts the loader and sends the banner again, counted like a reset.
    ++restarts_;
    Send(echo + BannerBurst(true));
  } else {
    Send(echo + "\nerror\r");
  }
}

std::vector<uint8_t> TextBootSim::Flash() {
  std::lock_guard<std::mutex> lock(mutex_);
  return flash_;
}

void TextBootSim::SetFlash(uint32_t address, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Bytes past the end of flash are dropped.
  for (std::size_t i = 0; i < bytes.size() && address + i < flash_.size(); ++i) flash_[address + i] = bytes[i];
}

std::vector<uint8_t> TextBootSim::Eeprom() {
  std::lock_guard<std::mutex> lock(mutex_);
  return eeprom_;
}

std::vector<int> TextBootSim::PageWrites() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pageWrites_;
}

int TextBootSim::CrcQueries() {
  std::lock_guard<std::mutex> lock(mutex_);
  return crcQueries_;
}

int TextBootSim::Restarts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return restarts_;
}

std::vector<int> TextBootSim::EepromBlocks() {
  std::lock_guard<std::mutex> lock(mutex_);
  return eepromBlocks_;
}

int TextBootSim::Syncs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return syncs_;
}

}  // namespace testsupport
