#include "catalogue/tree_build.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace tavelo;

void PrintTo(const CatalogueItem& item, std::ostream* out) {
    *out << "{\"" << item.text << "\", " << item.parent << "}";
}

namespace {

struct Case {
    const char* name;
    Text entries, categories;
    std::vector<CatalogueItem> items;
};

const int kTop = -1;

TEST(BuildCatalogueTree, FollowsTheGroupsOfTheEntryFile) {
    const Case cases[] = {
        {"each empty line opens the next category",
         "\r\na1\r\na2\r\n\r\nb1\r\n",
         "A\r\nB\r\nC\r\n",
         {{"A", kTop}, {"a1", 0}, {"a2", 0}, {"B", kTop}, {"b1", 3}, {"C", kTop}}},
        {"no unused category left over",
         "\r\na1\r\na2\r\n\r\nb1\r\n",
         "A\r\nB",
         {{"A", kTop}, {"a1", 0}, {"a2", 0}, {"B", kTop}, {"b1", 3}}},
        {"unused categories follow in order",
         "\r\na1",
         "A\r\nB\r\nC\r\nD",
         {{"A", kTop}, {"a1", 0}, {"B", kTop}, {"C", kTop}, {"D", kTop}}},
        {"a final CR LF CR LF opens one more, empty category",
         "\r\na1\r\n\r\n",
         "A\r\nB\r\nC\r\n",
         {{"A", kTop}, {"a1", 0}, {"B", kTop}, {"C", kTop}}},
        {"entries before the first empty line hang under the first of them",
         "x1\r\nx2\r\n\r\nb1",
         "A",
         {{"x1", kTop}, {"x2", 0}, {"A", kTop}, {"b1", 2}}},
        {"an empty entry file gives the bare categories",
         "",
         "A\r\nB\r\n",
         {{"A", kTop}, {"B", kTop}}},
        {"an empty category line is a category with an empty name",
         "\r\na1\r\n\r\nb1\r\n\r\nc1",
         "A\r\n\r\nC",
         {{"A", kTop}, {"a1", 0}, {"", kTop}, {"b1", 2}, {"C", kTop}, {"c1", 4}}},
        {"bare line feeds do not break lines", "\na1\na2", "A", {{"\na1\na2", kTop}, {"A", kTop}}},
        {"without categories the entries keep the first as their parent",
         "e1\r\ne2\r\ne3",
         "",
         {{"e1", kTop}, {"e2", 0}, {"e3", 0}}},
        {"more groups than categories: unnamed categories keep their entries",
         "\r\na1\r\n\r\nb1\r\n\r\n",
         "A",
         {{"A", kTop}, {"a1", 0}, {"", kTop}, {"b1", 2}, {"", kTop}}},
        {"two empty lines in a row leave the first category without entries",
         "\r\n\r\nb1",
         "A\r\nB",
         {{"A", kTop}, {"B", kTop}, {"b1", 1}}},
        {"one entry per group, the unused category after them",
         "\r\na1\r\n\r\nb1\r\n",
         "A\r\nB\r\nC\r\n",
         {{"A", kTop}, {"a1", 0}, {"B", kTop}, {"b1", 2}, {"C", kTop}}},
        {"names stay as written, blanks and the quote stand-in included",
         "\r\n a1 \r\n#引号片名#引号",
         "电影\r\n",
         {{"电影", kTop}, {" a1 ", 0}, {"#引号片名#引号", 0}}},
    };
    for (const Case& c : cases) {
        CatalogueTree tree = BuildCatalogueTree(c.entries, c.categories);
        EXPECT_EQ(tree.items, c.items) << c.name;
        EXPECT_EQ(tree.expandIndex, std::optional<int>(0)) << c.name;
    }
}

TEST(BuildCatalogueTree, BothFilesEmptyGiveNothingToExpand) {
    CatalogueTree tree = BuildCatalogueTree("", "");
    EXPECT_TRUE(tree.items.empty());
    EXPECT_FALSE(tree.expandIndex.has_value());
}

}  // namespace
