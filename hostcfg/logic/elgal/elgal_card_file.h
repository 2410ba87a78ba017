#pragma once
// The Elgal card file: a header counting the lines after it, then for each
// of the eight slots its card line and the card's point lines. The header's
// count is never trusted; the card lines and point lines are.
#include <istream>
#include <ostream>

#include "hostcfg/logic/elgal/elgal_card.h"

namespace hostcfg {

// The header and all eight cards; false when the stream failed on the way.
bool SaveElgalCardFile(std::ostream& file, const ElgalCardTable& cards);

// Lines after the header as the file's header should say.
int ElgalFileLineCount(const ElgalCardTable& cards);

// What the first line of a file was.
enum class ElgalFileHeader { Header, Empty, NotHeader };
ElgalFileHeader ReadElgalCardFileHeader(std::istream& file);

// The eight slots after the header into `cards` (whose old cards must be
// gone and whose lists must be empty): true when every slot was read. From
// the first card line that is missing, names another slot or an unknown
// kind, every later slot is empty; a card whose point lines break off keeps
// what it read.
bool LoadElgalCardFile(std::istream& file, ElgalCardTable& cards, ElgalLinkLists& lists,
                       devicelink::DeviceType linkType, ElgalProgress* progress = nullptr);

}  // namespace hostcfg
