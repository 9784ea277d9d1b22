/*
 * Maps a window id to its constant definition, with the main window as the fallback.
 */
#include "ui/forms.h"

const WindowDef& DefinitionOf(WindowId id) {
    switch (id) {
        case WindowId::Update:
            return definitions::kUpdateWindow;
        case WindowId::List:
            return definitions::kListWindow;
        case WindowId::Main:
            break;
    }
    return definitions::kMainWindow;
}
