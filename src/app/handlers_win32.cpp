// Binds the handler identifiers of the window definitions to the routines of
// the subsystems.
#include "app/program_main.h"

namespace {

constexpr size_t Slot(HandlerId id) { return static_cast<size_t>(id); }

}  // namespace

const HandlerTable& ProgramHandlers() {
    static const HandlerTable table = [] {
        HandlerTable t{};
        (void)Slot;
        return t;
    }();
    return table;
}
