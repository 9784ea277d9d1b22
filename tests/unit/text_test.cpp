#include "text/text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelo;

namespace {

// "中" in GBK is D6 D0; "丁" is B6 A1. A GBK character whose trail byte is 'A'
// (0x95 0x41) must never let a search for "A" match inside it.
const Text kZhong = "\xD6\xD0";
const Text kLeadA =
    "\x95"
    "A";

TEST(TextCompare, ByteOrderWithUnsignedBytes) {
    struct Case {
        Text a, b;
        int sign;
    } cases[] = {
        {"", "", 0},           {"", "a", -1},          {"1.9", "2.0", -1},
        {"1.9", "1.91", -1},   {"1.9", "1.9\r\n", -1}, {"1.9", "1.9", 0},
        {"1.9", "1.10", 1},    {"1.9", "0.9", 1},      {"1.9", "", 1},
        {"1.9", "<html>", -1}, {"\x7F", "\x80", -1},   {"a\xFF", "a\x01", 1},
    };
    for (const Case& c : cases) {
        int r = TextCompare(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

TEST(TextFind, PositionsAndStart) {
    struct Case {
        Text text, sought;
        int start, expected;
    } cases[] = {
        {"abcabc", "bc", 0, 2},  {"abcabc", "bc", 1, 2}, {"abcabc", "bc", 3, 5},
        {"abcabc", "bc", 6, -1}, {"abcabc", "x", 0, -1}, {"abc", "abcd", 0, -1},
        {"abc", "", 0, 1},       {"", "", 0, -1},        {"", "a", 0, -1},
        {"abc", "c", -5, 3},     {"abc", "ABC", 0, -1},  {"abc", "c", 99, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFind(c.text, c.sought, c.start), c.expected)
            << '"' << c.text << "\" / \"" << c.sought << "\" from " << c.start;
}

TEST(TextFind, NeverStartsOnATrailByte) {
    EXPECT_EQ(TextFind(kLeadA + "A", "A"), 3);
    EXPECT_EQ(TextFind(kLeadA, "A"), -1);
    EXPECT_EQ(TextFind("x" + kZhong + kZhong, "\xD0\xD6"), -1);
    EXPECT_EQ(TextFind("x" + kZhong + kZhong, kZhong), 2);
    // A start inside a character moves on to the next character.
    EXPECT_EQ(TextFind(kLeadA + "A", "A", 2), 3);
    // Text literals of the system are GBK: find a Chinese name inside a record.
    EXPECT_EQ(TextFind("电影1[结束]", "[结束]"), 6);
}

TEST(TextFindNoCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(TextFindNoCase("xxABCxx", "abc"), 3);
    EXPECT_EQ(TextFindNoCase("xxabcxx", "ABC"), 3);
    EXPECT_EQ(TextFindNoCase("a1", "A1"), 1);
    // 0xC1 and 0xE1 differ like 'A' and 'a' in Latin-1, but are not folded.
    EXPECT_EQ(TextFindNoCase("\xC1\xA1", "\xE1\xA1"), -1);
    EXPECT_EQ(TextFindNoCase(kLeadA + "a", "A"), 3);
    EXPECT_EQ(TextFindNoCase("[", "{"), -1);
}

TEST(TextReplace, LeftToRightWithoutOverlaps) {
    EXPECT_EQ(TextReplace("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(TextReplace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(TextReplace("say #引号hi#引号", "#引号", "\""), "say \"hi\"");
    EXPECT_EQ(TextReplace("abc", "", "x"), "abc");
    EXPECT_EQ(TextReplace("", "a", "x"), "");
    EXPECT_EQ(TextReplace("Abc", "a", "x"), "Abc");
    EXPECT_EQ(TextReplace(kLeadA + "A", "A", "b"), kLeadA + "b");
}

TEST(TextSplit, SeparatorRules) {
    using Pieces = std::vector<Text>;
    struct Case {
        Text text;
        Pieces pieces;
    } cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\na\r\n", {"", "a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"A\r\nB\r\nC\r\n", {"A", "B", "C"}},
        {"\r\na1\r\na2\r\n\r\nb1\r\n", {"", "a1", "a2", "", "b1"}},
        {"a\nb\rc", {"a\nb\rc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextSplit(c.text, "\r\n"), c.pieces) << c.text;
    EXPECT_EQ(TextSplit("a,b", ""), Pieces{"a,b"});
}

TEST(TextSplit, StepsOverDoubleByteCharacters) {
    // 0xA1 0x7C contains the byte '|' as its trail byte: no cut there.
    EXPECT_EQ(TextSplit("x\xA1|y|z", "|"), (std::vector<Text>{"x\xA1|y", "z"}));
}

TEST(TextLeftRight, Bounds) {
    EXPECT_EQ(TextLeft("abc", 2), "ab");
    EXPECT_EQ(TextLeft("abc", 0), "");
    EXPECT_EQ(TextLeft("abc", -1), "");
    EXPECT_EQ(TextLeft("abc", 3), "abc");
    EXPECT_EQ(TextLeft("abc", 9), "abc");
    EXPECT_EQ(TextRight("abc", 2), "bc");
    EXPECT_EQ(TextRight("abc", 0), "");
    EXPECT_EQ(TextRight("abc", -3), "");
    EXPECT_EQ(TextRight("abc", 9), "abc");
}

TEST(TextUpToZero, CutsAtTheFirstZero) {
    EXPECT_EQ(TextUpToZero(std::string_view("1.9\0xyz", 7)), "1.9");
    EXPECT_EQ(TextUpToZero(std::string_view("\0a", 2)), "");
    EXPECT_EQ(TextUpToZero(""), "");
}

TEST(SourceTexts, ReachTheProgramAsGbk) {
    const Text question = "是否确定关闭？";
    ASSERT_EQ(question.size(), 14u);
    EXPECT_EQ(question, "\xCA\xC7\xB7\xF1\xC8\xB7\xB6\xA8\xB9\xD8\xB1\xD5\xA3\xBF");
}

}  // namespace
