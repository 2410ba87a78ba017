#pragma once
// The program's own pictures, drawn at build time (draw_icons.cpp) and
// carried as PNG bytes.
#include <string_view>

namespace resources {

// The program icon: windows, dialogs and the About box.
std::string_view ProgramIconPng(int size);  // 32 or 64 pixels; 64 for any other size

// Item pictures of the system tree, 16 pixels, in the order of TreeImage.
enum class TreeImage { System, Unit, Card, Io };
std::string_view TreeImagePng(TreeImage image);

}  // namespace resources
