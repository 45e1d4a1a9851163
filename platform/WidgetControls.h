#pragma once

#include "Controls.h"

class QCheckBox;
class QSlider;
class QLineEdit;
class QLabel;

// The interface file's widgets behind the game's controls.

class WidgetCheckBox : public CheckBox {
  public:
    explicit WidgetCheckBox(QCheckBox* box) : box(box) {}
    int state() const override;
    void setState(int state) override;

  private:
    QCheckBox* box;
};

// A slider is integer-valued; its "floatMinimum" and "floatMaximum" properties
// map the integer range onto the float range the game reads.
class WidgetSlider : public Slider {
  public:
    explicit WidgetSlider(QSlider* slider) : slider(slider) {}
    float floatValue() const override;

  private:
    QSlider* slider;
};

class WidgetTextField : public TextField {
  public:
    explicit WidgetTextField(QLineEdit* field) : field(field) {}
    void setStringValue(const std::string& text) override;

  private:
    QLineEdit* field;
};

// A label that the game writes to: its text is shown as it stands, never as rich text.
class WidgetLabel : public TextField {
  public:
    explicit WidgetLabel(QLabel* label);
    void setStringValue(const std::string& text) override;

  private:
    QLabel* label;
};
