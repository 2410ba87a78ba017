// The tree's label readers over any text: the labels carry names and ESNs
// read from databases, which in the picker come from another installation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ioconfig/editor/tree/tree_labels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const CString label(std::string(reinterpret_cast<const char*>(data), size));
  const ioconfig::UnitLabelParts unit = ioconfig::ParseUnitLabel(label);
  const ioconfig::IOLabelParts io = ioconfig::ParseIOLabel(label);
  const CString system = ioconfig::SystemNameOfLabel(label);
  const int card = ioconfig::CardNumberOfLabel(label);
  // What a reader gives back is part of what it read.
  if (unit.esn.GetLength() > label.GetLength() || unit.name.GetLength() > label.GetLength()) std::abort();
  if (system.GetLength() > label.GetLength() || card < -1 || card > 9) std::abort();
  if (io.name.GetLength() > label.GetLength() || io.number != ioconfig::IONumberOfLabel(label)) std::abort();
  // A name put into a system label comes out whole.
  if (ioconfig::SystemNameOfLabel(ioconfig::FormatSystemLabel(label, "MODBUS", "Tavix System")) != label) std::abort();
  // A unit label made from any name, partly defined or not, reads back its ESN.
  const CString esn = "7421000000000012";
  if (ioconfig::ParseUnitLabel(ioconfig::FormatUnitLabel(label, "742", esn, "0", "")).esn != esn) std::abort();
  if (ioconfig::ParseUnitLabel(ioconfig::FormatPartDefinedUnitLabel(label, esn, ioconfig::TwoWirePrefix(7))).esn != esn) {
    std::abort();
  }
  ioconfig::NodeKindOf(2, label);
  return 0;
}
