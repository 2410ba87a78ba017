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
  LVN_KEYDOWN,       // Notify::key; result non-zero: the list does nothing more with the key
  TVN_SELCHANGED,
  TVN_ITEMEXPANDED,  // Notify::action says which (kTreeExpand, kTreeCollapse)
  TVN_KEYDOWN,       // Notify::key; result non-zero: the tree does nothing more with the key
  TVN_BEGINLABELEDIT,  // result non-zero: no editing
  TVN_ENDLABELEDIT,    // Notify::text; result non-zero: the tree takes the new label
  TVN_BEGINDRAG,       // result non-zero: no dragging
  TVN_DROPITEM,        // Notify::treeItem dropped on Notify::dropTarget; the dialog moves it, or not
  TCN_SELCHANGE,
  UDN_DELTAPOS,
  CLBN_CHKCHANGE,      // a check-list item was ticked or cleared by the user; Notify::item
  SPN_MOVED,           // a splitter was dragged; Notify::item is its new position
  kMenuCommand,  // a menu item was chosen; the id is the item's
  EN_SETFOCUS,      // an edit gained the keyboard focus
  TRBN_POSCHANGED,  // the user moved a slider; Notify::item is its new position
};
// A clickable static image tells its clicks as a button does.
constexpr int STN_CLICKED = BN_CLICKED;

// Notify::action of TVN_ITEMEXPANDED.
enum : int { kTreeCollapse = 1, kTreeExpand = 2 };

// Keys as dialog code names them: letters and digits are their upper-case
// ASCII codes, the rest as below.
enum VirtualKey : int {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_F1 = 0x70,
  VK_F2 = 0x71,
  VK_F3 = 0x72,
  VK_F4 = 0x73,
  VK_F5 = 0x74,
  VK_F10 = 0x79,
  VK_F12 = 0x7B,
};

// A key pressed, as the dialog's key filter and the key notifications see it.
struct KeyPress {
  int key = 0;            // VirtualKey or an upper-case letter or digit; 0 for keys without a code
  bool shift = false;
  bool control = false;
  bool alt = false;
  int controlId = 0;      // the control that has it; 0 the dialog itself
};

// Handle of a tree item; 0 is "no item" (also the root's parent). Handles
// are serial numbers never given out twice: one kept after its item was
// deleted or rebuilt is refused as "no item", it never reaches freed memory.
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
  int key = 0;           // LVN_KEYDOWN, TVN_KEYDOWN: the VirtualKey
  int action = 0;        // TVN_ITEMEXPANDED: kTreeExpand or kTreeCollapse
  TreeItem dropTarget = kNoItem;  // TVN_DROPITEM: the item dropped on
  std::string text;      // LVN_ODFINDITEM: the text searched for; TVN_ENDLABELEDIT: the new label
  LResult result = 0;    // handler's answer (LVN_ODFINDITEM: row found or -1)
};

}  // namespace ui
