#include "player/url_escape.h"

#include <gtest/gtest.h>

using namespace tavelo;

namespace {

TEST(UrlEscape, ByteTable) {
    struct Case {
        Text in, out;
    } cases[] = {
        {"09AZaz", "09AZaz"},
        {"\t", "%09"},
        {"\n\r", "%0A%0D"},
        {" ", "%20"},
        {"%", "%25"},
        {"-._~", "%2D%2E%5F%7E"},
        {"/:?=&#", "%2F%3A%3F%3D%26%23"},
        {"|", "%7C"},
        {"\x7F", "%7F"},
        {"\x80\xFF", "%80%FF"},
        {"\xD6\xD0", "%D6%D0"},
        {"\x95"
         "A",
         "%95A"},
        {"", ""},
        {"@[`{", "%40%5B%60%7B"},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlEscape(c.in), c.out);
}

TEST(UrlEscape, WorkedExamples) {
    EXPECT_EQ(UrlEscape("magnet:?xt=urn:btih:0123abcd"), "magnet%3A%3Fxt%3Durn%3Abtih%3A0123abcd");
    EXPECT_EQ(UrlEscape("ed2k://|file|a.avi|"), "ed2k%3A%2F%2F%7Cfile%7Ca%2Eavi%7C");
    EXPECT_EQ(UrlEscape("50%-_.~"), "50%25%2D%5F%2E%7E");
}

// Of the 255 nonzero byte values, 10 digits and 52 letters are kept, which leaves 193 to escape,
// so the output is 62 + 3 * 193 = 641 bytes long.
TEST(UrlEscape, AllBytesKeepOrEscapeWithCapitalDigits) {
    Text all;
    for (int v = 1; v <= 255; ++v) all.push_back(static_cast<char>(v));
    Text out = UrlEscape(all);
    int kept = 0, escaped = 0;
    for (size_t i = 0; i < out.size();) {
        if (out[i] == '%') {
            ASSERT_LE(i + 2, out.size() - 1);
            for (int k = 1; k <= 2; ++k) {
                char h = out[i + k];
                EXPECT_TRUE((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F')) << out.substr(i, 3);
            }
            ++escaped;
            i += 3;
        } else {
            // isalnum is undefined for negative values other than EOF, hence the cast.
            EXPECT_TRUE(isalnum(static_cast<unsigned char>(out[i])));
            ++kept;
            ++i;
        }
    }
    EXPECT_EQ(kept, 62);
    EXPECT_EQ(escaped, 193);
    EXPECT_EQ(out.size(), 62u + 3u * 193u);
}

TEST(UrlEscape, StopsAtZeroByte) {
    // The explicit length of 5 carries the zero byte and the c into the call; a plain literal
    // would already end at the zero.
    EXPECT_EQ(UrlEscape(std::string_view("a b\0c", 5)), "a%20b");
}

}  // namespace
