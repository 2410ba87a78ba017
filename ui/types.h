#pragma once
// Plain values shared by dialogs and the framework: geometry, colours, the
// notification and message codes dialog code is written against, and the
// standard button ids. No Qt here, so dialog code compiles without it.
#include <cstdint>
#include <string>

namespace ui {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  void Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Color&) const = default;
};
constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color{r, g, b}; }

enum class SystemColor { Window, WindowText, Highlight, HighlightText };
Color GetSystemColor(SystemColor which);

// Standard command ids of dialog buttons.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Private window messages: dialogs define theirs as WM_USER + n or WM_APP + n.
enum : unsigned { WM_USER = 0x0400, WM_APP = 0x8000 };

// Notifications, as (code, control id) pairs of a message map.
enum Notification : int {
  BN_CLICKED = 1,
  BN_DOUBLECLICKED,
  EN_CHANGE,
  EN_KILLFOCUS,
  CBN_SELCHANGE,
  CBN_CLOSEUP,
  CBN_DROPDOWN,
  CBN_EDITCHANGE,
  LBN_SELCHANGE,
  LBN_DBLCLK,
  NM_CLICK,
  NM_DBLCLK,
  NM_RCLICK,
  LVN_ITEMCHANGED,
  LVN_COLUMNCLICK,
  LVN_ODFINDITEM,
  LVN_KEYDOWN,
  TVN_SELCHANGED,
  TVN_ITEMEXPANDED,
  TCN_SELCHANGE,
  UDN_DELTAPOS,
  kMenuCommand,  // a menu item was chosen; the id is the item's
};

// Handle of a tree item; 0 is "no item" (also the root's parent).
using TreeItem = std::uintptr_t;
constexpr TreeItem kNoItem = 0;

// What a notification carries besides its code and control id.
struct Notify {
  int code = 0;
  int id = 0;
  int item = -1;         // list row / combo index / tab index
  int subItem = -1;      // list column
  TreeItem treeItem = kNoItem;
  Point point;           // where a mouse notification happened, screen coordinates
  int delta = 0;         // spin change
  std::string text;      // LVN_ODFINDITEM: the text searched for
  LResult result = 0;    // handler's answer (LVN_ODFINDITEM: row found or -1)
};

}  // namespace ui
