// Embeds the catalogue image built from the SQL sources beside this file.
#include "resources/catalogue/catalogue_image.h"

#ifndef CORVANE_CATALOGUE_IMAGE_PATH
#error "CORVANE_CATALOGUE_IMAGE_PATH must name the built catalogue image"
#endif

// The assembler copies the image file byte for byte into read-only data between two global labels,
// with the start aligned to 16 bytes. .previous then returns to the section the compiler was
// using.
__asm__(".section .rodata\n"
        ".balign 16\n"
        ".global corvane_catalogue_image_begin\n"
        "corvane_catalogue_image_begin:\n"
        ".incbin \"" CORVANE_CATALOGUE_IMAGE_PATH "\"\n"
        ".global corvane_catalogue_image_end\n"
        "corvane_catalogue_image_end:\n"
        ".previous\n");

extern "C" const char corvane_catalogue_image_begin[];
extern "C" const char corvane_catalogue_image_end[];

namespace resources {

// The view's length is the distance between the two labels, exactly the file's size with nothing
// appended. It stays valid for the whole run.
std::string_view CatalogueImage() {
  return std::string_view(corvane_catalogue_image_begin,
                          static_cast<size_t>(corvane_catalogue_image_end - corvane_catalogue_image_begin));
}

}  // namespace resources
