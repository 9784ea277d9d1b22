#include "catalogue/catalogue_search.h"

#include <windows.h>

#include "catalogue/text_between.h"
#include "forms/forms.h"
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
    if (keyCode == VK_RETURN) SearchCatalogue();
}

void SearchButtonClicked() {
    if (GetText(ListWindow::编辑框5).empty()) {
        ShowMessageBox("请输入内容", box_style::kOk);
        return;
    }
    SearchCatalogue();
}

Text LookUpChosenEntry() {
    const ControlRef tree = ListWindow::树型框1;
    int selected = TreeSelection(tree);
    // Nothing selected (-1), or the first item, normally the first category.
    if (selected <= 0) return Text();
    Text name = TreeItemText(tree, selected);
    SetText(ListWindow::编辑框4,
            TextBetween(GetText(ListWindow::编辑框3), name, "[结束]", 0, false));
    return GetText(ListWindow::编辑框4);
}
