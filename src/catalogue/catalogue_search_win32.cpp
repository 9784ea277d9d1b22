#include "catalogue/catalogue_search.h"

#include "catalogue/text_between.h"
#include "player/play_action.h"
#include "ui/runtime.h"

using namespace forms;

void SearchCatalogue() {
    const ControlRef tree = ListWindow::树型框1;
    SetFocusTo(tree);
    const Text sought = GetText(ListWindow::编辑框5);
    const int n = TreeCount(tree);
    for (int i = 0; i < n; ++i) {
        if (TextFind(TreeItemText(tree, i), sought) != -1) {
            TreeSelect(tree, i);
            return;
        }
    }
}

void SearchKeyPressed(int keyCode) {
    if (keyCode == 13) SearchCatalogue();
}

void SearchButtonClicked() {
    if (GetText(ListWindow::编辑框5).empty()) {
        ShowMessageBox("请输入内容", 0);
        return;
    }
    SearchCatalogue();
}

void EntryDoubleClicked() {
    const ControlRef tree = ListWindow::树型框1;
    int selected = TreeSelection(tree);
    // Nothing selected (-1), or the first item, normally the first category.
    if (selected <= 0) return;
    Text name = TreeItemText(tree, selected);
    SetText(ListWindow::编辑框4,
            TextBetween(GetText(ListWindow::编辑框3), name, "[结束]", 0, false));
    if (GetText(ListWindow::编辑框4).empty()) return;
    // With MainWindow closed there is nowhere to play.
    if (!IsLoaded(WindowId::Main)) return;
    SetVisible(MainWindow::图片框4, false);
    SetText(MainWindow::编辑框1, GetText(ListWindow::编辑框4));
    PlayLink(GetText(ListWindow::编辑框4));
}
