#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "update/progress_position.h"
#include "update/update_texts.h"
#include "update/version_order.h"

namespace {

TEST(IsNewerVersion, PlainByteOrderAgainstTheOwnVersion) {
    struct Case {
        Text remote;
        bool prompt;
    } cases[] = {
        {"2.0", true},     {"1.91", true},
        {"1.9\r\n", true}, {"1.9", false},
        {"1.10", false},   {"0.9", false},
        {"", false},       {"<html><head><title>404 Not Found</title></head></html>", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNewerVersion("1.9", c.remote), c.prompt) << c.remote;
}

TEST(ProgressPosition, RoundedPercentage) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t done;
        double size;
        int32_t position;
    } cases[] = {
        {335, 1000, 34},
        {334, 1000, 33},
        {1000, 1000, 100},
        {0, 1000, 0},
        // More bytes than announced: the value goes past 100; the bar limits it.
        {1500, 1000, 150},
        // Size not known yet.
        {0, 0, 0},
        {500, 0, 0},
        {-500, 0, 0},
        {500, kNaN, 0},
        // Exact halves round up.
        {5, 1000, 1},
        {1, 8, 13},
        {3, 8, 38},
        // 145 / 1000 * 100 is 14.499999999999998 in binary; the bias lifts it.
        {145, 1000, 15},
        // Negative values round away from zero too.
        {-335, 1000, -34},
        {335, -1000, -34},
        // Only the low 32 bits of 214748364700 are kept.
        {std::numeric_limits<int32_t>::max(), 1, -100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressPosition(c.done, c.size), c.position) << c.done << " of " << c.size;
    }
}

TEST(TrimBlanks, AsciiAndFullWidthSpacesOnCharacterBoundaries) {
    struct Case {
        Text in, out;
    } cases[] = {
        {"  abc  ", "abc"},
        {"\xA1\xA1"
         "abc\xA1\xA1",
         "abc"},
        {" \xA1\xA1 a b \xA1\xA1 ", "a b"},
        {"a\xA1\xA1"
         "b",
         "a\xA1\xA1"
         "b"},
        {"", ""},
        {"  \xA1\xA1 ", ""},
        {"\tabc\r\n", "\tabc\r\n"},
        // 啊 is B0 A1: its trail byte and a lone A1 are no full-width space.
        {"\xB0\xA1\xA1", "\xB0\xA1\xA1"},
        {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},
        // A1 20 is one character, so the 20 is no space.
        {"x\xA1 ", "x\xA1 "},
        {"\xA1\xA1\xA1", "\xA1"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.in), c.out) << c.in;
}

TEST(UpdateAddress, ServiceHostAndProgramFile) {
    EXPECT_EQ(UpdateAddress("127.0.0.1:8765"), "http://127.0.0.1:8765/Tavelo.exe");
    EXPECT_EQ(UpdateAddress("media.tavelo.net"), "http://media.tavelo.net/Tavelo.exe");
}

TEST(UpdateLocalPath, FileNameInGbkAfterTheDirectory) {
    const Text kFileName =
        "\\Tavelo1\xD4\xC2"
        "22\xD7\xEE\xD0\xC2.exe";
    EXPECT_EQ(UpdateLocalPath("C:\\Program Files\\Tavelo"),
              "C:\\Program Files\\Tavelo" + kFileName);
    EXPECT_EQ(UpdateLocalPath("Z:\\影视"), "Z:\\影视" + kFileName);
}

}  // namespace
