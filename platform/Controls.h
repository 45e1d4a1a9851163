#pragma once

#include <string>

// The controls the game polls every frame. The application layer backs them with
// widgets; tests can stand plain objects in for them.
class CheckBox {
  public:
    virtual ~CheckBox() = default;
    virtual int state() const = 0; // 1 when on
    virtual void setState(int state) = 0;
};

class Slider {
  public:
    virtual ~Slider() = default;
    virtual float floatValue() const = 0;
};

class TextField {
  public:
    virtual ~TextField() = default;
    virtual void setStringValue(const std::string& text) = 0;
};
