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

// The route tab's worded pictures: "List All Units" on white (clear) and on
// red (checked), 96 x 16; "Good" in blue on white and "Bad" in magenta on
// black, 32 x 16.
enum class RouteImage { ListAll, ListAllChecked, Good, Bad };
std::string_view RouteImagePng(RouteImage image);

// The four frames (0 to 3) of the "Connecting" window's animation and of
// the log upload window's, 32 pixels; "" for any other frame.
std::string_view ConnectingFramePng(int frame);
std::string_view UploadFramePng(int frame);
// The firmware manager's window icon, 32 pixels.
std::string_view FirmwareIconPng();
// The item picture of the unit properties tree, 16 pixels.
std::string_view PropertiesImagePng();
// The Elgal card tree's item picture and its selected form, 16 pixels.
std::string_view ElgalItemPng(bool selected);

}  // namespace resources
