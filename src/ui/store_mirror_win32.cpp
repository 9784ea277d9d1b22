#include "ui/store_mirror.h"

#include "ui/runtime.h"
#include "ui/runtime_services_win32.h"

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
    value_ = TextUpToZero(text);
    SetText(store_, value_);
}

const Text& StoreMirror::Get() {
    if (ChangedElsewhere(store_)) value_ = GetText(store_);
    return value_;
}
