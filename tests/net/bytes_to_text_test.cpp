/*
 * Runs two tables of cases, one through BytesToText and one through ReadSizeFor and RoomFor, which
 * take the same two arguments. Each row reaches the test body through GetParam, so a new case
 * needs only a new row.
 */
#include "net/bytes_to_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavelo;

namespace {

using namespace std::string_literals;

struct TextCase {
    std::string bytes;
    std::string text;
};

class BytesToTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(BytesToTextTest, KeepsTheBytesBeforeTheFirstZero) {
    EXPECT_EQ(BytesToText(GetParam().bytes), GetParam().text);
}

// The s suffix carries the bytes after an embedded zero into the string; a plain literal would
// already end there.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BytesToTextTest,
    testing::Values(TextCase{"1.9\r\n", "1.9\r\n"}, TextCase{"abcde\0fgh"s, "abcde"},
                    TextCase{"\0abc"s, ""}, TextCase{"", ""},
                    TextCase{"\xB5\xE7\xD3\xB0\r\n\n\r  ", "\xB5\xE7\xD3\xB0\r\n\n\r  "},
                    TextCase{"\xFF\x80\x81", "\xFF\x80\x81"}));

struct ReadSizeCase {
    bool present;
    std::string lengthText;
    std::size_t readSize;
    std::size_t room;  // set aside for the body
};

class ReadSizeTest : public testing::TestWithParam<ReadSizeCase> {};

TEST_P(ReadSizeTest, FollowsTheAnnouncedLength) {
    EXPECT_EQ(ReadSizeFor(GetParam().present, GetParam().lengthText), GetParam().readSize);
    EXPECT_EQ(RoomFor(GetParam().present, GetParam().lengthText), GetParam().room);
}

constexpr std::size_t kMostRoom = std::size_t{16} * 1024 * 1024;

// A usable length reads one byte more than announced, up to 102400: 99 gives 100, and 102400
// stays. The room is the length itself, up to kMostRoom, even for a number beyond 64 bits. A
// missing, zero, negative or unreadable length gives 10240 and no room.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ReadSizeTest,
    testing::Values(ReadSizeCase{false, "", 10240, 0}, ReadSizeCase{true, "99", 100, 99},
                    ReadSizeCase{true, "1", 2, 1}, ReadSizeCase{true, "102398", 102399, 102398},
                    ReadSizeCase{true, "102399", 102400, 102399},
                    ReadSizeCase{true, "102400", 102400, 102400},
                    ReadSizeCase{true, "2100000", 102400, 2100000},
                    ReadSizeCase{true, "16777216", 102400, kMostRoom},
                    ReadSizeCase{true, "5000000000", 102400, kMostRoom},
                    ReadSizeCase{true, "99999999999999999999999999999", 102400, kMostRoom},
                    ReadSizeCase{true, "0", 10240, 0}, ReadSizeCase{true, "-5", 10240, 0},
                    ReadSizeCase{true, "", 10240, 0}, ReadSizeCase{true, "abc", 10240, 0}));

}  // namespace
