#pragma once
// The parser of one configuration file: its passes, card and I/O state and
// the steps that fill the model's statement tables. Used by
// SystemCompiler::ParseConfigFile only.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sysdef/model/system_compiler.h"

namespace sysdef {

class ConfigParser {
public:
  ConfigParser(SystemCompiler& model, UnitRecord& record, HostRecord* host);
  int Run(std::FILE* file, const std::string& fileName);

private:
  struct Card {
    bool opened = false;
    bool byCardec = false;
    int variantRow = -1;          // CARDEC
    std::size_t countAt = 0;      // CARDEF: stream position of the I/O count byte
    std::vector<uint8_t> types;   // CARDEF: the declared I/O types
    bool placeholder = false;     // holds a placeholder ESN not yet given back
  };
  struct DeferredLine {
    std::string text;
    int card;
    int io;
    int ioType;
    unsigned lineNumber;
  };

  void Start(const std::string& fileName);
  int ReadPassOne(std::FILE* file);
  int Finish();
  int RunPassTwo();

  int ProcessLine(std::string_view line);
  int Dispatch(std::string_view line);
  int AfterStatements(std::string_view line);  // ADDR and PARVAL

  int Sysdef(std::string_view line);
  int Netdef(std::string_view line);
  int Netdec(std::string_view line);
  void Unidef(std::string_view line);
  int OpenCard(std::string_view line, bool cardec, bool* noCard);
  int Crdesn(std::string_view line);
  int IoDec(std::string_view line);
  int IoDat(std::string_view line);
  int Funmap(std::string_view line);
  // IOPVAL, IOPMAP and IOPLNK: the I/O number and its type on the card.
  int NumberedIo(std::string_view args, int error, int* io, int* type, std::string_view* rest) const;
  int CardIoType(int card, int io) const;  // -1 when the card has no such I/O
  int CardIoCount(int card) const;

  int MappingStep(int io, int type, std::string_view paramText, std::string_view line, bool link);
  int ReadLog(std::string_view comment, uint32_t* logWord, bool* makeLog) const;
  void NoteSpecialAddress(int type, int parameter, uint16_t address);
  int AddLogEntry(int card, int io, uint32_t logWord);
  int EndOfIo();

  int ValueStep(int io, int type, std::string_view paramText, std::string_view line,
                std::optional<uint32_t> addrValue);
  int HostLine(std::string_view paramText);  // alias and elgalcard
  void StoreHostSettings(std::string_view line, uint32_t value);
  int ResolveAddr(std::string_view line);

  int AppendStream(uint8_t byte);
  int AppendDataByte(uint8_t byte);
  int FlushDataBytes();

  SystemCompiler& m_;
  UnitRecord& record_;
  HostRecord* host_;
  unsigned fileSerial_ = 0;
  int pass_ = 1;
  unsigned line_ = 0;
  std::string comment_;
  bool hostConnection_ = false;  // the line holds HSTCON

  std::array<Card, kCardSlots> cards_{};
  int card_ = -1;
  bool cardOpen_ = false;  // a card takes statements (not after a line that counted as no card)
  int io_ = -1;
  int ioType_ = -1;
  // The card's size bytes, one per variable-size parameter of its I/Os,
  // written when the next card opens; an IO_DAT line fills the one at
  // nextSizeByte_ (-1: none may be filled).
  std::vector<uint8_t> pendingData_;
  int nextSizeByte_ = -1;
  bool firstMapped_ = false;
  bool firstMappedWithLog_ = false;
  int32_t lastControl_ = 0;
  int32_t lastFunction_ = 0;
  int32_t lastSize_ = 0;
  int declaredNetwork_ = 0;
  std::vector<DeferredLine> deferred_;
};

}  // namespace sysdef
