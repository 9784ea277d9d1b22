#include "catalogue/catalogue_load.h"

#include "catalogue/catalogue_texts_win32.h"
#include "catalogue/tree_build.h"
#include "forms/forms.h"
#include "net/remote_text_win32.h"
#include "net/service_address.h"
#include "ui/runtime.h"

namespace tavelo {

CatalogueTexts& TheCatalogueTexts() {
    static CatalogueTexts texts;
    return texts;
}

void LoadCatalogue(std::string_view serviceHost) {
    CatalogueTexts& texts = TheCatalogueTexts();
    texts.categories.Set(FetchRemoteText(ServiceAddress(serviceHost, "/zaixian.txt")));
    texts.entries.Set(FetchRemoteText(ServiceAddress(serviceHost, "/zaixian1.txt")));
    texts.links.Set(FetchRemoteText(ServiceAddress(serviceHost, "/liebiao.txt")));

    const ControlRef tree = kCatalogueTree;
    TreeBeginUpdate(tree);
    TreeClear(tree);
    CatalogueTree catalogue = BuildCatalogueTree(texts.entries.Get(), texts.categories.Get());
    for (const CatalogueItem& item : catalogue.items) {
        if (item.parent < 0)
            TreeAddTopLevel(tree, item.text);
        else
            TreeAddItem(tree, item.parent, item.text);
    }
    if (catalogue.expandIndex) TreeExpand(tree, *catalogue.expandIndex);
    TreeEndUpdate(tree);
}

void ListWindowCreated(std::string_view serviceHost) {
    LoadCatalogue(serviceHost);
}

void RefreshClicked(std::string_view serviceHost) {
    LoadCatalogue(serviceHost);
    ShowMessageBox("刷新完成", box_style::kOk);
}

}  // namespace tavelo
