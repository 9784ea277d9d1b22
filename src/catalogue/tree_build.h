// The catalogue tree as a flat list, built from the texts of the entry and the
// category boxes. The window side applies the list to the tree control.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace tavelo {

struct CatalogueItem {
    Text text;
    int parent = -1;  // index of the parent item; -1 for a top-level item

    bool operator==(const CatalogueItem&) const = default;
};

struct CatalogueTree {
    // In pre-order: an item's index is its position here. Every item is
    // appended at the end, so a parent always comes before its children.
    std::vector<CatalogueItem> items;
    // The item to expand once the tree is filled; none for an empty tree.
    std::optional<int> expandIndex;
};

// Entry text: groups of entry names, each opened by an empty line that takes
// the next unused category. Category text: one name per line. Lines end at
// CR LF. Categories that no empty line opened follow at the end.
CatalogueTree BuildCatalogueTree(std::string_view entryText, std::string_view categoryText);

}  // namespace tavelo
