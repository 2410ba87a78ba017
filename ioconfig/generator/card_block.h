#pragma once
// The card block of a unit's file: each card with CardID above 0 in card
// number order, with CARDEF( CARD_ABSENT ) for every missing number below 8.
#include <cstdio>

#include "ioconfig/generator/writer_context.h"

namespace ioconfig {

void WriteCardDeclarations(const WriterContext& context, std::FILE* file, int unitId);

// "CARDEC( CARD_758, v2 )\t\t//<description>" ("," and the version without
// blank when the version is not a number); "" when type, version or
// description is missing.
CString CardDeclarationText(const StatementKeywords& kw, const CString* type, const CString* version,
                            const CString* description);

}  // namespace ioconfig
