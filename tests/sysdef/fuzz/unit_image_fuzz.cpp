// Fuzz target: the unit image builder on arbitrary declaration streams. The
// input's counted block is the record's stream; bytes after it, six at a
// time, give the file's mappings, links, values, logs and desired
// references, so the values and mappings are compiled onto whatever image
// the stream gave. Every build ends in an image or a message, and an image
// holds together: its length, CRC and parts, and every value inside the
// value image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crc16.h"
#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_image.h"
#include "tests/sysdef/fuzz/fuzz_input.h"

namespace {

// Each whole six-byte group becomes one statement, and a short tail is ignored. Bytes 1 and 2 form
// a little-endian word, and b[0] % 5 picks the table: 0 a mapping, 1 a link with the same fields,
// 2 a value, 3 a log mapping, 4 a desired parameter.
void AddStatements(sysdef::SystemCompiler& model, const uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 6 <= size; at += 6) {
    const uint8_t* b = data + at;
    const auto word = static_cast<uint16_t>(b[1] | b[2] << 8);
    switch (b[0] % 5) {
      case 0:
      case 1: {
        sysdef::MapEntry e;
        e.address = word;
        // The top bit of b[3] is kept and combined with a number from 0 to 7. The I/O number stays
        // below 70, the parameter below 20 and the playback slot below 50.
        e.cardByte = static_cast<uint8_t>((b[3] & 0x80) | (b[3] % 8));
        e.ioNumber = static_cast<uint8_t>(b[4] % 70);
        e.parameter = static_cast<uint8_t>(b[5] % 20);
        e.playbackSlot = static_cast<uint8_t>((b[0] >> 3) % 50);
        if (b[0] % 5 == 0)
          model.mapEntries.push_back(e);
        else
          model.links.push_back({e, 0, {}, {}});
        break;
      }
      case 2:
        // Bit 0x10 of b[0] puts the word in the high half: b[0] = 0x16 (22 % 5 = 2) with word
        // 0x1234 gives 0x12340000.
        model.valueEntries.push_back({static_cast<uint32_t>(word) << (b[0] & 0x10 ? 16 : 0),
                                      static_cast<uint8_t>(b[3] & 0x47), static_cast<uint8_t>(b[4] % 70),
                                      static_cast<uint8_t>(b[5] % 20)});
        break;
      case 3:
        model.logMapEntries.push_back({static_cast<uint32_t>(b[3] % 8), static_cast<uint32_t>(b[4] % 70), word});
        break;
      default:
        // The packed reference is a 0..7 value times 32 plus a 0..31 value, so 3 and 5 give 101.
        model.desiredParameters.push_back(static_cast<uint32_t>(b[3] % 8) * 32 + b[4] % 32);
        break;
    }
  }
}

// The six-byte head holds in bytes 2 and 3 the length of what follows it, so 0x10 0x00 means a
// 22-byte image. Bytes 4 and 5 hold the CRC-16/MODBUS of everything after the head.
void CheckImage(const sysdef::SystemCompiler& model, const sysdef::UnitRecord& record) {
  const uint8_t* image = model.compile.imageBuffer.data();
  const int length = record.imageLength;
  Check(length >= 12 && static_cast<std::size_t>(length) <= sysdef::kImageBufferSize);
  Check(image[2] + image[3] * 256 + 6 == length);
  Check(platform::Crc16Modbus(image + 6, static_cast<std::size_t>(length - 6)) == (image[4] | image[5] << 8));
  int previous = 0;
  // All five parts must be found, start in order and end inside the image.
  for (int part = 0; part < 5; ++part) {
    int partLength = -1;
    const uint8_t* p = sysdef::GetImagePart(image, static_cast<std::size_t>(length), part, &partLength);
    Check(p != nullptr && p - image >= previous && partLength >= 0 && p - image + partLength <= length);
    previous = static_cast<int>(p - image);
  }
  Check(record.ioEntries.size() == record.ioCount && record.ioCount <= sysdef::kMaxUnitIos);
  Check(record.parameterEntries.size() == record.parameterCount && record.parameterCount <= sysdef::kMaxUnitParameters);
  for (const sysdef::IoEntry& io : record.ioEntries)
    Check(io.firstParameter + io.parameterCount <= record.parameterCount);
  // A data type with a negative size places the parameter in the bit area, with its offset counted
  // in bits. Any other type must fit, from its decoded offset, inside the value image.
  for (const sysdef::ParameterEntry& p : record.parameterEntries) {
    if (sysdef::DataTypeSize(p.descriptor & sysdef::kDataTypeMask) < 0)
      Check(p.valueOffset < record.bitAreaSize * 8);
    else
      Check(sysdef::DecodeImageOffset(p.valueOffset) + p.size <= record.valueImageSize);
  }
  // The mask holds one bit per value-image byte, rounded up, so 17 bytes need 3.
  Check(record.valueMaskLength == (record.valueImageSize + 7) / 8);
  Check(record.valueImage.size() >= 2u * (record.valueMaskLength + record.valueImageSize));
  Check(record.bitTable.size() == record.bitTableLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  sysdef::SystemCompiler model;
  // size % 5 picks the host version, so the same stream is built for an empty version and for
  // versions with and without a leading v.
  static const char* const kVersions[] = {"", "v2.15", "2.16", "v3.11", "v3.12"};
  model.compile.hostVersion = kVersions[size % 5];
  // The template, for mappings of host-connection inputs, and the host's
  // function maps.
  model.templateRecord.declarationStream = {0x0E, 0, 0, 0, 2, 0, 3, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0};
  // The fixed template stream must always build, since the unit's host-connection mappings are
  // compiled against it.
  Check(model.BuildUnitImage(model.templateRecord) == 0);
  model.templateLoaded = 1;
  model.functionMap.push_back({100, 0x61, 18198, 0, 0, 0});
  model.functionMap.push_back({102, 0x60, 14101, 0, 0, 0});

  // The first two bytes, read as a uint16 in the machine's order, count the stream's bytes after
  // them, cut at the input's end. With 0x05 0x00 first, a ten-byte input gives a seven-byte stream
  // and a three-byte tail, which is too short for any statement. An input under two bytes is all
  // stream.
  uint16_t counted = 0;
  if (size >= 2) std::memcpy(&counted, data, 2);
  const std::size_t streamSize = size < 2 ? size : 2 + std::min<std::size_t>(counted, size - 2);
  model.units.emplace_back();
  sysdef::UnitRecord& record = model.units.back();
  record.esnText = "7420000000000001";
  record.cardMask = 0;
  record.declarationStream.assign(data, data + streamSize);
  AddStatements(model, data + streamSize, size - streamSize);

  const int rc = model.BuildUnitImage(record);
  Check(rc == 0 || rc == -1);
  // A build that fails must always say why.
  if (rc != 0) {
    Check(!model.compile.buildMessage.empty());
    return 0;
  }
  CheckImage(model, record);
  // The file's values and mappings are compiled onto the checked image, then links are sorted and
  // counted for the link section.
  model.WriteFileValues(record);
  model.CompileFileMappings(record, false);
  model.FindOrAddUnitListEntry(record);
  model.SortAndCountLinks();
  std::vector<uint8_t> section;
  const int length = model.BuildLinkSection(section);
  Check(length == static_cast<int>(section.size()));
  // The link section is empty, or four bytes plus four for each link source and each link target.
  Check(length == 0 || length == 4 + 4 * (model.linkSourceTotal + model.linkTargetTotal));
  // Each of output lists 0, 2 and 4 must end with the node at kEndNodeOffset.
  for (int range : {0, 2, 4}) {
    const auto& list = model.mapping.outputs[static_cast<std::size_t>(range)];
    Check(!list.empty() && std::prev(list.end())->second.offset == sysdef::kEndNodeOffset);
  }
  return 0;
}
