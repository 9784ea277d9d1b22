// Binds the handler identifiers of the window definitions to the routines of
// the subsystems.
#include "app/program_main.h"
#include "app/service_host.h"
#include "app/spanning_handlers.h"
#include "catalogue/catalogue_load.h"
#include "catalogue/catalogue_search.h"
#include "catalogue/docking.h"
#include "player/browser_navigated.h"
#include "player/main_window_shell.h"
#include "player/play_action.h"
#include "update/update_window.h"
#include "update/version_check.h"

namespace tavelo {

namespace {

// Fits a routine without parameters to the handler signature. The routine is a template argument,
// so each one gets a function of its own whose address can stand in the table; the event's
// arguments are dropped.
template <void (*Routine)()>
void Plain(const EventArgs&) {
    Routine();
}

// A routine that talks to the service.
template <void (*Routine)(std::string_view)>
void Served(const EventArgs&) {
    Routine(ServiceHost());
}

// This routine needs the key code out of the event, so it cannot go through Plain.
void SearchKey(const EventArgs& args) {
    SearchKeyPressed(args.keyCode);
}

}  // namespace

const HandlerTable& ProgramHandlers() {
    static const HandlerTable table = [] {
        HandlerTable t{};
        auto bind = [&t](HandlerId id, HandlerRoutine routine) {
            t[static_cast<size_t>(id)] = routine;
        };
        bind(HandlerId::MainWindowCreated, Plain<MainWindowCreated>);
        bind(HandlerId::MainWindowMoved, Plain<MainWindowMoved>);
        bind(HandlerId::MainWindowActivated, Plain<MainWindowActivated>);
        bind(HandlerId::UpdateNoClicked, Plain<UpdateNoClicked>);
        bind(HandlerId::UpdateYesClicked, Plain<UpdateYesClicked>);
        bind(HandlerId::CloseClicked, Plain<CloseClicked>);
        bind(HandlerId::TitleDrag, Plain<TitleDrag>);
        bind(HandlerId::MinimiseClicked, Plain<MinimiseClicked>);
        bind(HandlerId::PlayButtonClicked, Served<PlayButtonClicked>);
        bind(HandlerId::LinkBoxPressed, Plain<LinkBoxPressed>);
        bind(HandlerId::OnBrowserNavigated, Plain<OnBrowserNavigated>);
        bind(HandlerId::UpdateWindowCreated, Served<UpdateWindowCreated>);
        bind(HandlerId::ProgressTick, Plain<ProgressTick>);
        bind(HandlerId::ListWindowCreated, Served<ListWindowCreated>);
        bind(HandlerId::SearchButtonClicked, Plain<SearchButtonClicked>);
        bind(HandlerId::SearchKeyPressed, SearchKey);
        bind(HandlerId::RefreshClicked, Served<RefreshClicked>);
        bind(HandlerId::EntryDoubleClicked, Plain<EntryDoubleClicked>);
        bind(HandlerId::ListTitlePressed, Plain<ListTitlePressed>);
        return t;
    }();
    return table;
}

}  // namespace tavelo
