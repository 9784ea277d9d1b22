#include "catalogue/catalogue_search.h"

#include <windows.h>

#include "catalogue/catalogue_texts_win32.h"
#include "catalogue/text_between.h"
#include "forms/forms.h"
#include "ui/runtime.h"

namespace tavelo {

void SearchCatalogue() {
    SetFocusTo(kCatalogueTree);
    const Text sought = GetText(kSearchBox);
    const int n = TreeCount(kCatalogueTree);
    for (int i = 0; i < n; ++i) {
        if (TextFind(TreeItemText(kCatalogueTree, i), sought) != -1) {
            TreeSelect(kCatalogueTree, i);
            return;
        }
    }
}

void SearchKeyPressed(int keyCode) {
    if (keyCode == VK_RETURN) SearchCatalogue();
}

void SearchButtonClicked() {
    if (GetText(kSearchBox).empty()) {
        ShowMessageBox("请输入内容", box_style::kOk);
        return;
    }
    SearchCatalogue();
}

Text LookUpChosenEntry() {
    const int selected = TreeSelection(kCatalogueTree);
    // Nothing selected (-1), or the first item, normally the first category.
    if (selected <= 0) return Text();
    const Text name = TreeItemText(kCatalogueTree, selected);
    Text link = TextBetween(TheCatalogueTexts().links.Get(), name, "[结束]", 0, false);
    SetText(kChosenLinkStore, link);
    return link;
}

}  // namespace tavelo
