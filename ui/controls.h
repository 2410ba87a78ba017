#pragma once
// Handles on the controls of a dialog, found by id. A handle is a small
// value that points at the live control; it is valid while the dialog's
// window exists. Changing a combo selection, a tab, a check box or a
// check-list tick from code fires no notification; changing an edit's text
// from code fires EN_CHANGE, and selecting list rows or tree items from code
// notifies as the user's selection does (LVN_ITEMCHANGED, TVN_SELCHANGED).
// The report list and the tree have headers of their own
// (ui/report_ctrl.h, ui/tree_ctrl.h).
#include <functional>
#include <string>
#include <vector>

#include "ui/image.h"
#include "ui/types.h"

class QWidget;
class QPainter;

namespace ui {

class Control {
public:
  Control() = default;
  explicit Control(QWidget* widget) : w_(widget) {}
  bool IsValid() const { return w_ != nullptr; }
  QWidget* Widget() const { return w_; }

  int Id() const;
  std::string GetText() const;
  void SetText(const std::string& text);
  int GetInt() const;  // the text read as a decimal number, 0 when it is none
  void SetInt(int value);
  void Enable(bool on = true);
  bool IsEnabled() const;
  void Show(bool on = true);
  bool IsVisible() const;  // its own visible flag, whether or not the dialog is shown
  Rect GetRect() const;    // in the dialog's client pixels
  void Move(const Rect& rect);
  void SetFocus();
  bool HasFocus() const;
  void SetRedraw(bool on);
  void Invalidate();
  // Point size and weight (400 normal, 600 semibold, 700 bold).
  void SetFont(int points, int weight = 400);
  // Point size as a design measured it against the classic 8-point dialog
  // font, in this platform's metrics: scaled by how much wider this
  // platform's 8-point font is, so the text takes the room the design gave
  // it.
  void SetDesignFont(int points, int weight = 400);
  // Font by character height in pixels, as a dialog asks for "16 units high".
  void SetFontPixels(int pixels, int weight = 400);
  // Font by cell height: the largest whose line (ascent and descent) is at
  // most that many pixels, as a font asked for with a positive height is.
  void SetFontCellHeight(int pixels, int weight = 400);
  // A face a design names ("Arial") at a character height in pixels: the
  // face where installed, else an installed family with the same metrics
  // (FontFamilyFor), else the dialog's own family.
  void SetFontFace(const std::string& face, int pixels, int weight = 400);
  // Paints the control now, without waiting for the event loop.
  void UpdateNow();
  // The control as rendered, pixel by pixel.
  struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;  // row by row
    Color At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  };
  Pixels Grab() const;
  // Text and background colours of a static text, edit or button.
  void SetTextColor(Color color);
  void SetBackgroundColor(Color color);
  int TextWidth(const std::string& text) const;  // in the control's font, pixels
  int FontHeight() const;
  // The font as set: its character height in pixels (-1 when it was set in
  // points) and its weight (400 normal, 700 bold).
  int FontPixelSize() const;
  int FontWeight() const;
  // The family the text is drawn in, as the font system resolved it.
  std::string FontFamily() const;
  // True when the caption does not fit its control on one line.
  bool CaptionClipped() const;

protected:
  QWidget* w_ = nullptr;
};

// The installed family that stands in for a face a design names: the face
// itself, else a metric-compatible family ("Arial" -> "Liberation Sans"),
// else "" when neither is installed.
std::string FontFamilyFor(const std::string& face);

class ButtonCtrl : public Control {
public:
  using Control::Control;
  bool GetCheck() const;
  void SetCheck(bool on);  // no notification
  // Shown pressed (the look of a button held down); no notification.
  bool GetState() const;
  void SetState(bool pressed);
  // A picture shown in place of the caption, at its own size; false, and
  // nothing changes, when the bytes are no image.
  bool SetImage(const Image& image);
  Image GetImage() const;  // the picture shown; null when none
};

// The selected part of an edit's text; start == end is the caret without a
// selection.
struct EditSelection {
  int start = 0;
  int end = 0;
  bool operator==(const EditSelection&) const = default;
};

class EditCtrl : public Control {
public:
  using Control::Control;
  void SetReadOnly(bool on);
  // A one-line edit takes at most this many characters; typing or pasting
  // more is refused (not cut afterwards).
  void SetLimitText(int characters);
  // A one-line edit refuses text holding control characters (a pasted line
  // end would otherwise reach a device as a command of its own).
  void RefuseControlCharacters();
  // Lines as shown: a multi-line edit that wraps counts each wrapped line.
  int GetLineCount() const;
  // Positions are byte offsets into the UTF-8 text the control shows (as
  // GetWindowText returns it), so an offset counted on that text lands where
  // it was meant; one inside a character moves to the character's start.
  // end -1 is the end of the text, start -1 drops the selection and leaves
  // the caret where it is; start > end are swapped; offsets past the end
  // stop at it. The caret goes to end. No notification.
  void SetSel(int start, int end);
  EditSelection GetSel() const;
};

// Combo box (drop-down list) and list box share their item calls.
class ListCtrlBase : public Control {
public:
  using Control::Control;
  int AddString(const std::string& text);  // sorted controls insert in order, ignoring case
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);  // remaining count, -1 when out of range
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;  // -1 when none
  int SetCurSel(int index);  // no notification; -1 clears
  std::string GetItemText(int index) const;
  int FindStringExact(const std::string& text) const;  // case ignored, -1 when absent
  int SelectString(const std::string& text);
  void SetItemData(int index, std::intptr_t data);
  std::intptr_t GetItemData(int index) const;
  // A combo box's dropped list: at most this many pixels high, as many
  // whole items as fit (at least one); 0 before one is set. List boxes
  // ignore it.
  void SetDroppedHeight(int pixels);
  int GetDroppedHeight() const;
  int VisibleDroppedItems() const;
};
using ComboCtrl = ListCtrlBase;

// A list box; one made with kMultiSelect keeps several items selected.
class ListBoxCtrl : public ListCtrlBase {
public:
  using ListCtrlBase::ListCtrlBase;
  int GetSelCount() const;
  std::vector<int> GetSelItems() const;  // ascending
  // Adds the item to the selection or takes it out (a single-selection
  // list keeps only the last one); no notification; false past the end.
  bool SetSel(int index, bool on);
};

// A list box whose items carry a tick the user sets and clears (with the
// mouse or the space bar): CLBN_CHKCHANGE with the item's index.
class CheckListCtrl : public ListCtrlBase {
public:
  using ListCtrlBase::ListCtrlBase;
  bool GetCheck(int index) const;  // false also for an index past the end
  bool SetCheck(int index, bool on);  // no notification; false for an index past the end
};

// A static picture (an icon or bitmap). A click on it is STN_CLICKED.
class PictureCtrl : public Control {
public:
  using Control::Control;
  bool SetImage(const Image& image);  // false, and the old picture stays, when the bytes are no image
  void Clear();                        // shows nothing
  bool HasImage() const;
  Image GetImage() const;  // the picture shown; null when none
};

// The bar between two panes of controls, placed in the template between
// them: a bar taller than wide moves sideways between left and right panes,
// otherwise up and down. Dragging it sizes the panes and raises SPN_MOVED.
class SplitterCtrl : public Control {
public:
  using Control::Control;
  // The controls on each side; false when an id is not in the dialog.
  bool SetPanes(const std::vector<int>& before, const std::vector<int>& after, int minBefore = 20, int minAfter = 20);
  int GetPos() const;  // the bar's left (or top) edge in the dialog's client pixels
  int SetPos(int pos);  // no notification; returns where it went within the panes' minimum sizes
};

class Painter {
public:
  explicit Painter(QPainter* painter) : p_(painter) {}
  enum Align : unsigned { kLeft = 0, kCenter = 1, kRightAlign = 2 };
  void FillRect(const Rect& rect, Color color);
  // Single line, vertically centred, no mnemonic processing.
  void DrawText(const Rect& rect, const std::string& text, Color color, unsigned align);
  void DrawFocusRect(const Rect& rect);
  int TextWidth(const std::string& text) const;

private:
  QPainter* p_;
};

class TabCtrl : public Control {
public:
  using Control::Control;
  int InsertItem(int index, const std::string& text);
  int GetItemCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);  // no notification; returns the previous
  void DeleteAllItems();
};

class ProgressCtrl : public Control {
public:
  using Control::Control;
  void SetRange(int low, int high);
  void SetPos(int pos);
  int GetPos() const;
  int GetUpper() const;
  void SetStep(int step);
  int StepIt();  // returns the previous position
};

class SpinCtrl : public Control {
public:
  using Control::Control;
  void SetRange(int low, int high);
  void SetPos(int pos);
  int GetPos() const;
};

}  // namespace ui
