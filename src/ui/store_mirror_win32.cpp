#include "ui/store_mirror.h"

#include <utility>

#include "ui/runtime.h"
#include "ui/runtime_services_win32.h"

namespace tavelo {

namespace {

bool ChangedElsewhere(ControlRef ref) {
    WindowState& w = WindowStateOf(ref.window);
    if (!w.loaded || ref.control < 0 || ref.control >= static_cast<int>(w.controls.size()))
        return false;
    const ControlInstance& c = w.controls[ref.control];
    return c.hwnd && c.impl && c.impl->TextChangedElsewhere();
}

}  // namespace

void StoreMirror::Set(Text text) {
    // A text ends at its first zero byte, as in the store.
    if (const size_t zero = text.find('\0'); zero != Text::npos) text.resize(zero);
    value_ = std::move(text);
    SetText(store_, value_);
}

const Text& StoreMirror::Get() {
    if (ChangedElsewhere(store_)) value_ = GetText(store_);
    return value_;
}

}  // namespace tavelo
