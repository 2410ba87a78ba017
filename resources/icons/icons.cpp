// Embeds the pictures drawn at build time into the folder named below.
#include "resources/icons/icons.h"

#ifndef CORVANE_ICON_DIR
#error "CORVANE_ICON_DIR must name the folder of the drawn pictures"
#endif

// Each use places one file's bytes in the current section on a 16-byte boundary, between two
// global labels built from the symbol with _begin and _end added, so C++ can find both where a
// picture starts and how long it is. The path is the build-time folder macro joined to the file
// name by string literal concatenation, so a missing file stops the assembler.
#define CORVANE_EMBED(symbol, file)             \
  ".balign 16\n"                                \
  ".global " #symbol "_begin\n" #symbol "_begin:\n" \
  ".incbin \"" CORVANE_ICON_DIR "/" file "\"\n" \
  ".global " #symbol "_end\n" #symbol "_end:\n"

// All pictures go into read-only data in one assembler block, and .previous returns to the section
// in use before it, so the code that follows is not placed in .rodata. No terminator byte is
// added, so a picture's length comes only from its two labels.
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
        CORVANE_EMBED(corvane_connecting_0, "connecting_0.png")
        CORVANE_EMBED(corvane_connecting_1, "connecting_1.png")
        CORVANE_EMBED(corvane_connecting_2, "connecting_2.png")
        CORVANE_EMBED(corvane_connecting_3, "connecting_3.png")
        CORVANE_EMBED(corvane_upload_0, "upload_0.png")
        CORVANE_EMBED(corvane_upload_1, "upload_1.png")
        CORVANE_EMBED(corvane_upload_2, "upload_2.png")
        CORVANE_EMBED(corvane_upload_3, "upload_3.png")
        CORVANE_EMBED(corvane_firmware, "firmware.png")
        CORVANE_EMBED(corvane_properties, "properties.png")
        CORVANE_EMBED(corvane_elgal_item, "elgal_item.png")
        CORVANE_EMBED(corvane_elgal_item_selected, "elgal_item_selected.png")
        ".previous\n");

// Declares both labels as C-linkage arrays of unknown bound so the names match the assembler's
// unmangled labels; only their addresses are ever used.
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
CORVANE_DECLARE(corvane_connecting_0)
CORVANE_DECLARE(corvane_connecting_1)
CORVANE_DECLARE(corvane_connecting_2)
CORVANE_DECLARE(corvane_connecting_3)
CORVANE_DECLARE(corvane_upload_0)
CORVANE_DECLARE(corvane_upload_1)
CORVANE_DECLARE(corvane_upload_2)
CORVANE_DECLARE(corvane_upload_3)
CORVANE_DECLARE(corvane_firmware)
CORVANE_DECLARE(corvane_properties)
CORVANE_DECLARE(corvane_elgal_item)
CORVANE_DECLARE(corvane_elgal_item_selected)

namespace resources {
namespace {
// The length is the distance from the begin label to the end label. The view borrows bytes that
// stay in place for the whole run, so it stays valid after any call.
std::string_view Span(const char* begin, const char* end) { return std::string_view(begin, static_cast<std::size_t>(end - begin)); }
}  // namespace

std::string_view ProgramIconPng(int size) {
  // Any size but 32, 0 and 16 included, gets the 64-pixel picture.
  return size == 32 ? Span(corvane_icon_32_begin, corvane_icon_32_end) : Span(corvane_icon_64_begin, corvane_icon_64_end);
}

// Each enumerator maps to exactly one embedded file.
std::string_view TreeImagePng(TreeImage image) {
  switch (image) {
    case TreeImage::System: return Span(corvane_tree_system_begin, corvane_tree_system_end);
    case TreeImage::Unit: return Span(corvane_tree_unit_begin, corvane_tree_unit_end);
    case TreeImage::Card: return Span(corvane_tree_card_begin, corvane_tree_card_end);
    case TreeImage::Io: return Span(corvane_tree_io_begin, corvane_tree_io_end);
  }
  // Reached only for a value outside the four enumerators, such as one cast from an integer; the
  // empty view then has size zero.
  return {};
}

// Works like TreeImagePng; ListAllChecked takes the file whose name ends in _on.
std::string_view RouteImagePng(RouteImage image) {
  switch (image) {
    case RouteImage::ListAll: return Span(corvane_route_list_all_begin, corvane_route_list_all_end);
    case RouteImage::ListAllChecked: return Span(corvane_route_list_all_on_begin, corvane_route_list_all_on_end);
    case RouteImage::Good: return Span(corvane_route_good_begin, corvane_route_good_end);
    case RouteImage::Bad: return Span(corvane_route_bad_begin, corvane_route_bad_end);
  }
  return {};
}

// Frame numbers are not wrapped: a caller that counts past 3 must take the remainder itself, since
// frame 4 gets an empty view.
std::string_view ConnectingFramePng(int frame) {
  switch (frame) {
    case 0: return Span(corvane_connecting_0_begin, corvane_connecting_0_end);
    case 1: return Span(corvane_connecting_1_begin, corvane_connecting_1_end);
    case 2: return Span(corvane_connecting_2_begin, corvane_connecting_2_end);
    case 3: return Span(corvane_connecting_3_begin, corvane_connecting_3_end);
  }
  return {};
}

// Uses the same frame rule as ConnectingFramePng, over the upload pictures.
std::string_view UploadFramePng(int frame) {
  switch (frame) {
    case 0: return Span(corvane_upload_0_begin, corvane_upload_0_end);
    case 1: return Span(corvane_upload_1_begin, corvane_upload_1_end);
    case 2: return Span(corvane_upload_2_begin, corvane_upload_2_end);
    case 3: return Span(corvane_upload_3_begin, corvane_upload_3_end);
  }
  return {};
}

std::string_view FirmwareIconPng() { return Span(corvane_firmware_begin, corvane_firmware_end); }

std::string_view PropertiesImagePng() { return Span(corvane_properties_begin, corvane_properties_end); }

// true gives the selected picture and false the plain one.
std::string_view ElgalItemPng(bool selected) {
  return selected ? Span(corvane_elgal_item_selected_begin, corvane_elgal_item_selected_end)
                  : Span(corvane_elgal_item_begin, corvane_elgal_item_end);
}

}  // namespace resources
