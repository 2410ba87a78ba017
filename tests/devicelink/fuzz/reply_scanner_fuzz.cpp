// Fuzz target: the reply scanner and the number parsers on arbitrary device
// text. The first line of the input is the format, the rest the reply. Text
// fields must stay bounded and nothing may read past the reply.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "devicelink/link/reply_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace devicelink;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string format = newline == std::string::npos ? "kDs" : input.substr(0, newline).substr(0, 40);
  const std::string line = newline == std::string::npos ? input : input.substr(newline + 1);

  // One argument of the right kind for every letter, so every path is reached.
  std::vector<int32_t> ints(64);
  std::vector<uint8_t> bytes(64);
  std::vector<uint16_t> words(64);
  std::vector<std::string> texts(64);
  std::vector<ScanArg> args;
  for (std::size_t i = 0, n = 0; i < format.size() && n < 60; ++i, ++n) {
    switch (format[i]) {
      case 'D': args.emplace_back(&ints[n]); break;
      case 'w': args.emplace_back(&words[n]); break;
      case 's': args.emplace_back(&texts[n]); break;
      case 'n':
      case 'k': args.emplace_back(static_cast<int>(n % 7)); break;
      default:
        args.emplace_back(&bytes[n]);
        args.emplace_back(&bytes[n + 1]);
        args.emplace_back(&bytes[n + 2]);
        n += 2;
        break;
    }
  }
  const ReplyKeywordTable keywords = {"date", "time", "ok", "reg"};
  const int rc = ScanReply(line, format, &keywords, args);
  if (rc != 0 && rc != -1) std::abort();
  for (const std::string& t : texts) {
    if (t.size() > 1023) std::abort();
  }

  const std::string text = line.substr(0, line.find('\0'));
  const char* cursor = text.c_str();
  for (int i = 0; i < 8; ++i) ParseIntRadix(cursor, 2 + i * 4);
  if (cursor < text.c_str() || cursor > text.c_str() + text.size()) std::abort();
  ParseHexNext(text.c_str(), 1 + static_cast<int>(size % 8));
  for (int i = 0; i < 8; ++i) ParseHexNext(nullptr, 4);
  std::vector<uint8_t> out(16);
  HexToBytes(out.data(), text.c_str(), 16);
  int value = 0;
  ParseIntInRange(value, 0, 100, text.c_str(), DeviceType::HostV3);
  int decimal = 0;
  const char* d = text.c_str();
  ParseDecimal(d, decimal);
  return 0;
}
