#pragma once

#include <string>

#include "platform/Controls.h"

// Plain objects standing in for the interface file's controls.
struct PlainCheckBox : CheckBox {
    int on = 0;
    PlainCheckBox(int on = 0) : on(on) {}
    int state() const override { return on; }
    void setState(int state) override { on = state; }
};

struct PlainSlider : Slider {
    float value = 0;
    PlainSlider(float value = 0) : value(value) {}
    float floatValue() const override { return value; }
};

// Keeps the last text it was given and how often it was set.
struct PlainTextField : TextField {
    std::string text;
    int sets = 0;
    void setStringValue(const std::string& newText) override {
        text = newText;
        ++sets;
    }
};
