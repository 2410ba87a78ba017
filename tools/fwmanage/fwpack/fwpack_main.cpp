// fwpack: appends one firmware image or script, with its descriptor, to a
// built fwmanage program (or any file). See the README beside fwmanage.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "tools/fwmanage/descriptor.h"
#include "tools/fwmanage/options.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: fwpack <target> image <binary> --name NAME --sig SIG [--sig SIG...] [options]\n"
               "       fwpack <target> script --name NAME --actions A,A,... [--data B,B,...] [options]\n"
               "options: --version N  --created SECONDS  --hidden  --danger 0..3  --foreign (images)\n");
  return 2;
}

// Reads each comma-separated item as hexadecimal, adding a "0x" prefix when missing, then checks
// it against 0..max. For example, "1f,2" gives 31 and 2. The loop runs while start <= size, so an
// empty text or a trailing comma still yields one more item to parse.
bool ParseList(const std::string& text, long max, std::vector<long>& out) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(start, comma - start);
    if (item.compare(0, 2, "0x") != 0 && item.compare(0, 2, "0X") != 0) item = "0x" + item;  // hexadecimal bytes
    long value = 0;
    if (!fwmanage::ParseWholeNumber(item, 0, max, value)) return false;
    out.push_back(value);
    start = comma + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string target = argv[1];
  const std::string kind = argv[2];
  fwmanage::Descriptor d;
  // The creation time defaults to now; --created replaces it.
  d.created = static_cast<uint32_t>(platform::GetClock().Now());
  // Unused signature slots keep kNoSignature, and listings skip those after the first.
  d.signatures.fill(fwmanage::kNoSignature);
  std::vector<uint8_t> data;
  // Options start after the kind, or after the binary path for images.
  int first = 3;
  if (kind == "image") {
    if (argc < 4) return Usage();
    d.magic = fwmanage::kImageMagic;
    std::string bytes;
    if (!platform::ReadWholeFile(argv[3], bytes)) {
      std::fprintf(stderr, "fwpack: cannot read %s\n", argv[3]);
      return 1;
    }
    data.assign(bytes.begin(), bytes.end());
    first = 4;
  } else if (kind == "script") {
    d.magic = fwmanage::kScriptMagic;
  } else {
    return Usage();
  }
  int signatures = 0;
  bool named = false;
  for (int i = first; i < argc; ++i) {
    const std::string option = argv[i];
    // An option that needs a value but has none falls through to the bad-option branch.
    const bool hasValue = i + 1 < argc;
    long value = 0;
    if (option == "--hidden") {
      d.flags |= fwmanage::kFlagHidden;
    } else if (option == "--foreign" && d.IsImage()) {
      d.flags |= fwmanage::kFlagForeignImage;
    } else if (option == "--name" && hasValue) {
      d.name = argv[++i];
      named = true;
      if (d.name.size() >= fwmanage::kNameSize) {
        std::fprintf(stderr, "fwpack: name longer than %zu characters\n", fwmanage::kNameSize - 1);
        return 1;
      }
    } else if (option == "--sig" && hasValue && d.IsImage() && signatures < 8 &&
               fwmanage::ParseWholeNumber(argv[i + 1], 0, 0xFFFE, value)) {
      d.signatures[static_cast<std::size_t>(signatures++)] = static_cast<uint16_t>(value);
      ++i;
    } else if (option == "--version" && hasValue && fwmanage::ParseWholeNumber(argv[i + 1], 0, 0xFFFF, value)) {
      d.version = static_cast<uint16_t>(value);
      ++i;
    } else if (option == "--created" && hasValue && fwmanage::ParseWholeNumber(argv[i + 1], 0, 0x7FFFFFFF, value)) {
      d.created = static_cast<uint32_t>(value);
      ++i;
    } else if (option == "--danger" && hasValue && fwmanage::ParseWholeNumber(argv[i + 1], 0, 3, value)) {
      // Replaces the danger bits instead of adding to them; for example, --danger 2 clears any
      // earlier level, then ORs in 2 << kDangerShift.
      d.flags = static_cast<uint16_t>((d.flags & ~fwmanage::kFlagDangerMask) | value << fwmanage::kDangerShift);
      ++i;
    } else if (option == "--actions" && hasValue && d.IsScript()) {
      std::vector<long> actions;
      if (!ParseList(argv[++i], 0xFF, actions) || actions.size() > 16) {
        std::fprintf(stderr, "fwpack: --actions takes up to 16 hexadecimal bytes\n");
        return 1;
      }
      for (std::size_t k = 0; k < actions.size(); ++k) d.actions[k] = static_cast<uint8_t>(actions[k]);
    } else if (option == "--data" && hasValue && d.IsScript()) {
      std::vector<long> bytes;
      if (!ParseList(argv[++i], 0xFF, bytes)) {
        std::fprintf(stderr, "fwpack: --data takes hexadecimal bytes\n");
        return 1;
      }
      // Repeated --data options accumulate. For a script, these bytes become the stack that
      // RunScript starts from.
      for (long b : bytes) data.push_back(static_cast<uint8_t>(b));
    } else {
      std::fprintf(stderr, "fwpack: bad option %s\n", option.c_str());
      return Usage();
    }
  }
  // A name is always required, and an image also needs at least one signature.
  if (!named || (d.IsImage() && signatures == 0)) return Usage();
  if (d.IsImage() && data.empty()) std::fprintf(stderr, "fwpack: warning: empty image (it will be listed as corrupted)\n");
  // Length counts only the data, which comes before the descriptor. ItemTable::Read relies on this
  // to find the data at the descriptor position minus length.
  d.length = static_cast<uint32_t>(data.size());
  const auto descriptor = fwmanage::EncodeDescriptor(d);
  std::string out(data.begin(), data.end());
  out.append(reinterpret_cast<const char*>(descriptor.data()), descriptor.size());
  if (!platform::AppendToFile(target, out, false)) {
    std::fprintf(stderr, "fwpack: cannot append to %s\n", target.c_str());
    return 1;
  }
  return 0;
}
