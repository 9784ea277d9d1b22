#include "catalogue/catalogue_load.h"

#include "catalogue/tree_build.h"
#include "forms/forms.h"
#include "net/remote_text_win32.h"
#include "net/service_address.h"
#include "ui/runtime.h"

using namespace forms;

void LoadCatalogue(std::string_view serviceHost) {
    SetText(ListWindow::编辑框1, FetchRemoteText(ServiceAddress(serviceHost, "/zaixian.txt")));
    SetText(ListWindow::编辑框2, FetchRemoteText(ServiceAddress(serviceHost, "/zaixian1.txt")));
    SetText(ListWindow::编辑框3, FetchRemoteText(ServiceAddress(serviceHost, "/liebiao.txt")));

    const ControlRef tree = ListWindow::树型框1;
    TreeBeginUpdate(tree);
    TreeClear(tree);
    CatalogueTree catalogue =
        BuildCatalogueTree(GetText(ListWindow::编辑框2), GetText(ListWindow::编辑框1));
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
