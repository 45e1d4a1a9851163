#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class Window;
class CheckBox;
class Slider;
class TextField;

// Starts the application: loads the interface file Tiltwell.ui from the bundle, makes
// its windows and controls and the delegate object it names, sets the delegate's
// outlets, shows the windows and sends applicationDidFinishLaunching, then runs the
// main run loop. Returns 1, after one error line, when there is no display to open
// or the interface file is missing or does not fit its delegate. SIGTERM, SIGINT
// and SIGHUP end the game as closing its main window does, with status 0.
int applicationMain(int argc, char** argv);

// Ends the run loop (or, during launching, the launch); the application then leaves
// with status.
void terminateApplication(int status);

// Shows a modal message box with a message and its detail until the player
// dismisses it.
void runAlertPanel(const std::string& message, const std::string& detail);

// What the interface file made, by object name; none when there is no object of
// that name and kind.
class InterfaceObjects {
  public:
    virtual ~InterfaceObjects() = default;
    virtual Window* window(const std::string& name) const = 0;
    virtual CheckBox* checkBox(const std::string& name) const = 0;
    virtual Slider* slider(const std::string& name) const = 0;
    virtual TextField* textField(const std::string& name) const = 0;
};

// A delegate class the interface file may name: how to make one, wire it and tell
// it that launching has finished.
struct DelegateClass {
    // Made and wired, or none with the reason in error.
    std::function<std::shared_ptr<void>(const InterfaceObjects&, std::string& error)> make;
    std::function<void(void* delegate)> didFinishLaunching;
};

void registerDelegateClass(const std::string& name, DelegateClass delegateClass);
const DelegateClass* findDelegateClass(const std::string& name);

// An outlet: a member of the delegate set from the interface object of that name.
template <class D> struct Outlet {
    const char* name;
    std::variant<Window * D::*, CheckBox * D::*, Slider * D::*, TextField * D::*> member;
};

namespace outlet_detail {
inline Window* find(const InterfaceObjects& o, const std::string& n, Window*) {
    return o.window(n);
}
inline CheckBox* find(const InterfaceObjects& o, const std::string& n, CheckBox*) {
    return o.checkBox(n);
}
inline Slider* find(const InterfaceObjects& o, const std::string& n, Slider*) {
    return o.slider(n);
}
inline TextField* find(const InterfaceObjects& o, const std::string& n, TextField*) {
    return o.textField(n);
}
inline const char* kindName(Window*) {
    return "window";
}
inline const char* kindName(CheckBox*) {
    return "check box";
}
inline const char* kindName(Slider*) {
    return "slider";
}
inline const char* kindName(TextField*) {
    return "text field";
}
} // namespace outlet_detail

// Registers D under name with its outlet table. D is made with new and lives as long
// as the application; it answers applicationDidFinishLaunching(void*).
template <class D> bool registerDelegate(const std::string& name, std::vector<Outlet<D>> outlets) {
    DelegateClass delegateClass;
    delegateClass.make = [name, outlets](const InterfaceObjects& objects,
                                         std::string& error) -> std::shared_ptr<void> {
        auto delegate = std::make_shared<D>();
        for (const Outlet<D>& outlet : outlets) {
            const bool found = std::visit(
                [&](auto member) {
                    using Pointer = std::remove_reference_t<decltype(delegate.get()->*member)>;
                    Pointer object = outlet_detail::find(objects, outlet.name, Pointer{});
                    if (!object) {
                        error = std::string("the interface file has no ") +
                                outlet_detail::kindName(Pointer{}) + " named \"" + outlet.name +
                                "\" for the outlet of " + name;
                        return false;
                    }
                    delegate.get()->*member = object;
                    return true;
                },
                outlet.member);
            if (!found)
                return nullptr;
        }
        return delegate;
    };
    delegateClass.didFinishLaunching = [](void* delegate) {
        static_cast<D*>(delegate)->applicationDidFinishLaunching(nullptr);
    };
    registerDelegateClass(name, std::move(delegateClass));
    return true;
}
