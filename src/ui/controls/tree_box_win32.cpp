// Tree box: the system tree view. Items are addressed by their index in
// pre-order; the kept texts make reads byte-exact and cheap.
#include <windows.h>
#include <commctrl.h>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/controls/tree_box_win32.h"
#include "base/encoding_win32.h"
#include "ui/gdi_win32.h"
#include "ui/runtime.h"

namespace tavelo {

namespace {

using UniqueImageList = UniqueHandle<HIMAGELIST, ImageList_Destroy>;

// items_ mirrors the system tree in pre-order, and an item's public index is its position there.
// Insert and Clear change tree and list together; a change to only one of them would make indexes
// point at the wrong handles.
class TreeBox : public TreeBoxImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        const ControlDef& d = *self.def;
        DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
        HWND hwnd = CreateSystemControl(self, parent, WC_TREEVIEWW, style);
        if (!hwnd) return nullptr;
        // Must be set before AddTopLevel below, since the tree operations take no ControlInstance
        // and send their messages to hwnd_.
        hwnd_ = hwnd;
        font_ = CreateFontFrom(d.font);
        // The control uses the font without owning it, so font_ keeps it alive; images_ does the
        // same for the image list.
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(font_)), FALSE);
        SendMessageW(hwnd, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ToColorRef(d.textColour)));
        SendMessageW(hwnd, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ToColorRef(d.backColour)));
        SendMessageW(hwnd, TVM_SETLINECOLOR, 0, static_cast<LPARAM>(RGB(128, 128, 128)));
        images_.Reset(ImageList_Create(16, 15, ILC_COLOR24, 1, 1));
        // ImageList_Add copies the pixels, so the bitmap can be released at the end of this block.
        if (UniqueBitmap picture = LoadPictureBitmap(d.picture)) {
            ImageList_Add(images_.Get(), picture.Get(), nullptr);
        }
        SendMessageW(hwnd, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_.Get()));
        // A non-empty definition text becomes the first top-level item, at index 0.
        if (d.text[0]) AddTopLevel(d.text);
        return hwnd;
    }

    PropertyValue Get(ControlInstance&, int number) override {
        return number == prop::kTreeSelection ? Selection() : 0;
    }

    bool Set(ControlInstance&, int number, const PropertyValue& value) override {
        const int* v = std::get_if<int>(&value);
        if (!v || number != prop::kTreeSelection) return false;
        Select(*v);
        return true;
    }

    void Clear() override {
        SendMessageW(hwnd_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        items_.clear();
    }

    int AddItem(int parentIndex, const Text& text) override {
        // A parent index out of range, such as -1, adds a top-level item instead of failing.
        if (parentIndex < 0 || parentIndex >= Count()) return AddTopLevel(text);
        // The new child follows the parent's last descendant. With A at 0, its child A1 at 1 and B
        // at 2, a new child of A takes index 2 and B moves to 3.
        int position = EndOfSubtree(parentIndex);
        return Insert(items_[parentIndex].handle, parentIndex, position, text);
    }

    int AddTopLevel(const Text& text) override { return Insert(TVI_ROOT, -1, Count(), text); }

    void Expand(int index) override {
        if (index >= 0 && index < Count())
            SendMessageW(hwnd_, TVM_EXPAND, TVE_EXPAND,
                         reinterpret_cast<LPARAM>(items_[index].handle));
    }

    int Count() const override { return static_cast<int>(items_.size()); }

    Text ItemText(int index) const override {
        return index >= 0 && index < Count() ? items_[index].text : Text();
    }

    int Selection() const override {
        // The tree knows handles, not indexes, so the selected handle is searched for in items_.
        // No selection gives -1.
        auto selected =
            reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (!selected) return -1;
        for (int i = 0; i < Count(); ++i)
            if (items_[i].handle == selected) return i;
        return -1;
    }

    void Select(int index) override {
        // An index out of range selects the null item, which clears the selection.
        HTREEITEM item = index >= 0 && index < Count() ? items_[index].handle : nullptr;
        SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }

    // Stops redrawing during bulk changes. Calls do not add up: a single EndUpdate switches
    // drawing on again, and it must follow or the tree stays frozen.
    void BeginUpdate() override { SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0); }

    void EndUpdate() override {
        SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
        // Changes made while drawing was off left no repaint pending, so the whole tree is
        // invalidated here.
        InvalidateRect(hwnd_, nullptr, TRUE);
    }

    // The double-click event, once per double-click, wherever it lands; then
    // the tree's own handling (which opens or closes a category). First, as
    // NM_DBLCLK came first: the handler sees the selection the press made.
    LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_LBUTTONDBLCLK) {
            DeliverEvent(*self.window, self.index, EventKind::DoubleClicked);
            // The handler may have destroyed the window; the default handling must not run on it
            // then.
            if (!IsWindow(hwnd)) return 0;
        }
        return Next(self, hwnd, msg, wp, lp);
    }

  private:
    // parent is an index into items_, or -1 at the top level, and comes before the item's own
    // index. text keeps the original bytes, so reading it needs no conversion back from UTF-16.
    struct Item {
        HTREEITEM handle;
        int parent;
        Text text;
    };

    bool IsInSubtree(int index, int root) const {
        // Climbs the parent links until root or the top level. An item counts as part of its own
        // subtree.
        for (int i = index; i >= 0; i = items_[i].parent)
            if (i == root) return true;
        return false;
    }

    // The pre-order position right after the last descendant of root.
    int EndOfSubtree(int root) const {
        // Shortcut for filling the tree in order: if the last item belongs to root, the subtree
        // ends the list and no scan is needed.
        if (IsInSubtree(Count() - 1, root)) return Count();
        // In pre-order a subtree is one unbroken run, so the first item outside it marks the end.
        int position = root + 1;
        while (position < Count() && IsInSubtree(position, root)) ++position;
        return position;
    }

    int Insert(HTREEITEM parent, int parentIndex, int position, const Text& text) {
        std::wstring wide = GbkToWide(TextUpToZero(text));
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        // Placing the item after its last sibling matches the pre-order position the callers
        // computed, which keeps tree and list in the same order.
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = wide.data();
        insert.item.iImage = 0;
        insert.item.iSelectedImage = 0;
        insert.item.lParam = 0;
        auto handle = reinterpret_cast<HTREEITEM>(
            SendMessageW(hwnd_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        // A failed insertion leaves items_ untouched and returns -1.
        if (!handle) return -1;
        // Parent links at or past position must grow by one afterwards. With X at 0, Y at 1 and Y1
        // at 2 under Y, a child of X goes in at 1; Y moves to 2 and Y1's parent changes from 1 to
        // 2. The new item's own parent lies before position and stays as it is. An append moves
        // nothing, so the loop is skipped.
        items_.insert(items_.begin() + position, Item{handle, parentIndex, TextUpToZero(text)});
        // Items after the insertion point moved one place on.
        if (position + 1 < Count())
            for (Item& item : items_)
                if (item.parent >= position) ++item.parent;
        return position;
    }

    HWND hwnd_ = nullptr;
    UniqueFont font_;
    UniqueImageList images_;
    std::vector<Item> items_;
};

}  // namespace

std::unique_ptr<ControlImpl> MakeTreeBox() {
    return std::make_unique<TreeBox>();
}

}  // namespace tavelo
