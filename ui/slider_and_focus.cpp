/*
 * Supplies a program-wide event filter that turns a line edit's focus changes into EN_SETFOCUS and
 * EN_KILLFOCUS notifications, and builds the horizontal slider whose user moves raise
 * TRBN_POSCHANGED. SliderCtrl's setters block the slider's signals so changes from code raise
 * nothing. Its getters return 0 when the control's widget is not a QSlider.
 */
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "ui/internal_widgets.h"
#include "ui/slider_ctrl.h"

namespace ui {
namespace {

class FocusFilter : public QObject {
public:
  // Only QLineEdit objects are handled, and the filter always returns false, so every event still
  // reaches the watched object.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    if (event->type() == QEvent::FocusIn) {
      RaiseNotify(edit, EN_SETFOCUS);
    } else if (event->type() == QEvent::FocusOut) {
      // Only a move to another control: a box or menu that takes the focus
      // while the edit's handler runs must not leave it a second time.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) RaiseNotify(edit, EN_KILLFOCUS);
    }
    return false;
  }
};

}  // namespace

QObject* FocusNotifier() {
  static FocusFilter* filter = new FocusFilter;  // lives as long as the program's widgets
  return filter;
}

QWidget* MakeSlider(QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  slider->setPageStep(1);
  // The new value goes as RaiseNotify's third argument; the slider is the connection's context, so
  // the connection ends with it.
  QObject::connect(slider, &QSlider::valueChanged, slider, [slider](int value) { RaiseNotify(slider, TRBN_POSCHANGED, value); });
  return slider;
}

void SliderCtrl::SetRange(int low, int high) {
  if (auto* slider = qobject_cast<QSlider*>(w_)) {
    QSignalBlocker block(slider);
    slider->setRange(low, high);
  }
}

void SliderCtrl::SetPos(int pos) {
  if (auto* slider = qobject_cast<QSlider*>(w_)) {
    QSignalBlocker block(slider);
    slider->setValue(pos);
  }
}

int SliderCtrl::GetPos() const {
  auto* slider = qobject_cast<QSlider*>(w_);
  return slider ? slider->value() : 0;
}

int SliderCtrl::GetRangeMin() const {
  auto* slider = qobject_cast<QSlider*>(w_);
  return slider ? slider->minimum() : 0;
}

int SliderCtrl::GetRangeMax() const {
  auto* slider = qobject_cast<QSlider*>(w_);
  return slider ? slider->maximum() : 0;
}

}  // namespace ui
