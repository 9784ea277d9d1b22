// The catalogue at scale on real windows: a generated catalogue of 20 000
// entries in 200 categories with a 2 MB link file, served by a loopback
// server in this process. Times LoadCatalogue whole, its fetches, the part
// after the fetches step by step, one EntryDoubleClicked lookup of the last
// entry, and reports the process's memory after the build.
// Usage: catalogue_window [RUNS]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tests/support/loopback_server_win32.h"
#include "app/program_main.h"
#include "app/service_host.h"
#include "app/spanning_handlers.h"
#include "bench_timing_win32.h"
#include "generated_catalogue.h"
#include "catalogue/catalogue_load.h"
#include "catalogue/catalogue_search.h"
#include "catalogue/text_between.h"
#include "catalogue/tree_build.h"
#include "net/remote_text_win32.h"
#include "net/service_address.h"
#include "player/play_action.h"
#include "forms/forms.h"
#include "ui/runtime.h"

using namespace tavelo;
using namespace forms;

namespace {

// Starts the program's windows against a server in the same process, with the ListWindow created
// handler wrapped so that the first load is timed. It then repeats the load whole, the fetches
// alone and the later steps alone, and after that the double-click lookup, whole and in steps.
// Times collect in vectors with one element per run, and the table is printed only once the checks
// on item counts and the link have passed.
constexpr uint16_t kPort = 18791;  // the service host this executable is built for
struct Memory {
    double pagefileMiB = 0, workingSetMiB = 0, peakWorkingSetMiB = 0;
};

// Usage in MiB at the moment of the call, apart from the peak, which covers the process's whole
// life. If the query fails, the zeros from the member initialisers are returned.
Memory ProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    Memory m;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        m.pagefileMiB = counters.PagefileUsage / 1048576.0;
        m.workingSetMiB = counters.WorkingSetSize / 1048576.0;
        m.peakWorkingSetMiB = counters.PeakWorkingSetSize / 1048576.0;
    }
    return m;
}

// The work's own result is dropped, so callers capture by reference and store what they need in
// variables declared outside the lambda.
template <typename Work>
double TimeMs(Work work) {
    double begin = NowMs();
    work();
    return NowMs() - begin;
}

// The steps that LoadCatalogue takes after its fetches, on the same runtime
// calls, each timed on its own.
struct AfterFetchTimes {
    // One element per replay in each vector, so equal indexes belong to the same run. The total
    // spans the whole sequence and thus exceeds the sum of the steps slightly.
    std::vector<double> total, writeBoxes, writeCategories, writeEntries, writeLinks, readBoxes,
        build, clear, addItems, expandAndRedraw;
};

void AfterFetches(const Catalogue& c, AfterFetchTimes& t) {
    const ControlRef tree = ListWindow::树型框1;
    const double begin = NowMs();
    t.writeCategories.push_back(TimeMs([&] { SetText(ListWindow::编辑框1, c.categories); }));
    t.writeEntries.push_back(TimeMs([&] { SetText(ListWindow::编辑框2, c.entries); }));
    t.writeLinks.push_back(TimeMs([&] { SetText(ListWindow::编辑框3, c.links); }));
    // A sum of the three times just pushed, not a measurement of its own, so it has to follow
    // them.
    t.writeBoxes.push_back(t.writeCategories.back() + t.writeEntries.back() + t.writeLinks.back());
    // Held until TreeEndUpdate below, so that clearing and adding 20 200 items happen inside one
    // update. This call counts in the total but in none of the steps.
    TreeBeginUpdate(tree);
    t.clear.push_back(TimeMs([&] { TreeClear(tree); }));
    // Declared outside the timed lambdas because the build needs them afterwards. They and the
    // built catalogue are freed after the total is taken, so their release is not in it.
    Text entries, categories;
    // The build gets the texts as the boxes return them, not straight from the generated
    // catalogue, so the cost of the round trip shows up here.
    t.readBoxes.push_back(TimeMs([&] {
        entries = GetText(ListWindow::编辑框2);
        categories = GetText(ListWindow::编辑框1);
    }));
    CatalogueTree catalogue;
    t.build.push_back(TimeMs([&] { catalogue = BuildCatalogueTree(entries, categories); }));
    t.addItems.push_back(TimeMs([&] {
        // The parent index is passed on unchanged as an index into the control. That works because
        // the tree was just cleared and the items are added in list order; a negative parent marks
        // a category.
        for (const CatalogueItem& item : catalogue.items) {
            if (item.parent < 0)
                TreeAddTopLevel(tree, item.text);
            else
                TreeAddItem(tree, item.parent, item.text);
        }
    }));
    // Expansion is skipped when the build names no item. UpdateWindow makes a pending paint run at
    // once, so the drawing is charged to this step and not to the next time messages are pumped.
    t.expandAndRedraw.push_back(TimeMs([&] {
        if (catalogue.expandIndex) TreeExpand(tree, *catalogue.expandIndex);
        TreeEndUpdate(tree);
        ::UpdateWindow(WindowHandle(tree));
    }));
    t.total.push_back(NowMs() - begin);
}

struct LookupTimes {
    std::vector<double> total, selection, itemText, readLinkBox, between, chosenBox, play;
};

// The steps of EntryDoubleClicked on the same runtime calls, each timed.
void LookupSteps(LookupTimes& t) {
    const ControlRef tree = ListWindow::树型框1;
    const double begin = NowMs();
    // Each step feeds the next: the selected index gives the name, the name finds the link in the
    // box's text, and the link is played. The selection must already be made, which TimeLookups
    // does.
    int selected = 0;
    t.selection.push_back(TimeMs([&] { selected = TreeSelection(tree); }));
    Text name, links, link;
    t.itemText.push_back(TimeMs([&] { name = TreeItemText(tree, selected); }));
    t.readLinkBox.push_back(TimeMs([&] { links = GetText(ListWindow::编辑框3); }));
    t.between.push_back(TimeMs([&] { link = TextBetween(links, name, "[结束]", 0, false); }));
    t.chosenBox.push_back(TimeMs([&] {
        SetText(ListWindow::编辑框4, link);
        link = GetText(ListWindow::编辑框4);
    }));
    t.play.push_back(TimeMs([&] {
        SetVisible(MainWindow::图片框4, false);
        SetText(MainWindow::编辑框1, link);
        PlayLink(ServiceHost(), link);
    }));
    t.total.push_back(NowMs() - begin);
}

// Keeps the message loop running for the given time, so that work queued by one run is handled
// before the next is timed. The 10 ms limit on each wait lets the deadline be tested even when no
// message arrives.
void Settle(int ms) {
    double end = NowMs() + ms;
    while (NowMs() < end) {
        PumpWaitingMessages();
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, 0);
    }
}

// Globals, because the handler receives nothing but its event arguments. The time stays 0 until
// the wrapped handler has run.
double gFirstLoad = 0;
HandlerRoutine gListWindowCreated = nullptr;

void TimedListWindowCreated(const EventArgs& args) {
    gFirstLoad = TimeMs([&] { gListWindowCreated(args); });
}

// Returns false in every case, so a caller can report and leave in one statement.
bool Fail(const char* what) {
    std::fprintf(stderr, "wrong result: %s\n", what);
    return false;
}

// What one run measured.
struct Results {
    std::vector<double> whole, fetches, lookup;
    AfterFetchTimes after;
    LookupTimes steps;
    Memory beforeLoad, afterLoad, afterRuns;
};

// The three catalogue paths must match those that TimeRebuilds fetches directly. All responses are
// registered before the windows load, since the first requests come during that load.
void ServeCatalogue(LoopbackServer& server, const Catalogue& c) {
    server.Serve("/gx.txt", {200, "1.9"});
    server.Serve("/zaixian.txt", {200, c.categories});
    server.Serve("/zaixian1.txt", {200, c.entries});
    server.Serve("/liebiao.txt", {200, c.links});
    server.Serve("/index1.php", {200, "<html><body>player</body></html>", "text/html"});
}

void PrintMemory(const char* when, const Memory& m) {
    std::printf("%-44s %10.1f MiB pagefile %8.1f MiB working set (peak %.1f)\n", when,
                m.pagefileMiB, m.workingSetMiB, m.peakWorkingSetMiB);
}

void PrintResults(const Catalogue& c, int runs, const Results& r) {
    std::printf("catalogue: %d categories, %d entries, link file %zu bytes, %d runs\n", kCategories,
                kCategories * kEntriesPerCategory, c.links.size(), runs);
    PrintHeader();
    // A single value, so median, min and max are equal and n is 1.
    PrintRow("LoadCatalogue, first (inside ListWindow load)", {gFirstLoad}, "ms");
    PrintRow("LoadCatalogue, whole", r.whole, "ms");
    PrintRow("  the three fetches alone", r.fetches, "ms");
    PrintRow("  after the fetches (same steps)", r.after.total, "ms");
    PrintRow("    write the three boxes", r.after.writeBoxes, "ms");
    // The sizes and line counts in these labels are fixed text for 200 categories of 100 entries;
    // they do not follow the constants.
    PrintRow("      categories (1.6 KB, 200 lines)", r.after.writeCategories, "ms");
    PrintRow("      entries (0.4 MB, 20 200 lines)", r.after.writeEntries, "ms");
    PrintRow("      links (2 MB, 20 000 lines)", r.after.writeLinks, "ms");
    PrintRow("    clear the tree", r.after.clear, "ms");
    PrintRow("    read the entry and category boxes", r.after.readBoxes, "ms");
    PrintRow("    build (portable)", r.after.build, "ms");
    PrintRow("    add 20 200 items", r.after.addItems, "ms");
    PrintRow("    expand, redraw", r.after.expandAndRedraw, "ms");
    PrintRow("EntryDoubleClicked, the last entry", r.lookup, "ms");
    PrintRow("  same steps, whole", r.steps.total, "ms");
    PrintRow("    tree selection", r.steps.selection, "ms");
    PrintRow("    item text", r.steps.itemText, "ms");
    PrintRow("    read the link box (2 MB)", r.steps.readLinkBox, "ms");
    PrintRow("    TextBetween", r.steps.between, "ms");
    PrintRow("    write and read the chosen-link box", r.steps.chosenBox, "ms");
    PrintRow("    PlayLink and the main link box", r.steps.play, "ms");
    PrintMemory("memory before LoadWindow", r.beforeLoad);
    PrintMemory("memory after the first build", r.afterLoad);
    PrintMemory("memory after all rebuilds", r.afterRuns);
    std::fflush(stdout);
}

// The tree's rebuilds: whole, the fetches alone, the steps after them.
bool TimeRebuilds(const Catalogue& c, int runs, int itemCount, Results& r) {
    const ControlRef tree = ListWindow::树型框1;
    for (int i = 0; i < runs; ++i) {
        r.whole.push_back(TimeMs([] { LoadCatalogue(ServiceHost()); }));
        if (TreeCount(tree) != itemCount) return Fail("tree item count after LoadCatalogue");
        Settle(50);
    }
    for (int i = 0; i < runs; ++i) {
        r.fetches.push_back(TimeMs([] {
            FetchRemoteText(ServiceAddress(ServiceHost(), "/zaixian.txt"));
            FetchRemoteText(ServiceAddress(ServiceHost(), "/zaixian1.txt"));
            FetchRemoteText(ServiceAddress(ServiceHost(), "/liebiao.txt"));
        }));
    }
    for (int i = 0; i < runs; ++i) {
        AfterFetches(c, r.after);
        if (TreeCount(tree) != itemCount) return Fail("tree item count after the replay");
        Settle(50);
    }
    return true;
}

// The double-click of the last entry, whole and step by step.
bool TimeLookups(const Catalogue& c, int runs, int chosenIndex, Results& r) {
    const ControlRef tree = ListWindow::树型框1;
    // Computed from the generated text in memory, so comparing it with the box's content also
    // checks that the links survived the server and the link box.
    const std::string expectedLink = TextBetween(c.links, c.names.back(), "[结束]", 0, false);
    // Selected once for both loops, as the lookups read the selection from the tree.
    TreeSelect(tree, chosenIndex);
    if (TreeSelection(tree) != chosenIndex) return Fail("TreeSelect");
    for (int i = 0; i < runs; ++i) {
        // Emptied before each run; otherwise the link left by the previous run would satisfy the
        // check even if this lookup wrote nothing.
        SetText(ListWindow::编辑框4, "");
        r.lookup.push_back(TimeMs(EntryDoubleClicked));
        if (GetText(ListWindow::编辑框4) != expectedLink) return Fail("the link looked up");
        Settle(50);
    }
    for (int i = 0; i < runs; ++i) {
        LookupSteps(r.steps);
        Settle(50);
    }
    return true;
}

bool Run(int runs) {
    const Catalogue c = MakeCatalogue();
    // Categories are items too: 200 * 101 = 20 200, which puts the last entry at index 20 199.
    const int itemCount = kCategories * (kEntriesPerCategory + 1);
    const int chosenIndex = itemCount - 1;  // the last entry: its record comes last

    LoopbackServer server;
    if (!server.Start(kPort)) return Fail("the loopback port is taken");
    ServeCatalogue(server, c);

    HandlerTable handlers = ProgramHandlers();
    // The original handler is saved before its slot is overwritten, or the wrapper would call
    // itself. Both must happen before PrepareProgram receives the table.
    gListWindowCreated = handlers[static_cast<size_t>(HandlerId::ListWindowCreated)];
    handlers[static_cast<size_t>(HandlerId::ListWindowCreated)] = TimedListWindowCreated;
    if (!PrepareProgram(handlers, TAVELO_SERVICE_HOST)) return Fail("PrepareProgram");
    SetExitHook(OnProgramExit);
    Results r;
    r.beforeLoad = ProcessMemory();
    if (!LoadWindow(MainWindow::Self, false)) return Fail("LoadWindow");
    Settle(500);
    if (TreeCount(ListWindow::树型框1) != itemCount)
        return Fail("tree item count after the first load");
    r.afterLoad = ProcessMemory();
    if (!TimeRebuilds(c, runs, itemCount, r)) return false;
    // Taken before the lookups, so the memory they use does not count towards the rebuilds.
    r.afterRuns = ProcessMemory();
    if (!TimeLookups(c, runs, chosenIndex, r)) return false;
    PrintResults(c, runs, r);
    server.Stop();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    // Text that is not a number reads as 0 and becomes one run, so the medians always have a
    // value.
    if (runs < 1) runs = 1;
    // The server and the catalogue are local to Run, so they are gone before the end sequence
    // starts.
    bool ok = Run(runs);
    // The end sequence, so that the windows go the way they go in the program.
    EndProgram(ok ? 0 : 1);
}
