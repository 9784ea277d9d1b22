// The catalogue's three texts as the last load fetched them: kept by the
// catalogue, mirrored into ListWindow's stores for whoever reads them there.
#pragma once

#include "catalogue/list_window_roles.h"
#include "ui/store_mirror.h"

namespace tavelo {

struct CatalogueTexts {
    StoreMirror categories{kCategoryStore};
    StoreMirror entries{kEntryStore};
    StoreMirror links{kLinkStore};
};

// The catalogue's texts, for the run.
CatalogueTexts& TheCatalogueTexts();

}  // namespace tavelo
