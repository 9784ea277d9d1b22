// Reading the tree-view control of another process. Its messages carry
// pointers, so the item records and text buffers live in the other process's
// memory, allocated there and copied back and forth.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

struct TreeItemView {
    HTREEITEM item;
    std::wstring text;
    int depth;  // 0 for top-level items
    bool expanded;
};

class RemoteTree {
  public:
    RemoteTree(HANDLE process, HWND tree) : process_(process), tree_(tree) {}

    // Every item in pre-order, the children of collapsed items included.
    std::vector<TreeItemView> Items() const;
    // The item's rectangle in screen coordinates (its label only); false when
    // the item is not shown.
    bool LabelRect(HTREEITEM item, RECT* screenRect) const;
    HTREEITEM Selection() const;

  private:
    void Walk(HTREEITEM first, int depth, std::vector<TreeItemView>* out) const;
    bool Read(HTREEITEM item, TreeItemView* view) const;

    HANDLE process_;
    HWND tree_;
};
