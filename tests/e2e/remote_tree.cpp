/*
 * Reads a tree view that belongs to another process by sending it messages whose records lie in
 * that process's memory. Items() starts at the root and Walk() descends recursively, calling
 * Read() for each item's text and state. Read() and LabelRect() follow the same path: allocate a
 * remote block, write the request, send the message, copy the answer back. SendMessageW returns
 * only after the control has handled the message, so the block can be freed on return.
 */
#include "remote_tree.h"

namespace {

// A block of memory inside another process, freed with the object.
class RemoteBuffer {
  public:
    // A failed allocation leaves a null address, so callers check Ok() before they write or send.
    RemoteBuffer(HANDLE process, size_t size)
        : process_(process),
          address_(
              VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    // A copy would free the same remote block twice.
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    ~RemoteBuffer() {
        // MEM_RELEASE requires a size of 0 and frees the whole block.
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }

    bool Ok() const { return address_ != nullptr; }
    void* Address() const { return address_; }
    bool Write(const void* data, size_t size, size_t offset = 0) const {
        SIZE_T done = 0;
        // A partial copy counts as failure; offset is in bytes.
        return WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size,
                                  &done) &&
               done == size;
    }
    bool Read(void* data, size_t size, size_t offset = 0) const {
        SIZE_T done = 0;
        return ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size,
                                 &done) &&
               done == size;
    }

  private:
    HANDLE process_;
    void* address_;
};

// Includes the terminating zero, so at most 1023 characters of an item's text are read.
constexpr int kTextChars = 1024;

}  // namespace

std::vector<TreeItemView> RemoteTree::Items() const {
    std::vector<TreeItemView> items;
    auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    Walk(root, 0, &items);
    return items;
}

void RemoteTree::Walk(HTREEITEM first, int depth, std::vector<TreeItemView>* out) const {
    for (HTREEITEM item = first; item;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        TreeItemView view{item, L"", depth, false};
        // A failed read ends this level only: items already collected stay, and the level above
        // goes on with its next sibling.
        if (!Read(item, &view)) return;
        // Added before its children are walked, which gives the pre-order.
        out->push_back(view);
        auto child = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        Walk(child, depth + 1, out);
    }
}

bool RemoteTree::Read(HTREEITEM item, TreeItemView* view) const {
    // One block: the item record, then its text buffer.
    RemoteBuffer buffer(process_, sizeof(TVITEMW) + kTextChars * sizeof(wchar_t));
    if (!buffer.Ok()) return false;
    TVITEMW record{};
    record.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE;
    record.hItem = item;
    record.stateMask = TVIS_EXPANDED;
    // The control follows this pointer in its own process, so it must be a remote address: the
    // first byte after the record.
    record.pszText =
        reinterpret_cast<wchar_t*>(static_cast<char*>(buffer.Address()) + sizeof(TVITEMW));
    record.cchTextMax = kTextChars;
    if (!buffer.Write(&record, sizeof(record))) return false;
    if (!SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer.Address())))
        return false;
    std::wstring text(kTextChars, L'\0');
    if (!buffer.Read(&record, sizeof(record)) ||
        !buffer.Read(text.data(), kTextChars * sizeof(wchar_t), sizeof(TVITEMW)))
        return false;
    // Cuts the unused rest of the buffer: the label "A" leaves 1 character of 1024.
    text.resize(wcsnlen(text.c_str(), kTextChars));
    view->text = text;
    view->expanded = (record.state & TVIS_EXPANDED) != 0;
    return true;
}

bool RemoteTree::LabelRect(HTREEITEM item, RECT* screenRect) const {
    RemoteBuffer buffer(process_, sizeof(RECT));
    if (!buffer.Ok()) return false;
    // On input the rectangle's first bytes carry the item handle.
    const auto handle = reinterpret_cast<uintptr_t>(item);
    // The handle takes 4 or 8 bytes and so fits in the 16-byte rectangle.
    if (!buffer.Write(&handle, sizeof(handle))) return false;
    RECT r{};
    // TRUE asks for the text's rectangle instead of the whole row. The control answers 0 for an
    // item that is not visible, and *screenRect then stays unchanged.
    if (!SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(buffer.Address())))
        return false;
    if (!buffer.Read(&r, sizeof(r))) return false;
    // The control answers in its client coordinates; the two points are the rectangle's corners.
    MapWindowPoints(tree_, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    *screenRect = r;
    return true;
}

// Null when nothing is selected; otherwise comparable with the handles from Items().
HTREEITEM RemoteTree::Selection() const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
}
