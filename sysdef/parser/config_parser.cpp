// The configuration-file parser: reading the file, its two passes, the
// statement dispatch, and the cards, networks and declaration stream.
#include <cstring>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/catalogue/config_language.h"
#include "sysdef/parser/config_line_reader.h"
#include "sysdef/parser/config_parser.h"
#include "sysdef/parser/config_parser_state.h"
#include "sysdef/parser/config_text.h"
#include "sysdef/parser/export_stamp_hook.h"

namespace sysdef {

namespace {

// Statements are found as substrings anywhere on the line, so one line can carry several of them,
// and the order of tests in Dispatch and AfterStatements decides which are acted on.
bool Has(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Callers test IsHexDigit first, so any character that is neither a decimal digit nor a lower-case
// letter is taken here as upper-case A..F: 'C' gives 12, as 'c' does.
uint8_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return static_cast<uint8_t>(c - 'A' + 10);
}

// A word of a statement: from `at` up to a blank, tab, comma or ')'.
std::string_view WordAt(std::string_view text, std::size_t at) {
  // For "CARD_12, X" at 0 the word is "CARD_12"; when `at` already sits on a delimiter or at the
  // end, the word is empty.
  std::size_t end = at;
  while (end < text.size() && !IsBlankOrTab(text[end]) && text[end] != ',' && text[end] != ')') ++end;
  return text.substr(at, end - at);
}

}  // namespace

// With no load folder the name is resolved on its own, otherwise it is joined inside the folder;
// an empty result means no usable path and returns null, just as a failed open does. Binary mode
// keeps CR bytes, which ConfigLineReader handles itself.
std::FILE* SystemCompiler::OpenLoadFile(const std::string& fileName, std::string* path) const {
  const std::string full =
      loadFolder.empty() ? platform::ResolvePath(fileName) : platform::JoinInside(loadFolder, fileName);
  // The path is reported even when nothing opens, so the caller can name the file in its error
  // line.
  if (path) *path = full.empty() ? fileName : full;
  if (full.empty()) return nullptr;
  std::FILE* file = std::fopen(full.c_str(), "rbe");
  // A folder opens for reading too, and reads as an empty file.
  struct stat st{};
  // A failed fstat or anything but a regular file is closed and turned into null, so Run reports
  // kErrFileOpen rather than parsing an empty file.
  if (file && (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// A null file is still handed on: Run resets the unit record and the per-file tables before it
// reports kErrFileOpen.
int SystemCompiler::ParseConfigFile(const std::string& fileName, UnitRecord& record, HostRecord* host) {
  std::FILE* file = OpenLoadFile(fileName);
  const int result = ParseConfigStream(file, fileName, record, host);
  if (file) std::fclose(file);
  return result;
}

// The caller keeps the stream. A new ConfigParser per call means card, I/O and deferred-line state
// never carry from one file to the next, while the model's networks, function map, links and
// playback claims do.
int SystemCompiler::ParseConfigStream(std::FILE* file, const std::string& fileName, UnitRecord& record,
                                      HostRecord* host) {
  ConfigParser parser(*this, record, host);
  return parser.Run(file, fileName);
}

std::string ParseErrorText(int code, unsigned line, const std::string& fileName) {
  const unsigned positive = static_cast<unsigned>(code < 0 ? -code : code);
  if (line == 0) return "Error " + std::to_string(positive) + " using " + fileName + "\n";
  return "Error " + std::to_string(positive) + " line " + std::to_string(line) + " of " + fileName + "\n";
}

// host is null for an ordinary unit file; when it is set, PARVAL lines that name no parameter of
// the current I/O are read as host lines, and host settings are stored.
ConfigParser::ConfigParser(SystemCompiler& model, UnitRecord& record, HostRecord* host)
    : m_(model), record_(record), host_(host) {}

// Start runs before the null check so a missing file still leaves a reset record. After pass one
// the last card's pending data bytes are flushed and its last I/O is closed, the steps a card
// statement and OpenCard take for earlier cards, before empty slots are padded and deferred ADDR
// lines resolved.
int ConfigParser::Run(std::FILE* file, const std::string& fileName) {
  Start(fileName);
  if (!file) return kErrFileOpen;
  int rc = ReadPassOne(file);
  if (rc < 0) return rc;
  // The end of pass 1.
  rc = FlushDataBytes();
  if (rc < 0) return rc;
  rc = EndOfIo();
  if (rc < 0) return rc;
  // Each slot after the last opened card gets two zero bytes: with the last card at slot 2, slots
  // 3 up to kCardSlots - 1 are padded.
  for (int n = card_ + 1; n < kCardSlots; ++n) {
    if ((rc = AppendStream(0)) < 0 || (rc = AppendStream(0)) < 0) return rc;
  }
  // Pass two needs every card's I/Os declared, since an ADDR line may name a card that comes later
  // in the file.
  rc = RunPassTwo();
  if (rc < 0) return rc;
  return Finish();
}

void ConfigParser::Start(const std::string& fileName) {
  // The serial numbers the files of one load; MappingStep compares it with playback claims, so a
  // file may reuse its own slot but not another file's.
  fileSerial_ = ++m_.parsedFileCount;
  m_.parseLine = 0;
  // Until a CRDESN on card 0, the unit's ESN comes from the first 16 characters of the file's base
  // name.
  const std::string esnText = platform::BaseName(fileName).substr(0, 16);
  EsnTextToBcd(esnText, record_.esn);
  record_.esnText = esnText;
  record_.secondEsn = {};
  record_.cards = {};
  record_.cardMask = 0;
  record_.networkId = 0;
  record_.flags = 0;
  record_.hibernationOptions = 0;
  record_.functionMappedCount = 0;
  m_.mapEntries.clear();
  m_.valueEntries.clear();
  m_.desiredParameters.clear();
  m_.logMapEntries.clear();
  // AppendStream leaves these two bytes out when it checks the limit, and Finish overwrites them.
  m_.declarationStream.assign(2, 0);  // the length goes in front
}

// Each piece the reader returns counts as a line of its own, so a line longer than the reader's
// limit is parsed as several statements and advances line_ once per piece.
int ConfigParser::ReadPassOne(std::FILE* file) {
  ConfigLineReader reader(file);
  std::string line;
  while (reader.Next(line)) {
    const int rc = ProcessLine(line);
    if (rc < 0) return rc;
  }
  return 0;
}

// pass_ = 2 makes AfterStatements resolve ADDR instead of deferring it again; each deferred line
// is replayed with the card, I/O and type that were current when it was read, and comment_ is
// cleared so the file's last comment does not reach it.
int ConfigParser::RunPassTwo() {
  pass_ = 2;
  for (const DeferredLine& d : deferred_) {
    card_ = d.card;
    io_ = d.io;
    ioType_ = d.ioType;
    // An error names the line the statement stood on, not the file's last.
    line_ = d.lineNumber;
    m_.parseLine = line_;
    comment_.clear();
    const int rc = AfterStatements(d.text);
    if (rc < 0) return rc;
  }
  return 0;
}

int ConfigParser::Finish() {
  std::vector<uint8_t>& stream = m_.declarationStream;
  // The length excludes the two header bytes and is copied in host byte order; AppendStream's cap
  // keeps it within 16 bits. With 40 bytes appended the size is 42, the header says 40 and Run
  // returns 42.
  const auto length = static_cast<uint16_t>(stream.size() - 2);
  std::memcpy(stream.data(), &length, sizeof length);
  return static_cast<int>(stream.size());
}

int ConfigParser::ProcessLine(std::string_view line) {
  // Line numbers start at 1; the model's parseLine follows them so an error can be reported
  // against its line.
  m_.parseLine = ++line_;
  comment_.clear();
  // The comment text is kept in comment_ for MappingStep's Log( item, and the text after
  // "Exported: " goes to the export stamp check.
  if (const std::size_t at = line.find("//"); at != std::string_view::npos) {
    comment_ = std::string(line.substr(at + 2));
    line = line.substr(0, at);
    if (const std::size_t stamp = comment_.find("Exported: "); stamp != std::string::npos)
      RunExportStampCheck(comment_.substr(stamp + 10));
  }
  // Only the first character is tested, so an indented '#' or '*' line is parsed as a statement.
  if (line.empty() || line[0] == '/' || line[0] == '*' || line[0] == '#') return 0;
  // IO_DAT is handled here and not again when Dispatch calls itself, so one line may set a data
  // byte and carry other statements too.
  if (Has(line, "IO_DAT(")) {
    const int rc = IoDat(line);
    if (rc < 0) return rc;
  }
  return Dispatch(line);
}

// The network and system statements return after their own step and AfterStatements; the card and
// I/O statements fall through to the mapping checks, so such a line can also map, set values or
// bind functions. IOPVAL and IOPLNK return at once and skip AfterStatements.
int ConfigParser::Dispatch(std::string_view line) {
  int rc = 0;
  if (Has(line, "SYSDEF(")) {
    if ((rc = Sysdef(line)) < 0) return rc;
    return AfterStatements(line);
  }
  if (Has(line, "NETDEF(")) {
    if ((rc = Netdef(line)) < 0) return rc;
    return AfterStatements(line);
  }
  if (Has(line, "UNIDEF(")) {
    Unidef(line);
    return AfterStatements(line);
  }
  if (Has(line, "NETDEC(")) {
    if ((rc = Netdec(line)) < 0) return rc;
    return AfterStatements(line);
  }
  // Set anew on every dispatched line, so HSTCON affects only the mappings on its own line; the
  // PARMAP line EndOfIo dispatches clears it.
  hostConnection_ = Has(line, "HSTCON");
  const bool cardec = Has(line, "CARDEC(");
  if (cardec || Has(line, "CARDEF(")) {
    // EndOfIo leaves io_ at -1, so the repeated Dispatch goes on to OpenCard and the line is
    // dispatched again only once.
    if (io_ >= 0) {
      if ((rc = EndOfIo()) < 0) return rc;
      return Dispatch(line);
    }
    bool noCard = false;
    if ((rc = OpenCard(line, cardec, &noCard)) < 0) return rc;
    // OpenCard has already closed the previous card (cardOpen_ false) while card_ keeps its
    // number, so card-level statements are refused until the next card.
    if (noCard) return 0;
  } else if (Has(line, "CRDESN(")) {
    if ((rc = Crdesn(line)) < 0) return rc;
  } else if (Has(line, "IO_DEC(")) {
    if (io_ >= 0) {
      if ((rc = EndOfIo()) < 0) return rc;
      return Dispatch(line);
    }
    if ((rc = IoDec(line)) < 0) return rc;
  } else if (Has(line, "IOPVAL(")) {
    int io = 0, type = 0;
    std::string_view rest;
    // The value goes to the numbered I/O of the current card, whose type NumberedIo looks up, not
    // to the current I/O.
    if ((rc = NumberedIo(TextAfter(line, "IOPVAL("), kErrIopval, &io, &type, &rest)) < 0) return rc;
    return ValueStep(io, type, rest, line, std::nullopt);
  } else if (Has(line, "IOPLNK(")) {
    int io = 0, type = 0;
    std::string_view rest;
    if ((rc = NumberedIo(TextAfter(line, "IOPLNK("), kErrIopmap, &io, &type, &rest)) < 0) return rc;
    return MappingStep(io, type, rest, line, true);
  }
  // The mapping checks, which the card and I/O statements go on to as well.
  if (Has(line, "IOPMAP(")) {
    int io = 0, type = 0;
    std::string_view rest;
    if ((rc = NumberedIo(TextAfter(line, "IOPMAP("), kErrIopmap, &io, &type, &rest)) < 0) return rc;
    return MappingStep(io, type, rest, line, false);
  }
  if (Has(line, "PARMAP(")) {
    // PARMAP maps a parameter of the current I/O; with no I/O open it is an error, unlike a line
    // with no statement at all.
    if (io_ < 0) return kErrIopmap;
    return MappingStep(io_, ioType_, TextAfter(line, "PARMAP("), line, false);
  }
  if (Has(line, "FUNMAP(")) {
    if ((rc = Funmap(line)) < 0) return rc;
  }
  return AfterStatements(line);
}

int ConfigParser::AfterStatements(std::string_view line) {
  // A line with neither ADDR nor PARVAL passes without effect, so unknown statements are ignored;
  // a line with ADDR does nothing more in pass one.
  if (Has(line, "ADDR(")) {
    if (pass_ == 2) return ResolveAddr(line);
    // The card, I/O, type and line number are kept so RunPassTwo can replay the line in the same
    // context.
    deferred_.push_back({std::string(line), card_, io_, ioType_, line_});
    return 0;
  }
  if (!Has(line, "PARVAL(")) return 0;
  const std::string_view paramText = TextAfter(line, "PARVAL(");
  if (io_ >= 0) return ValueStep(io_, ioType_, paramText, line, std::nullopt);
  // The host file's alias and Elgal slot lines stand after its card block,
  // where no I/O is current; they name no parameter of one anyway.
  if (host_) return HostLine(paramText);
  return kErrParval;
}

int ConfigParser::Sysdef(std::string_view line) {
  if (!Has(line, "FORMAT_")) return kErrSysdefFormat;
  // Two bytes go into the stream, the number after FORMAT_ cut to its low byte and then a zero:
  // FORMAT_3 gives 03 00.
  const int rc = AppendStream(static_cast<uint8_t>(LeadingNumber(TextAfter(line, "FORMAT_"))));
  return rc < 0 ? rc : AppendStream(0);
}

int ConfigParser::Netdef(std::string_view line) {
  // networkId is shared with NETDEC, so a file holds one NETDEF or one NETDEC, not both.
  if (record_.networkId != 0) return kErrSecondNetwork;
  const std::string_view args = TextAfter(line, "NETDEF(");
  const int64_t id = LeadingNumber(args);
  if (id < 2 || id > 255) return kErrNetworkId;
  NetworkRecord& network = m_.networks[static_cast<std::size_t>(id)];
  // Start does not reset m_.networks, so a frequency set by an earlier file of the load makes the
  // id taken.
  if (network.frequency != 0) return kErrNetworkTaken;
  // LeadingNumber yields only a value, so the id's sign and digits are stepped over here to find
  // the comma: "12 , 433920000" reaches it at index 3.
  std::size_t at = SkipBlanks(args, 0);
  if (at < args.size() && (args[at] == '-' || args[at] == '+')) ++at;
  while (at < args.size() && args[at] >= '0' && args[at] <= '9') ++at;
  at = SkipBlanks(args, at);
  if (at >= args.size() || args[at] != ',') return kErrNetdefComma;
  const int64_t frequency = LeadingNumber(args.substr(at + 1));
  if (frequency < 400000000 || frequency > 499999999) return kErrFrequency;
  network.frequency = static_cast<uint32_t>(frequency);
  // The base ESN starts as the unit's current ESN and is replaced by any later CRDESN through
  // declaredNetwork_.
  network.baseEsn = record_.esn;
  // The defining unit stores 1 rather than the id; the id itself stays in declaredNetwork_.
  record_.networkId = 1;
  declaredNetwork_ = static_cast<int>(id);
  return 0;
}

// UNIDEF( HIBERNATE | NO_LONG_HAIL ) names the unit's options by the
// catalogue's "UnitOption" keywords, as SYSDEF names the system's. Our
// generator writes none; a file that has one (written by hand or by another
// tool) gives the unit the hibernation the radio system should keep, which the
// live monitor checks each unit against. Other words are left, as SYSDEF
// leaves them.
void ConfigParser::Unidef(std::string_view line) {
  const std::string_view options = TextAfter(line, "UNIDEF(");
  int bits = 0;
  for (const KeywordRow& row : Keywords())
    if (std::string_view(row.description) == "UnitOption" && Has(options, row.keyword)) bits |= row.option;
  // Only the low two bits are kept, so a UnitOption row with a higher bit has no effect.
  record_.hibernationOptions = static_cast<uint8_t>(bits & 3);
}

int ConfigParser::Netdec(std::string_view line) {
  if (record_.networkId != 0) return kErrSecondNetwork;
  const int64_t id = LeadingNumber(TextAfter(line, "NETDEC("));
  if (id < 2 || id > 255) return kErrNetworkId;
  record_.networkId = static_cast<uint8_t>(id);
  // The count goes up whether or not a NETDEF has given this network a frequency.
  ++m_.networks[static_cast<std::size_t>(id)].unitCount;
  return 0;
}

int ConfigParser::OpenCard(std::string_view line, bool cardec, bool* noCard) {
  // The card takes the slot after card_; the current I/O and open card are dropped, and the
  // previous card's pending data bytes are flushed into the stream ahead of this card's bytes.
  const int number = card_ + 1;
  io_ = -1;
  ioType_ = -1;
  cardOpen_ = false;
  int rc = FlushDataBytes();
  if (rc < 0) return rc;
  Card card;
  card.opened = true;
  card.byCardec = cardec;
  int kind = 0;
  if (cardec) {
    const std::string_view args = TextAfter(line, "CARDEC(");
    // A CARDEC card writes its kind byte, then its variant's ordinal within the kind negated into
    // a byte (ordinal 1 gives 0xFF, 3 gives 0xFD), and queues one zero size byte for each of the
    // variant's types with variable-size parameters.
    const std::size_t prefix = args.find("CARD_");
    if (prefix == std::string_view::npos) return kErrCardCode;
    const int64_t code = LeadingNumber(args.substr(prefix + 5));
    // Only codes 0..0xFFFF reach the kind table; CARDEC accepts code 0, which CARDEF treats apart.
    kind = CardKindIndex(code >= 0 && code <= 0xFFFF ? static_cast<int>(code) : -1);
    if (kind < 0) return kErrCardCode;
    if (number >= kCardSlots) return kErrSeventhCard;
    if ((rc = AppendStream(static_cast<uint8_t>(kind))) < 0) return rc;
    record_.cards[static_cast<std::size_t>(number)].cardKind = static_cast<uint8_t>(kind);
    // Kind 0, which CARDEF CARD_ABSENT also gives, gets no placeholder ESN and no bit in cardMask.
    if (kind != 0) {
      m_.MakePlaceholderCardEsn(kind, record_.cards[static_cast<std::size_t>(number)].esn);
      card.placeholder = true;
    }
    const std::string_view cardText = WordAt(args, prefix);
    const std::size_t comma = SkipBlanks(args, prefix + cardText.size());
    if (comma >= args.size() || args[comma] != ',') return kErrCardecNoComma;
    const std::string_view word = WordAt(args, SkipBlanks(args, comma + 1));
    // The variant is looked up by the card word and the word after the comma joined with nothing
    // between, e.g. "CARD_5" and "B" as "CARD_5B".
    const int row = FindCardVariant(std::string(cardText) + std::string(word));
    if (row < 0) return kErrCardecVariant;
    m_.compile.variantInUse[static_cast<std::size_t>(row)] = true;
    const int ordinal = row - FirstVariantOfKind(CardVariant(row).cardKind) + 1;
    if ((rc = AppendStream(static_cast<uint8_t>(-ordinal))) < 0) return rc;
    card.variantRow = row;
    // The variant's variable-size parameters take size 0 unless IO_DAT
    // lines after the card give them.
    for (uint8_t type : CardVariant(row).ioTypes)
      if (VariableSizeParameterCount(type) > 0 && (rc = AppendDataByte(0)) < 0) return rc;
    // The pending list was flushed above, so it holds only this variant's size bytes and IO_DAT
    // starts at the first; with none, nextSizeByte_ stays -1 from the flush and IO_DAT is refused.
    if (!pendingData_.empty()) nextSizeByte_ = 0;
  } else {
    const std::string_view args = TextAfter(line, "CARDEF(");
    const int64_t code = LeadingNumber(TextAfter(args, "CARD_"));
    // CARD_ABSENT opens a slot of kind 0 with no ESN bit; any other word giving 0 leaves no card
    // open.
    if (code == 0) {
      // A card word that is no number declares no card at all.
      if (!Has(args, "CARD_ABSENT")) {
        *noCard = true;
        return 0;
      }
    } else {
      kind = CardKindIndex(code > 0 && code <= 0xFFFF ? static_cast<int>(code) : -1);
      if (kind < 0) return kErrCardefCode;
    }
    if (number >= kCardSlots) return kErrSeventhCard;
    if (kind != 0) {
      m_.MakePlaceholderCardEsn(kind, record_.cards[static_cast<std::size_t>(number)].esn);
      card.placeholder = true;
    }
    if ((rc = AppendStream(static_cast<uint8_t>(kind))) < 0) return rc;
    // The I/O count byte follows the kind byte; IoDec rewrites it as each I/O is declared.
    card.countAt = m_.declarationStream.size();
    if ((rc = AppendStream(0)) < 0) return rc;
    record_.cards[static_cast<std::size_t>(number)].cardKind = static_cast<uint8_t>(kind);
  }
  card_ = number;
  cardOpen_ = true;
  cards_[static_cast<std::size_t>(number)] = std::move(card);
  // Card 2, for example, sets bit 0x04.
  if (kind != 0) record_.cardMask = static_cast<uint8_t>(record_.cardMask | 1u << number);
  return 0;
}

int ConfigParser::Crdesn(std::string_view line) {
  if (!cardOpen_) return kErrNoCard;
  const std::string_view args = TextAfter(line, "CRDESN(");
  const std::size_t at = SkipBlanks(args, 0);
  EsnBytes esn;
  esn.fill(0xFF);
  std::string digits;
  // Up to 16 hex digits are packed two to a byte, high nibble first, into an ESN that starts all
  // 0xFF: "12A" gives 12 AF FF and so on; an odd count leaves F in the last low nibble, and no
  // digits leave it all 0xFF.
  for (std::size_t i = 0; i < 16 && at + i < args.size() && IsHexDigit(args[at + i]); ++i) {
    const uint8_t nibble = HexValue(args[at + i]);
    esn[i / 2] = static_cast<uint8_t>(i % 2 == 0 ? (nibble << 4) | 0x0F : (esn[i / 2] & 0xF0) | nibble);
    digits += args[at + i];
  }
  const auto slot = static_cast<std::size_t>(card_);
  record_.cards[slot].esn = esn;
  // Clearing placeholder means the model's placeholder is released only once per card, however
  // many CRDESN lines follow.
  if (cards_[slot].placeholder) {
    m_.ReleasePlaceholderCardEsn();
    cards_[slot].placeholder = false;
  }
  // Card 0's ESN becomes the unit's own ESN, replacing the one taken from the file name.
  if (card_ == 0) {
    record_.secondEsn = esn;
    record_.esn = esn;
    record_.esnText = digits;
  }
  // Every CRDESN after a NETDEF moves the network's base ESN, so the last one in the file wins.
  if (declaredNetwork_ != 0) m_.networks[static_cast<std::size_t>(declaredNetwork_)].baseEsn = esn;
  return 0;
}

int ConfigParser::IoDec(std::string_view line) {
  // Only a card opened by CARDEF declares its I/Os; a CARDEC card takes its variant's.
  if (!cardOpen_ || cards_[static_cast<std::size_t>(card_)].byCardec) return kErrNoCard;
  const std::string_view args = TextAfter(line, "IO_DEC(");
  const std::string_view first = WordAt(args, SkipBlanks(args, 0));
  // The type name is the first word joined to the word after the next comma, if there is one.
  std::string name(first);
  if (const std::size_t comma = args.find(',', static_cast<std::size_t>(first.data() - args.data()));
      comma != std::string_view::npos)
    name += WordAt(args, SkipBlanks(args, comma + 1));
  const int type = FindIoType(name);
  if (type < 0) return kErrIoType;
  Card& card = cards_[static_cast<std::size_t>(card_)];
  if (card.types.size() >= kMaxCardIos) return kErrStreamFull;
  int rc = AppendStream(static_cast<uint8_t>(type));
  if (rc < 0) return rc;
  m_.compile.ioTypeInUse[static_cast<std::size_t>(type)] = true;
  card.types.push_back(static_cast<uint8_t>(type));
  // The count byte holds the number of I/Os so far: the third IO_DEC writes 3 and makes io_ 2.
  m_.declarationStream[card.countAt] = static_cast<uint8_t>(card.types.size());
  io_ = static_cast<int>(card.types.size()) - 1;
  ioType_ = type;
  // The mapping flags start clear for each I/O, for EndOfIo's log and unmapped checks.
  firstMapped_ = false;
  firstMappedWithLog_ = false;
  nextSizeByte_ = -1;
  // A declared I/O gets one pending size byte however many variable-size parameters it has, and
  // one IO_DAT may set it.
  if (VariableSizeParameterCount(type) > 0) {
    if ((rc = AppendDataByte(0)) < 0) return rc;
    nextSizeByte_ = static_cast<int>(pendingData_.size()) - 1;
  }
  return 0;
}

int ConfigParser::IoDat(std::string_view line) {
  // Data bytes are written ahead of the next card: with no card open they
  // would land in front of a card kind byte.
  if (!cardOpen_) return kErrNoCard;
  // Size bytes are read back one per variable-size parameter: a byte no
  // such parameter takes would shift the rest of the stream.
  if (nextSizeByte_ < 0) return kErrDataByteWithoutSize;
  // The number is cut to its low byte.
  pendingData_[static_cast<std::size_t>(nextSizeByte_)] =
      static_cast<uint8_t>(LeadingNumber(TextAfter(line, "IO_DAT(")));
  // A predefined card's size bytes are given in I/O order; a declared I/O
  // has one.
  const bool byCardec = cards_[static_cast<std::size_t>(card_)].byCardec;
  ++nextSizeByte_;
  // For a CARDEF card one IO_DAT takes the I/O's single size byte; for a CARDEC card the index
  // walks the variant's size bytes: with two, the first IO_DAT sets byte 0, the second byte 1, and
  // a third is refused.
  if (!byCardec || nextSizeByte_ >= static_cast<int>(pendingData_.size())) nextSizeByte_ = -1;
  return 0;
}

int ConfigParser::Funmap(std::string_view line) {
  const std::string_view args = TextAfter(line, "FUNMAP(");
  int32_t value = 0;
  int position = 0;
  uint16_t address = 0;
  // Another function name or a bad address leaves the line without effect.
  if (FindValueName(args, &value, &position) == 0 || !IsHostFunction(position)) return 0;
  if (ParseAddressArgument(args, &address) == 0) return 0;
  if (m_.functionMap.size() >= kMaxFunctionMapEntries) return kErrFunctionMapFull;
  FunctionMapEntry entry;
  entry.hostFunction = static_cast<uint8_t>(position);
  entry.descriptor = HostFunctionDescriptor(position);
  entry.address = address;
  m_.functionMap.push_back(entry);
  return 0;
}

int ConfigParser::CardIoCount(int card) const {
  // Slots out of range or never opened count 0 I/Os, which makes NumberedIo and ResolveAddr refuse
  // them.
  if (card < 0 || card >= kCardSlots) return 0;
  const Card& c = cards_[static_cast<std::size_t>(card)];
  if (!c.opened) return 0;
  return c.byCardec ? static_cast<int>(CardVariant(c.variantRow).ioTypes.size()) : static_cast<int>(c.types.size());
}

int ConfigParser::CardIoType(int card, int io) const {
  // -1 for any I/O outside the card's count, an unopened card included.
  if (io < 0 || io >= CardIoCount(card)) return -1;
  const Card& c = cards_[static_cast<std::size_t>(card)];
  return c.byCardec ? CardVariant(c.variantRow).ioTypes[static_cast<std::size_t>(io)]
                    : c.types[static_cast<std::size_t>(io)];
}

int ConfigParser::NumberedIo(std::string_view args, int error, int* io, int* type, std::string_view* rest) const {
  std::size_t at = SkipBlanks(args, 0);
  if (at >= args.size() || args[at] < '0' || args[at] > '9') return error;
  int64_t n = 0;
  while (at < args.size() && args[at] >= '0' && args[at] <= '9') {
    // Digits after n reaches 1000 are still stepped over but no longer added, so n stays below
    // 10,000: "12345" gives 1234.
    if (n < 1000) n = n * 10 + (args[at] - '0');
    ++at;
  }
  // A card that counts as none takes no statements; a card opened by CARDEF
  // gives its declared I/Os, one opened by CARDEC its variant's.
  if (!cardOpen_ || n >= CardIoCount(card_)) return error;
  at = SkipBlanks(args, at);
  if (at >= args.size() || args[at] != ',') return error;
  *io = static_cast<int>(n);
  *type = CardIoType(card_, *io);
  *rest = args.substr(at + 1);
  return 0;
}

int ConfigParser::AppendStream(uint8_t byte) {
  // The two length bytes are not counted: with 1,024 bytes after them the next append fails.
  if (m_.declarationStream.size() - 2 >= kMaxDeclarationBytes) return kErrStreamFull;
  m_.declarationStream.push_back(byte);
  return 0;
}

int ConfigParser::AppendDataByte(uint8_t byte) {
  // pendingData_ is emptied at each card open, so the cap applies per card.
  if (pendingData_.size() >= kMaxPendingDataBytes) return kErrDataBytesFull;
  pendingData_.push_back(byte);
  return 0;
}

int ConfigParser::FlushDataBytes() {
  // Resetting nextSizeByte_ first means IO_DAT is refused until IoDec or a CARDEC sets a new
  // index.
  nextSizeByte_ = -1;
  for (uint8_t byte : pendingData_) {
    const int rc = AppendStream(byte);
    if (rc < 0) return rc;
  }
  pendingData_.clear();
  return 0;
}

}  // namespace sysdef
