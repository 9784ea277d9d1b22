#include "catalogue/text_between.h"

#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// Written as hex escapes so that compilers without a GBK execution character
// set build it too; it must equal what this GCC build makes of the text.
TEST(TextBetween, QuoteStandInIsTheGbkText) {
    EXPECT_EQ(kQuoteStandIn, "#引号");
}

TEST(TextBetween, LinkLookupTable) {
    struct Case {
        const char* name;
        Text text, start, end;
        int startPosition;
        bool caseSensitive;
        Text expected;
    } cases[] = {
        {"plain record", "a1http://v/1[结束]", "a1", "[结束]", 0, false, "http://v/1"},
        {"the first occurrence wins: a1 inside a10", "a10http://v/10[结束]a1http://v/1[结束]", "a1",
         "[结束]", 0, false, "0http://v/10"},
        {"the name ignores ASCII case", "ABChttp://v/abc[结束]", "abc", "[结束]", 0, false,
         "http://v/abc"},
        {"case-sensitive finds no other case", "ABChttp://v/abc[结束]", "abc", "[结束]", 0, true,
         ""},
        {"case-sensitive exact match", "abcLINK[结束]", "abc", "[结束]", 0, true, "LINK"},
        {"the end marker ignores case too", "a1link<END>", "a1", "<end>", 0, false, "link"},
        {"quote stand-in in the name", "say \"hi\"http://v/q[结束]", "say #引号hi#引号", "[结束]",
         0, false, "http://v/q"},
        {"quote stand-in in the end marker", "a1link\"rest", "a1", "#引号", 0, false, "link"},
        {"a name with the stand-in does not match the stand-in itself",
         "say #引号hi#引号http://v/q[结束]", "say #引号hi#引号", "[结束]", 0, false, ""},
        {"CR LF after the name belongs to the link", "a1\r\nhttp://v/1[结束]\r\n", "a1", "[结束]",
         0, false, "\r\nhttp://v/1"},
        {"no end marker", "a1http://v/1", "a1", "[结束]", 0, false, ""},
        {"name not found", "a1http://v/1[结束]", "b2", "[结束]", 0, false, ""},
        {"empty remainder", "xxa1", "a1", "[结束]", 0, false, ""},
        {"remainder begins with the end marker", "a1[结束]", "a1", "[结束]", 0, false, ""},
        {"empty text", "", "a1", "[结束]", 0, false, ""},
        {"no match inside a GBK character",
         "\x95"
         "A1bad[结束]A1good[结束]",
         "a1", "[结束]", 0, false, "good"},
        {"the start position applies to the first search", "a1x[结束]a1yyyy[结束]", "a1", "[结束]",
         4, false, "yyyy"},
        {"the remainder is searched from the same position", "xxxxxa1LI[结束]", "a1", "[结束]", 2,
         false, "LI"},
        {"an end marker before that position is missed", "xxxxxa1LI[结束]", "a1", "[结束]", 6,
         false, ""},
        {"position 1 means the beginning", "a1link[结束]", "a1", "[结束]", 1, false, "link"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextBetween(c.text, c.start, c.end, c.startPosition, c.caseSensitive), c.expected)
            << c.name;
    }
}

TEST(TextBetween, LeavesItsArgumentsAlone) {
    const Text name = "#引号a";
    const Text text = "\"alink[结束]";
    EXPECT_EQ(TextBetween(text, name, "[结束]", 0, false), "link");
    EXPECT_EQ(name, "#引号a");
    EXPECT_EQ(text, "\"alink[结束]");
}

}  // namespace
