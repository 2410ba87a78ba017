#pragma once
// The parameter lines of a predefined card: one IOPMAP line per bus mapping
// (a parameter on an IVC bus expands into the function addresses of its I/O
// type, a CRTU input on Elgal into its count address) and one IOPVAL line
// per value.
#include <cstdio>

#include "ioconfig/generator/writer_context.h"

namespace ioconfig {

// The card's parameters (all the unit's cards for card id 0); `dcpUnit`
// leaves the HSTCON tag out.
void WritePredefinedCardParams(const WriterContext& context, std::FILE* file, int cardId, int unitId, bool dcpUnit);

}  // namespace ioconfig
