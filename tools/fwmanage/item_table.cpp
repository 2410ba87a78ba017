/*
 * Reads the items chained backwards from the end of a file. Each descriptor sits right after its
 * data, so the next one lies at p - length - kDescriptorSize. Read decodes each descriptor, flags
 * bad lengths and bad script actions as corrupted, lists items as asked, and stops at an unknown
 * descriptor kind, a length reaching past the file start, the file start itself, or kMaxItems.
 * Read keeps the file open, and Load later reads an item's data from its recorded dataOffset.
 * ActionText formats the script actions shown in the listing.
 */
#include "tools/fwmanage/item_table.h"

#include <cerrno>
#include <cinttypes>
#include <ctime>
#include <new>

#include "platform/clock.h"

namespace fwmanage {
namespace {

// Fixed English names: the listing must not change with the locale.
std::string DateText(uint32_t seconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm t = platform::LocalTime(static_cast<std::time_t>(seconds));
  char text[64];
  // The modulo keeps the weekday and month inside the name tables.
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return text;
}

const char* KindWord(const Descriptor& d) { return d.IsImage() ? "Image" : d.IsScript() ? "Script" : "Unknown"; }

// Checks the actions of a script at `index` and turns its relative run
// codes into absolute item indexes.
void ValidateScript(Descriptor& d, int index, std::FILE* messages) {
  for (int pos = 0; pos < kActionCount; ++pos) {
    const uint8_t action = d.actions[static_cast<std::size_t>(pos)];
    const int code = action & 0x7F;
    if (code == 0) continue;
    if (code >= 64) {
      // Codes above 111 (flag toggles, jumps and skip clearing) and known function numbers pass.
      // Any other function number corrupts the script.
      if (code > 111 || code - 64 < kBuiltinFunctionCount) continue;
      std::fprintf(messages, "Script %d.%X Illegal Function %d\n", index + 1, pos, code - 64);
      d.flags |= kFlagCorrupted;
    } else if (code < kMaxItems - index) {
      d.actions[static_cast<std::size_t>(pos)] = static_cast<uint8_t>((action & 0x80) | (code + index));
    } else {
      std::fprintf(messages, "Script %d.%X Rewrite Failed\n", index + 1, pos);
      d.flags |= kFlagCorrupted;
    }
  }
}

// Negative offsets are refused before fseeko, which lets Read tell when the chain has reached the
// start of the file.
bool SeekTo(std::FILE* f, int64_t offset) { return offset >= 0 && fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0; }

}  // namespace

const char* BuiltinFunctionName(int number) { return number == 0 ? "Erase EEPROM" : "Unknown"; }

std::string ActionText(uint8_t action, int position) {
  const int code = action & 0x7F;
  const bool errorState = (action & 0x80) != 0;
  char text[96];
  if (code == 0) {
    std::snprintf(text, sizeof text, "Return %s\n", errorState ? "Failure" : "Success");
  } else if (code < 64) {
    std::snprintf(text, sizeof text, "Run Entry %d\n", code + 1);
  } else if (code < 112) {
    std::snprintf(text, sizeof text, "Call Function %d [%s]\n", code - 64, BuiltinFunctionName(code - 64));
  } else if (code == 112) {
    std::snprintf(text, sizeof text, "%s Error Flag\n", errorState ? "Clear" : "Set");
  } else if (code < 127) {
    // Uses the same jump target formula as RunScript, so the listing shows where the interpreter
    // will go.
    std::snprintf(text, sizeof text, "Jump to Action %X\n", (position + 1 + code - 112) % kActionCount);
  } else {
    std::snprintf(text, sizeof text, "Clear Skip Counter\n");
  }
  return text;
}

ItemTable::~ItemTable() {
  if (file_) std::fclose(file_);
}

void ItemTable::List(std::FILE* out, int index, const Item& item, int listCount) {
  const Descriptor& d = item.descriptor;
  if (d.IsImage()) {
    std::fprintf(out, "Image %d\n", index + 1);
    std::fprintf(out, "\tName:     %s\n", d.name.c_str());
    // The first signature is always printed; the others only when they are not kNoSignature.
    std::fprintf(out, "\tSigs:     0x%04X", d.signatures[0]);
    for (std::size_t i = 1; i < d.signatures.size(); ++i)
      if (d.signatures[i] != kNoSignature) std::fprintf(out, ", 0x%04X", d.signatures[i]);
    std::fprintf(out, "\n");
    std::fprintf(out, "\tVersion:  %04x\n", d.version);
    std::fprintf(out, "\tCreated:  %s\n", DateText(d.created).c_str());
    std::fprintf(out, "\tFlags:    0x%04X\n", d.flags);
    std::fprintf(out, "\tOffset:   0x%06" PRIX64 "\n", item.dataOffset);
    std::fprintf(out, "\tLength:   0x%08X\n", d.length);
  } else {
    std::fprintf(out, "Script %d\n", index + 1);
    std::fprintf(out, "\tName:     %s\n", d.name.c_str());
    std::fprintf(out, "\tVersion:  %04x\n", d.version);
    std::fprintf(out, "\tCreated:  %s\n", DateText(d.created).c_str());
    std::fprintf(out, "\tFlags:    0x%04X\n", d.flags);
    if (listCount != 0) {
      // Starting as true hides leading zero actions. After that, only the first zero that follows
      // a nonzero action is printed, so runs of zeros collapse.
      bool previousZero = true;
      for (int pos = 0; pos < kActionCount; ++pos) {
        const uint8_t action = d.actions[static_cast<std::size_t>(pos)];
        const bool zero = action == 0;
        if (!(zero && previousZero))
          std::fprintf(out, "\t%s Action %X: %s", (action & 0x80) ? "!!" : "  ", pos, ActionText(action, pos).c_str());
        previousZero = zero;
      }
    }
  }
  std::fprintf(out, "\n");
}

int ItemTable::Read(const std::string& path, int listCount, int selected, std::FILE* messages) {
  items_.clear();
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    std::fprintf(messages, "Unable to open firmware image\n");
    return -1;
  }
  if (fseeko(file_, 0, SEEK_END) != 0) {
    std::fprintf(messages, "Unable to find file end\n");
    return -1;
  }
  // The last descriptor ends the file. A file shorter than one descriptor gives a negative offset,
  // and SeekTo refuses it.
  int64_t p = static_cast<int64_t>(ftello(file_)) - static_cast<int64_t>(kDescriptorSize);
  if (!SeekTo(file_, p)) {
    std::fprintf(messages, "Unable to find file end\n");
    return -1;
  }
  for (int index = 0; index < kMaxItems; ++index) {
    uint8_t raw[kDescriptorSize];
    if (std::fread(raw, 1, sizeof raw, file_) != sizeof raw) {
      std::fprintf(messages, "Firmware Read Failure\n");
      return -1;
    }
    Item item;
    item.descriptor = DecodeDescriptor(raw);
    Descriptor& d = item.descriptor;
    // Clearing the loaded flag read from the file makes Load actually read the data.
    d.flags &= static_cast<uint16_t>(~kFlagLoaded);
    // A length that reaches before the start of the file can only come
    // from a damaged chain; it must not steer the reads that follow.
    const int64_t length = d.length;
    item.dataOffset = p >= length ? static_cast<uint64_t>(p - length) : 0;
    if (d.IsImage()) {
      if (d.length == 0) {
        std::fprintf(messages, "Image %d Illegal Length\n", index + 1);
        d.flags |= kFlagCorrupted;
        // The chain still steps by the zero length captured above, so the next descriptor is read
        // directly before this one.
        d.length = 0xFFFFFFFFu;
      }
    } else if (d.IsScript()) {
      ValidateScript(d, index, messages);
    } else {
      // An unknown descriptor kind ends the chain; the items found so far are the count.
      return index;
    }
    if (length > p) {
      std::fprintf(messages, "%s %d Illegal Length\n", KindWord(d), index + 1);
      d.flags |= kFlagCorrupted;
    }
    const bool hidden = (d.flags & kFlagHidden) != 0;
    if (listCount >= 2 || (listCount == 1 && !hidden) || (listCount == 0 && index == selected))
      List(messages, index, item, listCount);
    items_.push_back(std::move(item));
    // A corrupted length that reaches past the file start gives no place for the next descriptor,
    // so the chain ends with this item.
    if ((d.flags & kFlagCorrupted) && length > p) return index + 1;  // nothing before it can be found
    p = p - length - static_cast<int64_t>(kDescriptorSize);
    if (!SeekTo(file_, p)) {
      // The chain reached the start of the file: no further item.
      if (p < 0) return index + 1;
      std::fprintf(messages, "Seek Failed\n");
      return -1;
    }
  }
  return kMaxItems;
}

int ItemTable::Load(int index, std::FILE* messages) {
  Item& item = At(index);
  Descriptor& d = item.descriptor;
  if (d.flags & kFlagLoaded) return 0;
  // A zero-length item, such as a script without data, is marked loaded without any read.
  if (d.length == 0) {
    d.flags |= kFlagLoaded;
    return 0;
  }
  if (!file_ || !SeekTo(file_, static_cast<int64_t>(item.dataOffset))) {
    std::fprintf(messages, "Seek Failed\n");
    return -1;
  }
  try {
    // A huge length from a damaged descriptor can fail the allocation; that failure is reported
    // instead of thrown.
    item.data.assign(d.length, 0);
  } catch (const std::bad_alloc&) {
    std::fprintf(messages, "Malloc Failed\n");
    return -1;
  }
  if (std::fread(item.data.data(), 1, d.length, file_) != d.length) {
    std::fprintf(messages, "Firmware Read Failure\n");
    // The flag stays unset after a short read, so a later Load tries again.
    item.data.clear();
    return -1;
  }
  d.flags |= kFlagLoaded;
  return 0;
}

}  // namespace fwmanage
