// The parser's mapping, log and value steps: what IOPMAP, IOPLNK, PARMAP,
// PARVAL, IOPVAL and ADDR put into the model's statement tables.
#include <cctype>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/catalogue/config_language.h"
#include "sysdef/parser/config_parser.h"
#include "sysdef/parser/config_parser_state.h"
#include "sysdef/parser/config_text.h"
#include "sysdef/state/control_mode.h"

namespace sysdef {

namespace {

bool Has(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

// Only the text is lowered, so the prefix must be written in lower case: "Desired_x" matches
// "desired".
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// The number right after a word such as "alias" or "elgalcard"; -1 when no
// digit follows it.
int64_t NumberAfterWord(std::string_view text, std::size_t wordLength) {
  // The digit must follow the word directly: "alias3, 100" gives 3, while "alias 3" and "alias,
  // 100" give -1.
  if (text.size() <= wordLength || text[wordLength] < '0' || text[wordLength] > '9') return -1;
  return LeadingNumber(text.substr(wordLength));
}

// Card kind indexes as OpenCard stores them in cardKind, tested below against card 1.
constexpr int kKind753 = 3;
constexpr int kKind776 = 5;
constexpr int kKind848 = 19;

}  // namespace

// HSTCON may redirect the mapping to the template's card 1, parameter 0 may add a log entry from
// the line's Log( comment, and the result becomes either a link node for IOPLNK or a map entry
// with an optional playback slot.
int ConfigParser::MappingStep(int io, int type, std::string_view paramText, std::string_view line, bool link) {
  const int ownIo = io;
  auto cardByte = static_cast<uint8_t>(card_);
  if (hostConnection_) {
    // The host-connection input of a platform is I/O t of the nonDCP
    // template's card 1.
    const int platform = cards_[1].opened ? record_.cards[1].cardKind : -1;
    if (platform != kKind753 && platform != kKind848) return kErrHostConnection;
    // On a 753 platform card 2, I/O 3 gives 2*2-2+1 = 3, lowered to 2 and raised by 10 to 12; on
    // an 848 platform card 1, I/O 0 gives 0, raised to 10.
    int t = 2 * card_ - 2 + io % 2;
    if (platform == kKind753 && io > 1) t = (t != 0 ? t - 1 : t) + 10;
    if (platform == kKind848 && io < 2) t += 10;
    const UnitRecord& tpl = m_.templateRecord;
    const CardSlot& tplCard = tpl.cards[1];
    const std::size_t entry = static_cast<std::size_t>(tplCard.firstIo) + static_cast<std::size_t>(t);
    // The template must be loaded and t must fall inside its card 1's I/Os; card 0 with I/O 0 or 1
    // on a 753 gives a negative t and is refused.
    if (!m_.templateLoaded || t < 0 || t >= tplCard.ioCount || entry >= tpl.ioEntries.size())
      return kErrHostConnection;
    // Type and I/O number now come from the template, so the parameter is looked up there.
    type = tpl.ioEntries[entry].ioType;
    io = t;
    cardByte = 1 | kCardByteHostConnection;
  }
  int parameter = FindIoParameter(type, paramText);
  if (parameter < 0) return kErrMapParameter;

  // Only a mapping of parameter 0 marks the I/O as mapped for EndOfIo, and only there is the
  // comment's Log( read.
  if (parameter == 0) {
    firstMapped_ = true;
    if (const std::size_t at = comment_.find("Log("); at != std::string::npos) {
      uint32_t logWord = 0;
      bool makeLog = false;
      // A first item No or Off maps without a log, and firstMappedWithLog_ stays false.
      int rc = ReadLog(std::string_view(comment_).substr(at + 4), &logWord, &makeLog);
      if (rc < 0) return rc;
      if (makeLog) {
        if ((rc = AddLogEntry(card_, ownIo, logWord)) < 0) return rc;
        firstMappedWithLog_ = true;
      }
    }
  }

  uint16_t address = 0;
  // An address that does not parse is accepted only when the second argument names fn_log_data,
  // which maps to kLogDataAddress.
  if (ParseAddressArgument(paramText, &address) == 0) {
    const std::size_t comma = paramText.find(',');
    int position = 0;
    if (comma == std::string_view::npos || FindValueName(paramText.substr(comma + 1), nullptr, &position) == 0 ||
        position != kFnLogData)
      return kErrMapAddress;
    address = kLogDataAddress;
  }

  const IoTypeDef& ioType = IoType(type);
  // On a unit whose card 1 is kind 776, for I/O types of more than two parameters, a mapping to an
  // address that an earlier FUNMAP bound to kFnDoError is moved to parameter 2; the function map
  // spans the load, so that FUNMAP may stand in an earlier file.
  if (record_.cards[1].cardKind == kKind776 && ioType.parameters.size() > 2) {
    for (const FunctionMapEntry& f : m_.functionMap) {
      if (f.address == address && f.hostFunction == kFnDoError) {
        parameter = 2;
        break;
      }
    }
  }
  // Special addresses are noted for the parameter after that move.
  NoteSpecialAddress(type, parameter, address);

  MapEntry entry;
  entry.address = address;
  entry.cardByte = cardByte;
  entry.ioNumber = static_cast<uint8_t>(io);
  entry.parameter = static_cast<uint8_t>(parameter);
  // A link takes no playback slot and is not held to the map table's limit.
  if (link) {
    LinkNode node;
    node.entry = entry;
    m_.links.push_back(node);
    return 0;
  }
  // PB( may stand anywhere on the line; claims persist across the load's files, so a slot claimed
  // by another file is refused while this file may name it again.
  if (const std::size_t pb = line.find("PB("); pb != std::string_view::npos) {
    const int64_t slot = LeadingNumber(line.substr(pb + 3));
    if (slot < 1 || slot > kPlaybackSlotCount) return kErrPlaybackSlot;
    unsigned& claim = m_.playbackClaims[static_cast<std::size_t>(slot)];
    if (claim != 0 && claim != fileSerial_) return kErrPlaybackTaken;
    claim = fileSerial_;
    m_.playbackUsed = 1;
    entry.playbackSlot = static_cast<uint8_t>(slot);
  }
  if (m_.mapEntries.size() >= kMaxMapEntries) return kErrMapTableFull;
  m_.mapEntries.push_back(entry);
  return 0;
}

int ConfigParser::ReadLog(std::string_view items, uint32_t* logWord, bool* makeLog) const {
  std::array<uint32_t, 3> value{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    int32_t named = 0;
    int position = 0;
    // Each of the three comma-separated items is a value name or a number.
    if (const int used = FindValueName(items.substr(at), &named, &position); used > 0) {
      if (i == 0 && (position == kValueNameNo || position == kValueNameOff)) {
        *makeLog = false;
        return 0;
      }
      value[i] = static_cast<uint32_t>(named);
      at += static_cast<std::size_t>(used);
    } else {
      value[i] = static_cast<uint32_t>(LeadingNumber(items.substr(at)));
      // The sign and digits LeadingNumber read are stepped over by hand to reach the next comma.
      at = SkipBlanks(items, at);
      if (at < items.size() && (items[at] == '-' || items[at] == '+')) ++at;
      while (at < items.size() && items[at] >= '0' && items[at] <= '9') ++at;
    }
    if (i + 1 < value.size()) {
      at = SkipBlanks(items, at);
      // Fewer than three items or a missing comma fails; text after the third item is ignored.
      if (at >= items.size() || items[at] != ',') return kErrLogItems;
      ++at;
    }
  }
  const uint32_t c = value[2];
  // The third item's two low bytes are swapped, and multiplying by 65536 keeps only its low 16
  // bits in the 32-bit word: items 2, 3 and 258 give 2 + 768 + 513 * 65536 = 33,620,738.
  const uint32_t swapped = (c & 0xFFFF0000u) | (c & 0xFFu) << 8 | (c >> 8 & 0xFFu);
  *logWord = value[0] + value[1] * 256u + swapped * 65536u;
  *makeLog = true;
  return 0;
}

void ConfigParser::NoteSpecialAddress(int type, int parameter, uint16_t address) {
  // Records the address of the first mapping of certain parameter data-type codes on drill-down
  // and information I/Os.
  const IoTypeDef& t = IoType(type);
  if (parameter < 0 || static_cast<std::size_t>(parameter) >= t.parameters.size()) return;
  const int code = t.parameters[static_cast<std::size_t>(parameter)].descriptor & kDataTypeMask;
  // A slot still 0 counts as unset, so the first nonzero address wins; an address of 0 leaves it
  // open for a later one.
  auto firstOnly = [address](uint16_t& slot) {
    if (slot == 0) slot = address;
  };
  if (t.ioClass == kClassDrillDown && code == 18) firstOnly(m_.drillDownAddress);
  if (t.ioClass == kClassDrillDown && code == 17) firstOnly(m_.bitmapSizesAddress);
  if (t.ioClass == kClassInformation && code == 16) {
    firstOnly(m_.availabilityMapAddress);
    // Within 1..20,000, an address not of the form 8k + 1 sets the flag: 9 does not, 10 does.
    if (address >= 1 && address <= 20000 && (address - 1) % 8 != 0) m_.unalignedMapFlag = 1;
  }
  if (t.ioClass == kClassInformation && code == 1) firstOnly(m_.anyErrorAddress);
}

int ConfigParser::AddLogEntry(int card, int io, uint32_t logWord) {
  // The per-file list is capped, while logMapEntryCount is not reset by Start and counts entries
  // of the whole load.
  if (m_.logMapEntries.size() >= kMaxLogMapEntries) return kErrLogMapFull;
  m_.logMapEntries.push_back({static_cast<uint32_t>(card), static_cast<uint32_t>(io), logWord});
  ++m_.logMapEntryCount;
  return 0;
}

int ConfigParser::EndOfIo() {
  // Closing the current I/O settles its log entry and unmapped-serial flags from firstMapped_ and
  // firstMappedWithLog_, then clears io_ and ioType_.
  if (io_ < 0) return 0;
  const IoTypeDef& type = IoType(ioType_);
  const uint8_t firstFlags = type.parameters.empty() ? 0 : type.parameters[0].descriptor & (kFlagRead | kFlagWritten);
  const bool serial = type.ioClass == kClassSerialIoBlock || type.ioClass == kClassSerialArray;
  // A serial I/O block read in control mode 6 logs its data.
  const bool logsData = firstFlags == kFlagRead && type.ioClass == kClassSerialIoBlock && lastControl_ == 6;
  // lastControl_ and lastFunction_ hold the latest control and function values ValueStep saw and
  // are not reset per I/O; control 6 with function 2 gives 6 + 512 = 518.
  const uint32_t logWord = static_cast<uint32_t>(lastControl_) + static_cast<uint32_t>(lastFunction_) * 256u;
  int rc = 0;
  if (!firstMapped_) {
    if (logsData) {
      const std::string saved = std::move(comment_);
      comment_.clear();
      // Dispatched while io_ is still this I/O, so the PARMAP maps it to fn_log_data; comment_ is
      // emptied so no Log( item is read for it, and restored afterwards.
      rc = Dispatch("PARMAP( value, fn_log_data )");
      comment_ = saved;
      if (rc < 0 || (rc = AddLogEntry(card_, io_, logWord)) < 0) return rc;
    } else if (serial) {
      // An unmapped serial I/O is only flagged on the record, by whether its first parameter is
      // read.
      record_.flags |= (firstFlags & kFlagRead) ? kRecordSerialReadUnmapped : kRecordSerialOtherUnmapped;
    }
  } else if (!firstMappedWithLog_) {
    if (logsData && (rc = AddLogEntry(card_, io_, logWord)) < 0) return rc;
  } else if (type.ioClass != kClassSerialIoBlock || lastControl_ != 6) {
    m_.parserFlags |= kParserFlagLogOutsideSerial;
  }
  io_ = -1;
  ioType_ = -1;
  return 0;
}

int ConfigParser::ValueStep(int io, int type, std::string_view paramText, std::string_view line,
                            std::optional<uint32_t> addrValue) {
  // The value comes from ADDR when addrValue is set, otherwise from a value name or a number after
  // the comma.
  const int parameter = FindIoParameter(type, paramText);
  // In a host file an unknown parameter is read as an alias or Elgal line instead.
  if (parameter < 0) return host_ ? HostLine(paramText) : kErrParval;
  const std::size_t comma = paramText.find(',');
  if (comma == std::string_view::npos) return kErrParval;
  uint32_t value = 0;
  if (addrValue) {
    value = *addrValue;
  } else {
    const std::string_view text = paramText.substr(comma + 1);
    int32_t named = 0;
    if (FindValueName(text, &named, nullptr) > 0) {
      value = static_cast<uint32_t>(named);
    } else {
      const std::size_t at = SkipBlanks(text, 0);
      // A number must start with a digit, '-' or '.', so "+5" is refused.
      if (at >= text.size() || !((text[at] >= '0' && text[at] <= '9') || text[at] == '-' || text[at] == '.'))
        return kErrParval;
      const ValueNumber read = ReadValueNumber(text, &value);
      if (read == ValueNumber::kTwoPoints) return kErrTwoPoints;
      if (read != ValueNumber::kOk) return kErrParval;
    }
  }
  if (m_.valueEntries.size() >= kMaxValueEntries) return kErrValueTableFull;
  ValueEntry entry;
  entry.value = value;
  // The card byte is the current card's number, for IOPVAL too, whose io is numbered within that
  // card; values from ADDR are marked in it.
  entry.cardByte = static_cast<uint8_t>(card_ + (addrValue ? kCardByteAddrReference : 0));
  entry.ioNumber = static_cast<uint8_t>(io);
  entry.parameter = static_cast<uint8_t>(parameter);
  m_.valueEntries.push_back(entry);

  const auto signedValue = static_cast<int32_t>(value);
  // The substrings are tested on the whole line, so one line can set several of these; EndOfIo
  // reads lastControl_ and lastFunction_.
  if (Has(line, "size,")) lastSize_ = signedValue;
  if (Has(line, "control,")) {
    lastControl_ = signedValue;
    if (value == 1 && IoType(type).ioClass == kClassSerialIoBlock) record_.flags |= kRecordSerialBlockControl1;
  }
  if (Has(line, "function,")) lastFunction_ = signedValue;
  // In a host file every value line is also checked for host setting texts.
  if (host_) StoreHostSettings(line, value);
  return 0;
}

// The Elgal slots are numbered 1..8 in the host file, as the systems
// database numbers them; slot n is stored at position n - 1, so all eight
// generated lines load.
int ConfigParser::HostLine(std::string_view paramText) {
  // "alias0" to "alias5" are stored at their own number, while the elgalcard slot is checked
  // against 1..8 before the shift.
  const std::string_view text = paramText.substr(SkipBlanks(paramText, 0));
  if (text.starts_with("alias")) {
    const int64_t n = NumberAfterWord(text, 5);
    uint16_t address = 0;
    if (n < 0 || n > 5 || ParseAddressArgument(text, &address) == 0) return kErrParval;
    host_->aliases[static_cast<std::size_t>(n)] = address;
    return 0;
  }
  if (text.starts_with("elgalcard")) {
    const int64_t slot = NumberAfterWord(text, 9);
    const std::size_t comma = text.find(',');
    int32_t cardType = 0;
    if (slot < 1 || slot > 8 || comma == std::string_view::npos ||
        FindValueName(text.substr(comma + 1), &cardType, nullptr) == 0)
      return kErrParval;
    host_->elgalCardTypes[static_cast<std::size_t>(slot - 1)] = static_cast<uint8_t>(cardType);
    return 0;
  }
  return kErrParval;
}

void ConfigParser::StoreHostSettings(std::string_view line, uint32_t value) {
  // Every setting text found in the line is stored, so overlapping texts can set more than one
  // field; each takes the value cut to its field's width, e.g. 300 in a byte field becomes 44.
  HostRecord& h = *host_;
  const auto byte = static_cast<uint8_t>(value);
  const auto word = static_cast<uint16_t>(value);
  for (const HostSettingText& s : HostSettingTexts()) {
    if (!Has(line, s.text)) continue;
    switch (s.setting) {
      case HostSetting::kCtrlType:
        h.controlMode = byte;
        // The control type also goes to SetControlMode at full width, and this host becomes the
        // model's controller host.
        SetControlMode(static_cast<int32_t>(value));
        m_.controllerHost = host_;
        break;
      case HostSetting::kW2SId: h.hostId = byte; break;
      case HostSetting::kW2SNet: h.network = byte; break;
      case HostSetting::kSecondId: h.secondModbusId = byte; break;
      case HostSetting::kRsMode: h.rsMode = byte; break;
      case HostSetting::kPortCfg: h.speedParity = byte; break;
      case HostSetting::kCtrlFlags: h.mappingOrder = byte; break;
      case HostSetting::kRadioCheckup: h.refresh = byte; break;
      case HostSetting::kDelayDo: h.delayedDo = byte; break;
      case HostSetting::kHostCfg: h.cfgWord = word; break;
      case HostSetting::kErrorTimeout: h.errorTimeout = value; break;
      case HostSetting::kCoilOffset: h.coilOffset = word; break;
      case HostSetting::kCoilOffset2: h.secondCoilOffset = word; break;
      case HostSetting::kInpOffset: h.inputOffset = word; break;
      case HostSetting::kInpOffset2: h.secondInputOffset = word; break;
      case HostSetting::kPeriodShifts: h.periodShifts = byte; break;
    }
  }
}

int ConfigParser::ResolveAddr(std::string_view line) {
  // Runs in pass two with the line's card and I/O restored; ADDR(card, io, parameter) names a
  // target declared anywhere in the file, and its packed position becomes the PARVAL's value.
  if (!Has(line, "PARVAL(") || io_ < 0) return kErrParval;
  const std::string_view args = TextAfter(line, "ADDR(");
  const int64_t card = LeadingNumber(args);
  // The card number must fall within the slots and name an opened card.
  if (card < 0 || card >= kCardSlots || !cards_[static_cast<std::size_t>(card)].opened) return kErrAddrTarget;
  const std::size_t comma1 = args.find(',');
  const std::size_t comma2 = comma1 == std::string_view::npos ? comma1 : args.find(',', comma1 + 1);
  if (comma2 == std::string_view::npos) return kErrAddrTarget;
  const int64_t io = LeadingNumber(args.substr(comma1 + 1, comma2 - comma1 - 1));
  if (io < 0 || io >= CardIoCount(static_cast<int>(card))) return kErrAddrTarget;
  const std::string_view name = args.substr(comma2 + 1);
  const int parameter = FindIoParameter(CardIoType(static_cast<int>(card), static_cast<int>(io)), name);
  if (parameter < 0) return kErrAddrTarget;
  // A desired parameter is also listed as card * 32 + io: card 2, I/O 5 gives 69.
  if (StartsWithNoCase(name.substr(SkipBlanks(name, 0)), "desired")) {
    if (m_.desiredParameters.size() >= kMaxDesiredParameters) return kErrDesiredFull;
    m_.desiredParameters.push_back(static_cast<uint32_t>(card * 32 + io));
  }
  // Card 2, I/O 5, parameter 3 packs to 131,072 + 1,280 + 3 = 132,355.
  const auto value = static_cast<uint32_t>(card * 65536 + io * 256 + parameter);
  return ValueStep(io_, ioType_, TextAfter(line, "PARVAL("), line, value);
}

}  // namespace sysdef
