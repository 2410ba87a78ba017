#pragma once
// The fixed catalogue of card kinds, card variants, I/O types and their
// parameters that the configuration-file compiler, the unit image builder and
// the capture builder share. Configuration files name cards, variants, I/O
// types and parameters by the names here; compiled records keep the indexes.
#include <cstdint>
#include <span>
#include <string_view>

namespace sysdef {

constexpr int kCardKindCount = 20;
constexpr int kCardVariantCount = 29;
constexpr int kIoTypeCount = 40;
constexpr int kParameterNameCount = 288;
constexpr int kDataTypeCount = 19;

// I/O classes.
enum IoClass : uint8_t {
  kClassDi = 0,
  kClassDo = 1,
  kClassAi = 2,
  kClassAo = 3,
  kClassInternalInput = 4,
  kClassVirtual = 5,
  kClassSerialArray = 6,
  kClassScript = 7,
  kClassSerialIoBlock = 8,
  kClassController = 9,
  kClassDrillDown = 10,
  kClassInformation = 11,
  kClassUnit = 12,
};

// Parameter descriptor byte: data type code in bits 0..4, flag bits 0x20
// (read), 0x40 (written) and 0x80 (preset by the host) in bits 5..7.
constexpr uint8_t kDataTypeMask = 0x1F;
constexpr uint8_t kFlagRead = 0x20;
constexpr uint8_t kFlagWritten = 0x40;
constexpr uint8_t kFlagPreset = 0x80;

struct ParameterDef {
  const char* name;
  uint8_t descriptor;
};

struct IoTypeDef {
  const char* name;
  uint8_t ioClass;
  uint8_t kindCode;  // sent to the units
  uint8_t byteSize;  // total of the non-bit parameters
  std::span<const ParameterDef> parameters;
};

struct CardVariantDef {
  const char* name;  // the text after CARDEC, prefix, code and word joined
  uint8_t cardKind;
  std::span<const uint8_t> ioTypes;  // one I/O type index per I/O number
};

// Card kinds: index <-> card code. Index 0 marks an empty slot; 0 and 1 both
// hold code 0.
int CardKindIndex(int code);  // highest matching index, -1 for an unknown code
int CardCodeOfKind(int kind);  // -1 outside 0..19
// The card code as three BCD digits (742 -> 0x742); 0xFF for index 0.
uint16_t DeviceCardType(int kind);

// Variants: exact, case-sensitive name lookup; -1 when not found.
int FindCardVariant(std::string_view name);
const CardVariantDef& CardVariant(int row);
// Derived per card kind: the first variant row (-1 none) and the count.
int FirstVariantOfKind(int kind);
int VariantCountOfKind(int kind);

// I/O types: exact, case-sensitive name lookup; -1 when not found.
int FindIoType(std::string_view name);
const IoTypeDef& IoType(int type);
// Position of the type's first parameter in the list of all 288 names.
int FirstParameterOfType(int type);
// How many of the type's parameters have a size given by the declaration
// (one size byte each in the declaration stream).
int VariableSizeParameterCount(int type);

// The parameter named by the text: after leading blanks and tabs, the text up
// to the first comma or ')' (blanks and tabs around it ignored) compared
// without case with the type's parameter names; a text that starts with a
// digit and whose number is below the parameter count is the position
// itself. -1 otherwise, and for types 40 and above.
int FindIoParameter(int type, std::string_view text);

// Size in bytes of a data type: -1 one packed bit, 0 given elsewhere (the
// variable-size parameter of an I/O). 0 for codes 19 and above.
int DataTypeSize(int code);
const char* DataTypeName(int code);  // "" for codes without a name

}  // namespace sysdef
