/*
 * Fetches three texts into ListWindow's edit boxes and rebuilds the tree from the first two;
 * window creation and the refresh button share this path, so a refresh replaces the whole tree.
 */
#include "catalogue/catalogue_load.h"

#include "catalogue/tree_build.h"
#include "net/remote_text_win32.h"
#include "ui/runtime.h"

using namespace forms;

void LoadCatalogue() {
    SetText(ListWindow::编辑框1, FetchRemoteText(ServiceAddress("/zaixian.txt")));
    SetText(ListWindow::编辑框2, FetchRemoteText(ServiceAddress("/zaixian1.txt")));
    SetText(ListWindow::编辑框3, FetchRemoteText(ServiceAddress("/liebiao.txt")));

    const ControlRef tree = ListWindow::树型框1;
    TreeBeginUpdate(tree);
    TreeClear(tree);
    CatalogueTree catalogue =
        BuildCatalogueTree(GetText(ListWindow::编辑框2), GetText(ListWindow::编辑框1));
    // item.parent is a position in catalogue.items, so items are added in list order to the
    // emptied tree.
    for (const CatalogueItem& item : catalogue.items) {
        if (item.parent < 0)
            TreeAddTopLevel(tree, item.text);
        else
            TreeAddItem(tree, item.parent, item.text);
    }
    if (catalogue.expandIndex) TreeExpand(tree, *catalogue.expandIndex);
    TreeEndUpdate(tree);
}

void ListWindowCreated() {
    LoadCatalogue();
}

void RefreshClicked() {
    LoadCatalogue();
    ShowMessageBox("刷新完成", box_style::kOk);
}
