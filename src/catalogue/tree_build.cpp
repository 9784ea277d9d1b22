#include "catalogue/tree_build.h"

#include <utility>

namespace tavelo {

namespace {

const char kLineBreak[] = "\r\n";

// The two tree operations the build uses, on the flat pre-order list.
class TreeBuilder {
  public:
    explicit TreeBuilder(size_t expectedItems) { tree_.items.reserve(expectedItems); }

    // A parent index that names no item appends at the top level instead.
    // Only the most recent top-level item ever receives children here, so its
    // last child is the end of the pre-order list and appending keeps the order.
    int AddChild(int parentIndex, Text text) {
        if (parentIndex < 0 || parentIndex >= Count()) return AddTopLevel(std::move(text));
        return Append(std::move(text), parentIndex);
    }

    int AddTopLevel(Text text) { return Append(std::move(text), -1); }

    CatalogueTree Finish() {
        if (!tree_.items.empty()) tree_.expandIndex = 0;
        return std::move(tree_);
    }

  private:
    int Count() const { return static_cast<int>(tree_.items.size()); }

    int Append(Text text, int parent) {
        int index = Count();
        tree_.items.push_back(CatalogueItem{std::move(text), parent});
        return index;
    }

    CatalogueTree tree_;
};

}  // namespace

CatalogueTree BuildCatalogueTree(std::string_view entryText, std::string_view categoryText) {
    std::vector<Text> entryLines = TextSplit(entryText, kLineBreak);
    std::vector<Text> categoryLines = TextSplit(categoryText, kLineBreak);
    TreeBuilder tree(entryLines.size() + categoryLines.size());

    int parentIndex = 0;
    size_t nextCategory = 0;  // 0-based: the first category line not used yet
    for (Text& line : entryLines) {
        if (!line.empty()) {
            tree.AddChild(parentIndex, std::move(line));
            continue;
        }
        // More groups than categories: an unnamed category keeps the group's
        // entries visible instead of hanging them under the previous one.
        Text name =
            nextCategory < categoryLines.size() ? std::move(categoryLines[nextCategory]) : Text();
        parentIndex = tree.AddTopLevel(std::move(name));
        ++nextCategory;
    }
    for (size_t k = nextCategory; k < categoryLines.size(); ++k) {
        tree.AddTopLevel(std::move(categoryLines[k]));
    }
    return tree.Finish();
}

}  // namespace tavelo
