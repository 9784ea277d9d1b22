// The definitions a program hands the runtime, checked and turned into the
// windows' state: unique names, containers that are picture boxes, bindings
// that name existing controls.
#include <cstring>

#include "ui/runtime_state_win32.h"

namespace tavelo {

namespace {

bool ReadControls(WindowState& state) {
    const WindowDef& def = *state.def;
    state.controls.clear();
    state.controls.resize(def.controls.size());
    for (size_t i = 0; i < def.controls.size(); ++i) {
        const ControlDef& c = def.controls[i];
        for (size_t j = 0; j < i; ++j)
            if (std::strcmp(def.controls[j].name, c.name) == 0) return false;
        if (c.parent) {
            bool found = false;
            for (const ControlDef& p : def.controls)
                if (std::strcmp(p.name, c.parent) == 0 && p.kind == ControlKind::PictureBox)
                    found = true;
            if (!found) return false;
        }
        ControlInstance& inst = state.controls[i];
        inst.window = &state;
        inst.index = static_cast<int>(i);
        inst.def = &c;
        inst.stored = StoredProps{c.left, c.top, c.width, c.height, 0, c.visible, c.disabled, 0};
    }
    return true;
}

bool ReadBindings(const WindowDef& def, std::vector<ResolvedBinding>& bindings) {
    bindings.clear();
    for (const EventBinding& b : def.events) {
        int control = kWindowItself;
        if (b.control) {
            control = -2;
            for (size_t i = 0; i < def.controls.size(); ++i)
                if (std::strcmp(def.controls[i].name, b.control) == 0)
                    control = static_cast<int>(i);
            if (control == -2) return false;
        }
        bindings.push_back({control, b.event, b.handler});
    }
    return true;
}

}  // namespace

bool ReadDefinitions(std::span<const WindowDef* const> windows) {
    Runtime& rt = R();
    // Sized once: the controls point at their window's state.
    if (rt.windows.size() != windows.size()) {
        if (AnyWindowLoaded()) return false;
        rt.windows = std::vector<WindowState>(windows.size());
    }
    rt.bindings.resize(windows.size());
    for (size_t w = 0; w < windows.size(); ++w) {
        if (!windows[w]) return false;
        WindowState& state = rt.windows[w];
        state.id = WindowRef{static_cast<uint8_t>(w)};
        state.def = windows[w];
        const WindowDef& def = *state.def;
        state.stored =
            StoredProps{def.left, def.top, def.width, def.height, 0, def.visible, false, 0};
        if (!ReadControls(state) || !ReadBindings(def, rt.bindings[w])) return false;
    }
    return true;
}

}  // namespace tavelo
