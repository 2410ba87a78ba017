// Embeds the built relay program, as the catalogue image is embedded.
#include "resources/conrelay/relay_image.h"

#ifndef CORVANE_RELAY_IMAGE_PATH
#error "CORVANE_RELAY_IMAGE_PATH must name the built relay program"
#endif

// As with the catalogue image, .incbin places the built relay program between two global labels in
// read-only data, so nothing is read from disk at run time.
__asm__(".section .rodata\n"
        ".balign 16\n"
        ".global corvane_relay_image_begin\n"
        "corvane_relay_image_begin:\n"
        ".incbin \"" CORVANE_RELAY_IMAGE_PATH "\"\n"
        ".global corvane_relay_image_end\n"
        "corvane_relay_image_end:\n"
        ".previous\n");

extern "C" const char corvane_relay_image_begin[];
extern "C" const char corvane_relay_image_end[];

namespace resources {

// The view points straight at the embedded bytes; its size is the relay file's size.
std::string_view RelayImage() {
  return std::string_view(corvane_relay_image_begin,
                          static_cast<size_t>(corvane_relay_image_end - corvane_relay_image_begin));
}

}  // namespace resources
