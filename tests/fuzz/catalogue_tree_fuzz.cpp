// The catalogue tree build: a valid pre-order list with every line accounted for.
#include <algorithm>
#include <cstdint>

#include "catalogue/tree_build.h"
#include "fuzz_check.h"

using namespace tavelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Entry text, a zero byte, category text.
    std::vector<std::string_view> parts = ZeroSeparatedParts(data, size, 2);
    CatalogueTree tree = BuildCatalogueTree(parts[0], parts[1]);

    std::vector<Text> entryLines = TextSplit(parts[0], "\r\n");
    std::vector<Text> categoryLines = TextSplit(parts[1], "\r\n");
    size_t groups = static_cast<size_t>(std::count(entryLines.begin(), entryLines.end(), Text()));
    size_t unused = categoryLines.size() > groups ? categoryLines.size() - groups : 0;
    Check(tree.items.size() == entryLines.size() + unused, "one item per line, plus unused");

    Check(tree.expandIndex == (tree.items.empty() ? std::nullopt : std::optional<int>(0)),
          "the first item is expanded");

    // Two levels, in pre-order: a child hangs under the latest top-level item.
    int latestTop = -1;
    for (size_t i = 0; i < tree.items.size(); ++i) {
        const CatalogueItem& item = tree.items[i];
        if (item.parent == -1) {
            latestTop = static_cast<int>(i);
            continue;
        }
        Check(item.parent == latestTop, "a child belongs to the latest top-level item");
        Check(!item.text.empty(), "entries are never empty lines");
    }
    return 0;
}
