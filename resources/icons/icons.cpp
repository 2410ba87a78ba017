// Embeds the pictures drawn at build time into the folder named below.
#include "resources/icons/icons.h"

#ifndef CORVANE_ICON_DIR
#error "CORVANE_ICON_DIR must name the folder of the drawn pictures"
#endif

#define CORVANE_EMBED(symbol, file)             \
  ".balign 16\n"                                \
  ".global " #symbol "_begin\n" #symbol "_begin:\n" \
  ".incbin \"" CORVANE_ICON_DIR "/" file "\"\n" \
  ".global " #symbol "_end\n" #symbol "_end:\n"

__asm__(".section .rodata\n"
        CORVANE_EMBED(corvane_icon_32, "corvane_32.png")
        CORVANE_EMBED(corvane_icon_64, "corvane_64.png")
        CORVANE_EMBED(corvane_tree_system, "tree_system.png")
        CORVANE_EMBED(corvane_tree_unit, "tree_unit.png")
        CORVANE_EMBED(corvane_tree_card, "tree_card.png")
        CORVANE_EMBED(corvane_tree_io, "tree_io.png")
        CORVANE_EMBED(corvane_route_list_all, "route_list_all.png")
        CORVANE_EMBED(corvane_route_list_all_on, "route_list_all_on.png")
        CORVANE_EMBED(corvane_route_good, "route_good.png")
        CORVANE_EMBED(corvane_route_bad, "route_bad.png")
        ".previous\n");

#define CORVANE_DECLARE(symbol)                  \
  extern "C" const char symbol##_begin[];        \
  extern "C" const char symbol##_end[];
CORVANE_DECLARE(corvane_icon_32)
CORVANE_DECLARE(corvane_icon_64)
CORVANE_DECLARE(corvane_tree_system)
CORVANE_DECLARE(corvane_tree_unit)
CORVANE_DECLARE(corvane_tree_card)
CORVANE_DECLARE(corvane_tree_io)
CORVANE_DECLARE(corvane_route_list_all)
CORVANE_DECLARE(corvane_route_list_all_on)
CORVANE_DECLARE(corvane_route_good)
CORVANE_DECLARE(corvane_route_bad)

namespace resources {
namespace {
std::string_view Span(const char* begin, const char* end) { return std::string_view(begin, static_cast<std::size_t>(end - begin)); }
}  // namespace

std::string_view ProgramIconPng(int size) {
  return size == 32 ? Span(corvane_icon_32_begin, corvane_icon_32_end) : Span(corvane_icon_64_begin, corvane_icon_64_end);
}

std::string_view TreeImagePng(TreeImage image) {
  switch (image) {
    case TreeImage::System: return Span(corvane_tree_system_begin, corvane_tree_system_end);
    case TreeImage::Unit: return Span(corvane_tree_unit_begin, corvane_tree_unit_end);
    case TreeImage::Card: return Span(corvane_tree_card_begin, corvane_tree_card_end);
    case TreeImage::Io: return Span(corvane_tree_io_begin, corvane_tree_io_end);
  }
  return {};
}

std::string_view RouteImagePng(RouteImage image) {
  switch (image) {
    case RouteImage::ListAll: return Span(corvane_route_list_all_begin, corvane_route_list_all_end);
    case RouteImage::ListAllChecked: return Span(corvane_route_list_all_on_begin, corvane_route_list_all_on_end);
    case RouteImage::Good: return Span(corvane_route_good_begin, corvane_route_good_end);
    case RouteImage::Bad: return Span(corvane_route_bad_begin, corvane_route_bad_end);
  }
  return {};
}

}  // namespace resources
