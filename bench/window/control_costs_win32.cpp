// What the system controls cost under Wine for the catalogue's sizes, on
// scratch windows outside the program: writing and reading the 2 MB link
// text in a multi-line edit control and in a plain window that only keeps
// its text, and emptying a tree view of 5 050 to 20 200 items three ways.
// Usage: control_costs [RUNS]
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing_win32.h"
#include "generated_catalogue.h"

namespace {

// Measures single window calls on throwaway controls, so that their cost can be told apart from
// the program's own work. The main function registers the window classes first, since creating a
// window of an unregistered class fails, then converts the generated texts once, outside every
// measurement. TextCosts and TreeCosts create their controls, take NowMs around the call of
// interest and print a row per case. Wide turns code page 936 bytes into UTF-16 in two passes, the
// first of which only counts the characters needed.
std::wstring Wide(const std::string& gbk) {
    int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
    return wide;
}

// Sole owner of a window handle. Copying is deleted because two owners would destroy the same
// window twice. A null handle, as left by a failed creation, is skipped.
class Window {
  public:
    explicit Window(HWND hwnd) : hwnd_(hwnd) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    HWND get() const { return hwnd_; }
    // Gives up ownership: the caller must destroy the window, and the destructor then does
    // nothing.
    HWND release() {
        HWND h = hwnd_;
        hwnd_ = nullptr;
        return h;
    }

  private:
    HWND hwnd_;
};

// Windows of this class run on DefWindowProcW alone, which stores the text it is given without
// laying out lines.
const wchar_t kStoreClass[] = L"TaveloBenchTextStore";

const wchar_t kLookingParentClass[] = L"TaveloBenchLookingParent";
const wchar_t kLookProp[] = L"TaveloBenchProp";

// A parent that looks up a window property of the sender of every
// notification, as a parent that maps child windows to its records does.
LRESULT CALLBACK LookingParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The result is dropped because only the time of the lookup matters. A tree view notifies its
    // parent about each deleted item, so emptying a large tree comes through here once per item.
    if (msg == WM_NOTIFY) GetPropW(reinterpret_cast<NMHDR*>(lp)->hwndFrom, kLookProp);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterStoreClass() {
    WNDCLASSW looking{};
    looking.lpfnWndProc = LookingParentProc;
    looking.hInstance = GetModuleHandleW(nullptr);
    looking.lpszClassName = kLookingParentClass;
    RegisterClassW(&looking);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kStoreClass;
    RegisterClassW(&wc);
}

// A plain STATIC window does no property lookup on notifications, which makes it the baseline for
// the looking parent.
HWND MakeParent() {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"scratch", WS_POPUP | WS_VISIBLE, 0, 0, 300, 600,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return hwnd;
}

// Clears what one run left in the queue so that it does not burden the next. TranslateMessage is
// left out because no keyboard input is expected.
void DrainMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Set and get of one text in one window kind, placed outside the parent's
// visible area as the program's store boxes are.
void TextCosts(const char* kind, const wchar_t* windowClass, DWORD style, HWND parent,
               const std::wstring& text, int runs) {
    // At y = 2000 the box lies below the parent's height of 600 and is clipped away entirely, so
    // painting stays out of the figures although the box has the visible style.
    Window box(CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 2000, 200,
                               100, parent, nullptr, GetModuleHandleW(nullptr), nullptr));
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    SendMessageW(box.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Zero asks an edit control for its largest limit. The text-keeping window hands this message
    // to DefWindowProcW, which ignores it.
    SendMessageW(box.get(), EM_SETLIMITTEXT, 0, 0);
    std::vector<double> set, get;
    for (int i = 0; i < runs; ++i) {
        // Done before the clock starts, so that each timed write begins with an empty window and
        // releasing the old text is not charged to it.
        SetWindowTextW(box.get(), L"");
        double t0 = NowMs();
        SetWindowTextW(box.get(), text.c_str());
        double t1 = NowMs();
        // One extra character for the terminator, which GetWindowTextW writes but does not count.
        // Allocating and zeroing this buffer falls between t1 and t2 and so belongs to the get
        // time.
        std::wstring back(text.size() + 1, L'\0');
        int got = GetWindowTextW(box.get(), back.data(), static_cast<int>(back.size()));
        double t2 = NowMs();
        set.push_back(t1 - t0);
        get.push_back(t2 - t1);
        // A short read is reported, yet its times stay in the table.
        if (got != static_cast<int>(text.size())) std::fprintf(stderr, "%s: read %d\n", kind, got);
        DrainMessages();
    }
    std::string name = std::string(kind) + ": set";
    PrintRow(name.c_str(), set, "ms");
    name = std::string(kind) + ": get";
    PrintRow(name.c_str(), get, "ms");
    // The control does not own its font and still refers to it, so the window goes first. Using
    // release keeps the destructor from destroying it a second time.
    DestroyWindow(box.release());
    DeleteObject(font);
}

// The caller owns the returned tree. Names are handed out in sequence, 100 per category: 50
// categories use the first 5000 names and give 5050 items. If the names run out, the remaining
// categories stay empty.
HWND FilledTree(HWND parent, int categories, const std::vector<std::wstring>& names) {
    HWND tree =
        CreateWindowExW(0, WC_TREEVIEWW, L"",
                        WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0,
                        49, 232, 514, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Redraw is never switched back on, so the deletions timed later do not include painting.
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    size_t next = 0;
    for (int k = 0; k < categories; ++k) {
        std::wstring category = L"分类" + std::to_wstring(k);
        // One structure serves the category and all its entries. Only parent and text change
        // between inserts, while the image numbers and the item parameter remain zero.
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = category.data();
        auto top = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        for (int e = 0; e < kEntriesPerCategory && next < names.size(); ++e, ++next) {
            // The structure wants a writable pointer, hence the copy. It need only live through
            // the call, because the tree keeps its own copy of the text.
            std::wstring name = names[next];
            insert.hParent = top;
            insert.item.pszText = name.data();
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
        }
    }
    return tree;
}

void TreeCosts(HWND parent, const std::vector<std::wstring>& names, int runs) {
    // Doubling the size shows how the cost grows: time proportional to the items would double from
    // 5050 to 10100 and again to 20200, while quadratic time would quadruple.
    for (int categories : {50, 100, 200}) {
        std::vector<double> all;
        for (int i = 0; i < runs; ++i) {
            HWND tree = FilledTree(parent, categories, names);
            double t0 = NowMs();
            // Deleting TVI_ROOT removes all items in one message. Filling the tree before and
            // destroying it after are both outside the clock.
            SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
            all.push_back(NowMs() - t0);
            DestroyWindow(tree);
        }
        std::string name = "tree, delete root, " +
                           std::to_string(categories * (kEntriesPerCategory + 1)) + " items";
        PrintRow(name.c_str(), all, "ms");
    }
    std::vector<double> backwards, destroy;
    for (int i = 0; i < runs; ++i) {
        HWND tree = FilledTree(parent, kCategories, names);
        double t0 = NowMs();
        // The last items first.
        while (HTREEITEM last = reinterpret_cast<HTREEITEM>(
                   SendMessageW(tree, TVM_GETNEXTITEM, TVGN_LASTVISIBLE, 0))) {
            // With no category expanded, the last visible item is already a top-level one. The
            // climb ensures that a whole branch is deleted even if the search lands on an entry.
            HTREEITEM top = last;
            while (HTREEITEM up = reinterpret_cast<HTREEITEM>(SendMessageW(
                       tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(top))))
                top = up;
            // Takes the category's 100 entries along, so 200 passes empty the tree and the next
            // search returns null, which ends the loop.
            SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top));
        }
        backwards.push_back(NowMs() - t0);
        DestroyWindow(tree);

        tree = FilledTree(parent, kCategories, names);
        t0 = NowMs();
        // Timed on a full tree, so freeing the items is included along with the window.
        DestroyWindow(tree);
        destroy.push_back(NowMs() - t0);
    }
    PrintRow("tree, top-level items last to first, 20200", backwards, "ms");
    PrintRow("tree, DestroyWindow, 20200 items", destroy, "ms");

    Window looking(CreateWindowExW(0, kLookingParentClass, L"", WS_POPUP | WS_VISIBLE, 300, 0, 300,
                                   600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    std::vector<double> withLookup;
    for (int i = 0; i < runs; ++i) {
        HWND tree = FilledTree(looking.get(), kCategories, names);
        // Set on the tree because the parent looks at the sender of the notification. It is
        // removed again before the tree is destroyed, as window properties should be.
        SetPropW(tree, kLookProp, tree);
        double t0 = NowMs();
        SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        withLookup.push_back(NowMs() - t0);
        RemovePropW(tree, kLookProp);
        DestroyWindow(tree);
    }
    PrintRow("tree, delete root, parent calls GetPropW", withLookup, "ms");
    std::vector<double> props;
    for (int i = 0; i < runs; ++i) {
        double t0 = NowMs();
        // As many calls as the full tree has items. This window never receives the property, so
        // every lookup comes back null. The row helps judge how much of the preceding one is the
        // lookup itself.
        for (int k = 0; k < 20200; ++k) GetPropW(looking.get(), kLookProp);
        props.push_back(NowMs() - t0);
    }
    PrintRow("GetPropW, 20200 calls", props, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    if (runs < 1) runs = 1;
    // Registers the tree view class, which must exist before FilledTree creates its first tree.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    RegisterStoreClass();
    const Catalogue c = MakeCatalogue();
    const std::wstring links = Wide(c.links), entries = Wide(c.entries);
    std::vector<std::wstring> names;
    for (const std::string& name : c.names) names.push_back(Wide(name));

    Window parent(MakeParent());
    PrintHeader();
    // ES_AUTOHSCROLL keeps a multi-line edit from wrapping. Without it, lines would be broken at
    // the box's width of 200 and that work would enter the times.
    const DWORD multiLine =
        ES_LEFT | ES_AUTOHSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    TextCosts("multi-line EDIT, 0.4 MB entries", L"EDIT", multiLine, parent.get(), entries, runs);
    TextCosts("multi-line EDIT, 2 MB links", L"EDIT", multiLine, parent.get(), links, runs);
    // Same text as the row before, so the difference between the two is what the edit control adds
    // to mere storage.
    TextCosts("text-keeping window, 2 MB links", kStoreClass, 0, parent.get(), links, runs);
    TreeCosts(parent.get(), names, runs);
    return 0;
}
