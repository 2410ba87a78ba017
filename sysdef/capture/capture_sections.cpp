// The sections of the capture that describe the system's parts: the I/O
// type and card variant descriptors in use, one section per unit, and the
// log words of the units' I/Os.
#include <algorithm>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/host_version.h"
#include "sysdef/capture/section_writer.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_image.h"

namespace sysdef {

namespace {

// Only hosts from version 3 take the whole image; older ones take its head and this part.
constexpr int kStreamPart = 3;  // the declaration stream's part of a unit image

// Unit section layouts: hosts before 2.11 take the first, before 3.01 the
// second.
int UnitSectionVersion(const std::string& hostVersion) {
  if (!HostVersionAtLeast(hostVersion, "v2.11")) return 1;
  return HostVersionAtLeast(hostVersion, "v3.01") ? 3 : 2;
}

}  // namespace

// Returns one more than the ordinal of the highest variant of the kind marked in use, so unused
// variants below it still count: a kind whose first row is 6, with rows 6 and 9 in use, gives 4. A
// kind with no variant rows has first -1 and returns 0.
int SystemCompiler::CountUsedCardVariants(int cardKind) const {
  const int first = FirstVariantOfKind(cardKind);
  int highest = 0;
  for (int v = 0; first >= 0 && v < VariantCountOfKind(cardKind); ++v)
    if (compile.variantInUse[static_cast<std::size_t>(first + v)]) highest = v + 1;
  return highest;
}

// Writes three areas, types, card kinds and variants, each behind its own table of offset words,
// so every offset is known when its table word is put.
int SystemCompiler::BuildTypeSection(std::vector<uint8_t>& out) const {
  out.clear();
  SectionWriter put(out);
  put.Byte(0x01);
  put.Byte(0x02);

  // Offsets count from 1 so that 0 can say "not in use".
  int types = 1;
  // The table runs to the highest type in use and to at least one entry, so unused types below it
  // take a 0 word; with no type in use a single 0 word is written.
  for (int t = 0; t < kIoTypeCount; ++t)
    if (compile.ioTypeInUse[static_cast<std::size_t>(t)]) types = t + 1;
  put.Byte(types);
  std::vector<uint8_t> typeArea;
  SectionWriter area(typeArea);
  for (int t = 0; t < types; ++t) {
    if (!compile.ioTypeInUse[static_cast<std::size_t>(t)]) {
      put.Word(0);
      continue;
    }
    // Each type entry is 3 bytes plus 2 per parameter, so an entry of 7 parameters at area offset
    // 0 gets the word 1 and moves the next entry to offset 17, word 18.
    put.Word(static_cast<int>(typeArea.size() + 1));
    const IoTypeDef& type = IoType(t);
    area.Byte(static_cast<int>(type.parameters.size()));
    area.Byte(type.kindCode);
    area.Byte(type.byteSize);
    for (const ParameterDef& p : type.parameters) {
      area.Byte(p.descriptor);
      // The byte after each parameter descriptor is always written as zero.
      area.Byte(0);
    }
  }
  put.Word(static_cast<int>(typeArea.size()));
  put.Bytes(typeArea);

  // Kinds run, as types do, to the highest kind with a variant in use and to at least one entry.
  int kinds = 1;
  for (int k = 0; k < kCardKindCount; ++k)
    if (CountUsedCardVariants(k) > 0) kinds = k + 1;
  put.Byte(kinds);
  std::vector<uint8_t> kindArea;
  std::vector<uint8_t> variantArea;
  SectionWriter kindPut(kindArea);
  for (int k = 0; k < kinds; ++k) {
    const int used = CountUsedCardVariants(k);
    if (used == 0) {
      put.Word(0);
      continue;
    }
    // Per kind, the kind area holds the count of variants up to the highest used one, then a word
    // per variant: 0 when unused, else 1 plus the variant's position in the variant area.
    put.Word(static_cast<int>(kindArea.size() + 1));
    kindPut.Byte(used);
    for (int v = 0; v < used; ++v) {
      const int row = FirstVariantOfKind(k) + v;
      if (!compile.variantInUse[static_cast<std::size_t>(row)]) {
        kindPut.Word(0);
        continue;
      }
      kindPut.Word(static_cast<int>(variantArea.size() + 1));
      const auto ioTypes = CardVariant(row).ioTypes;
      // A variant's entry is its I/O type count followed by one byte per I/O type index; a variant
      // with an empty list takes only the 0 count byte.
      variantArea.push_back(static_cast<uint8_t>(ioTypes.size()));
      variantArea.insert(variantArea.end(), ioTypes.begin(), ioTypes.end());
    }
  }
  // The kind area and then the variant area each follow their byte length, and offsets into each
  // count from that area's own start.
  put.Word(static_cast<int>(kindArea.size()));
  put.Bytes(kindArea);
  put.Word(static_cast<int>(variantArea.size()));
  put.Bytes(variantArea);
  return static_cast<int>(out.size());
}

// Writes one unit's section in the layout its host version picks: version 3 adds length words and
// a trailing flags block and leaves out the value mask, and versions 2 and 3 add the DI/DO state
// lists.
int SystemCompiler::BuildUnitSection(const UnitRecord& record, std::vector<uint8_t>& out) {
  out.clear();
  SectionWriter put(out);
  const int version = UnitSectionVersion(compile.hostVersion);
  put.Byte(0x01);
  put.Byte(version);

  // highestSlot starts at 0, so slot 0's ESN space is written even when no slot holds a card;
  // cards in slots 0 and 2 give the word 24 and three ESNs, with slot 1 filled with zeros.
  int highestSlot = 0;
  for (int slot = 0; slot < kCardSlots; ++slot)
    if (record.cards[static_cast<std::size_t>(slot)].cardKind != 0) highestSlot = slot;
  put.Word(8 * (highestSlot + 1));
  for (int slot = 0; slot <= highestSlot; ++slot) {
    const CardSlot& card = record.cards[static_cast<std::size_t>(slot)];
    if (card.cardKind != 0)
      put.Bytes(card.esn);
    else
      put.Zeros(card.esn.size());
  }

  // The span reads the serialized image from compile.imageBuffer, and a negative result is taken
  // as an empty image.
  const int imageLength = std::max(SerializeUnitImage(record, kImageKindUnit, kImageTagResend), 0);
  const std::span<const uint8_t> image(compile.imageBuffer.data(), static_cast<std::size_t>(imageLength));
  if (version == 3) {
    put.Word(imageLength);
    put.Bytes(image);
  } else {
    // Older hosts take the image's head and its declaration stream with the
    // two bytes after it.
    int partLength = 0;
    const uint8_t* part = GetImagePart(image.data(), image.size(), kStreamPart, &partLength);
    // With no declaration-stream part, or an image under 6 bytes, only a 0 length word is written.
    if (!part || image.size() < 6) {
      put.Word(0);
    } else {
      const auto from = static_cast<std::size_t>(part - image.data());
      // The two bytes after the part may run past the image, and what is missing is written as
      // zeros, so partLength + 8 bytes always follow the word. Example: partLength 40 at offset 50
      // of an 80-byte image takes 30 bytes and pads 12, with the word 48.
      const std::size_t taken = std::min(static_cast<std::size_t>(partLength) + 2, image.size() - from);
      put.Word(partLength + 8);
      put.Bytes(image.first(6));
      put.Bytes(image.subspan(from, taken));
      put.Zeros(static_cast<std::size_t>(partLength) + 2 - taken);
    }
  }

  // The recorded length is clamped to the table's storage, so it never reads past the table.
  const std::size_t bits = std::min<std::size_t>(record.bitTableLength, record.bitTable.size());
  if (version == 3) {
    put.Byte(0);
    // Version 3 puts a zero byte and the bit count plus 2 ahead of the area size and count bytes.
    put.Byte(static_cast<int>(bits) + 2);
  }
  put.Byte(record.bitAreaSize);
  put.Byte(static_cast<int>(bits));
  put.Bytes({record.bitTable.data(), bits});
  // Only hosts before version 3 get the value mask, behind a zero byte and its clamped length.
  if (version < 3) {
    const std::size_t mask = std::min<std::size_t>(record.valueMaskLength, record.valueMask.size());
    put.Byte(0);
    put.Byte(static_cast<int>(mask));
    put.Bytes({record.valueMask.data(), mask});
  }

  // The values the host presets: every value byte its mask bit marks.
  std::vector<uint8_t> presets;
  // Value byte b is kept when bit b % 8 of mask byte b / 8 is set, low bit first: a mask byte 0 of
  // 0x05 keeps value bytes 0 and 2. Bytes past the mask are skipped.
  for (std::size_t b = 0; b < record.valueImageSize && b < record.valueImage.size(); ++b) {
    const std::size_t maskByte = b / 8;
    if (maskByte < record.valueMask.size() && (record.valueMask[maskByte] >> (b % 8) & 1)) presets.push_back(record.valueImage[b]);
  }
  put.Word(static_cast<int>(presets.size()));
  put.Bytes(presets);

  if (version >= 2) {
    // A data-collection unit tells where the state of each DI and DO lies:
    // the DI's second parameter, the DO's third.
    std::array<std::vector<uint8_t>, 2> entries;
    // Units that are not data-collection units write both counts as 0 and no entries.
    if (UnitRecordIsDcp(&record)) {
      for (int slot = 0; slot < kCardSlots; ++slot) {
        const CardSlot& card = record.cards[static_cast<std::size_t>(slot)];
        for (int position = 0; position < card.ioCount; ++position) {
          const std::size_t index = card.firstIo + static_cast<std::size_t>(position);
          // A card's I/Os run from firstIo, and an index past the unit's entries ends that card's
          // scan.
          if (index >= record.ioEntries.size()) break;
          const IoEntry& io = record.ioEntries[index];
          if (io.ioClass != kClassDi && io.ioClass != kClassDo) continue;
          const int parameter = io.ioClass == kClassDi ? 1 : 2;
          const std::size_t at = io.firstParameter + static_cast<std::size_t>(parameter);
          if (parameter >= io.parameterCount || at >= record.parameterEntries.size()) continue;
          std::vector<uint8_t>& list = entries[io.ioClass];
          // Each entry is two bytes: slot * 32 + position, then the parameter's decoded image
          // offset halved, so slot 2, position 5 gives 69. Each pair goes to the list that the
          // I/O's class value indexes.
          list.push_back(static_cast<uint8_t>(slot * 32 + position));
          list.push_back(static_cast<uint8_t>(DecodeImageOffset(record.parameterEntries[at].valueOffset) / 2));
        }
      }
    }
    // The version-3 length word counts the two count bytes and both lists, not the padding.
    if (version == 3) put.Word(static_cast<int>(2 + entries[0].size() + entries[1].size()));
    put.Byte(static_cast<int>(entries[0].size() / 2));
    put.Byte(static_cast<int>(entries[1].size() / 2));
    put.Bytes(entries[0]);
    put.Bytes(entries[1]);
    // Padding keeps the section's length even after the byte pairs.
    put.PadToEven();
  }
  if (version == 3) {
    put.Byte(0x00);
    put.Byte(0x02);
    put.Word(record.desiredAddressFlags);
  }
  return static_cast<int>(out.size());
}

// Appends, without clearing out, 6 bytes for each I/O with a nonzero log word: the unit's index in
// mapping.unitList, its first parameter's decoded offset halved (0 when that parameter is past the
// unit's entries), and the log word little-endian. Returns the entry count.
int SystemCompiler::AppendLogEntries(std::vector<uint8_t>& out) {
  SectionWriter put(out);
  int count = 0;
  for (std::size_t t = 0; t < mapping.unitList.size(); ++t) {
    const UnitRecord* unit = FindUnitByEsn(mapping.unitList[t].esn);
    // A listed unit without a record is skipped, but t still counts it, so later entries keep
    // their list index.
    if (!unit) continue;
    for (const CardSlot& card : unit->cards) {
      for (int position = 0; position < card.ioCount; ++position) {
        const std::size_t index = card.firstIo + static_cast<std::size_t>(position);
        if (index >= unit->ioEntries.size()) break;
        const IoEntry& io = unit->ioEntries[index];
        if (io.logWord == 0) continue;
        const int offset = io.firstParameter < unit->parameterEntries.size()
                               ? DecodeImageOffset(unit->parameterEntries[io.firstParameter].valueOffset)
                               : 0;
        put.Byte(static_cast<int>(t));
        put.Byte(offset / 2);
        put.LongLe(io.logWord);
        ++count;
      }
    }
  }
  return count;
}

int SystemCompiler::BuildLogSection(std::vector<uint8_t>& out) {
  std::vector<uint8_t> entries;
  // Entries are built first because their count goes into the head ahead of them; 6 * count is
  // their byte length.
  const int count = AppendLogEntries(entries);
  out.clear();
  SectionWriter put(out);
  put.Byte(0x01);
  put.Byte(0x01);
  put.Byte(0x00);
  put.Byte(0x04);
  put.Byte('L');
  put.Byte('0');
  put.Word(static_cast<int>(mapping.unitList.size()));
  put.Word(6 * count);
  put.Byte('S');
  put.Byte('h');
  put.Bytes(entries);
  return static_cast<int>(out.size());
}

}  // namespace sysdef
