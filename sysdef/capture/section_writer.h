#pragma once
// Appends the fields of a capture section to its content buffer: words are
// big-endian unless a field says otherwise, as every host reads them.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sysdef {

class SectionWriter {
public:
  explicit SectionWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Byte(int value) { out_.push_back(static_cast<uint8_t>(value & 0xFF)); }
  void Word(int value) {
    Byte(value >> 8);
    Byte(value);
  }
  void WordLe(int value) {
    Byte(value);
    Byte(value >> 8);
  }
  void LongLe(uint32_t value) {
    WordLe(static_cast<int>(value & 0xFFFF));
    WordLe(static_cast<int>(value >> 16));
  }
  void Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  // The text and a terminating zero byte.
  void Text(std::string_view text) {
    out_.insert(out_.end(), text.begin(), text.end());
    Byte(0);
  }
  void Zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }
  void PadToEven() {
    if (out_.size() % 2) Byte(0);
  }
  // Overwrites a word written earlier (a length known only at the end).
  void WordAt(std::size_t at, int value) {
    out_[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
    out_[at + 1] = static_cast<uint8_t>(value & 0xFF);
  }
  std::size_t Size() const { return out_.size(); }

private:
  std::vector<uint8_t>& out_;
};

}  // namespace sysdef
