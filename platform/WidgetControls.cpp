/*
 * Passes the game's control calls on to Qt widgets held by plain pointers; nothing here deletes a
 * widget, so it must outlive its wrapper.
 */
#include "WidgetControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVariant>

int WidgetCheckBox::state() const {
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return -1;
    default:
        return 0;
    }
}

// Any value other than 1 and -1 clears the box.
void WidgetCheckBox::setState(int state) {
    box->setCheckState(state == 1    ? Qt::Checked
                       : state == -1 ? Qt::PartiallyChecked
                                     : Qt::Unchecked);
}

float WidgetSlider::floatValue() const {
    const QVariant low = slider->property("floatMinimum");
    const QVariant high = slider->property("floatMaximum");
    const int span = slider->maximum() - slider->minimum();
    // Without both properties, or with an empty integer range that would divide by zero, the plain
    // slider value is returned. Otherwise 25 on a 0 to 100 slider mapped to 1 to 3 gives 1.5.
    if (!low.isValid() || !high.isValid() || span <= 0)
        return float(slider->value());
    const double t = double(slider->value() - slider->minimum()) / span;
    return float(low.toDouble() + t * (high.toDouble() - low.toDouble()));
}

void WidgetTextField::setStringValue(const std::string& text) {
    field->setText(QString::fromStdString(text));
}

WidgetLabel::WidgetLabel(QLabel* label) : label(label) {
    label->setTextFormat(Qt::PlainText);
}

void WidgetLabel::setStringValue(const std::string& text) {
    label->setText(QString::fromStdString(text));
}
