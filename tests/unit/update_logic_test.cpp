#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "update/program_file_check.h"
#include "update/progress_position.h"
#include "update/update_request.h"
#include "update/update_texts.h"
#include "update/version_order.h"

using namespace tavelo;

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
    struct Case {
        int64_t done;
        int64_t size;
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
        // Sizes beyond 32 bits.
        {int64_t{3} << 32, int64_t{6} << 32, 50},
        {(int64_t{1} << 40) - 1, int64_t{1} << 40, 100},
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

TEST(UpdateRequest, TheProgramFileIntoTheProgramDirectoryOverFiveConnections) {
    const struct {
        const char* host;
        const char* directory;
        Text address;
    } cases[] = {
        {"127.0.0.1:8765", "C:\\Tavelo", "http://127.0.0.1:8765/Tavelo.exe"},
        {"media.tavelo.net", "Z:\\影视", "http://media.tavelo.net/Tavelo.exe"},
    };
    for (const auto& c : cases) {
        const DownloadRequest request = UpdateRequest(c.host, c.directory);
        EXPECT_EQ(request.address, c.address);
        EXPECT_EQ(request.localPath, UpdateLocalPath(c.directory));
        EXPECT_EQ(request.connections, 5);
        EXPECT_EQ(request.connectTimeoutMs, 5000);
        EXPECT_EQ(request.sendTimeoutMs, 5000);
        EXPECT_EQ(request.receiveTimeoutMs, 10000);
        EXPECT_EQ(request.stopWaitMs, 1000);
        EXPECT_EQ(request.receiveBlock, 10240);
        // No speed limit, no proxy, the address's own folder as Referer.
        EXPECT_EQ(request.speedLimit, 0);
        EXPECT_EQ(request.proxy, "");
        EXPECT_EQ(request.referer, "");
    }
}

TEST(UpdateLocalPath, FileNameInGbkAfterTheDirectory) {
    const Text kFileName =
        "\\Tavelo1\xD4\xC2"
        "22\xD7\xEE\xD0\xC2.exe";
    EXPECT_EQ(UpdateLocalPath("C:\\Program Files\\Tavelo"),
              "C:\\Program Files\\Tavelo" + kFileName);
    EXPECT_EQ(UpdateLocalPath("Z:\\影视"), "Z:\\影视" + kFileName);
}

// The smallest headers that say what a file is: "MZ", e_lfanew, and the PE
// signature with its machine.
std::string ProgramHead(uint32_t peOffset, uint16_t machine,
                        const std::string& signature = {"PE\0\0", 4}) {
    std::string file(std::max<std::size_t>(peOffset + 6, 64), '\0');  // 64: the DOS header
    file[0] = 'M';
    file[1] = 'Z';
    for (int i = 0; i < 4; ++i) file[0x3C + i] = static_cast<char>((peOffset >> (8 * i)) & 0xFF);
    file.replace(peOffset, 4, signature);
    file[peOffset + 4] = static_cast<char>(machine & 0xFF);
    file[peOffset + 5] = static_cast<char>(machine >> 8);
    return file;
}

TEST(IsWin32X86Program, Table) {
    const struct {
        std::string file;
        bool program;
        const char* what;
    } cases[] = {
        {ProgramHead(0x80, 0x014C), true, "i386 at 0x80"},
        {ProgramHead(0x40, 0x014C), true, "i386 right after the DOS header"},
        {ProgramHead(0x1000, 0x014C) + std::string(100, 'x'), true, "i386 far in"},
        {ProgramHead(0x80, 0x8664), false, "x64"},
        {ProgramHead(0x80, 0xAA64), false, "ARM64"},
        {ProgramHead(0x80, 0x014C, {"NE\0\0", 4}), false, "a 16-bit program"},
        {ProgramHead(0x80, 0x014C).substr(0, 0x84), false, "cut inside the signature"},
        {ProgramHead(0x20, 0x014C), false, "e_lfanew inside the DOS header"},
        {"<!DOCTYPE html><html><body>Please log in to the network</body></html>" +
             std::string(4000, ' '),
         false, "a captive portal's page"},
        {"MZ", false, "only MZ"},
        {"", false, "empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWin32X86Program(c.file), c.program) << c.what;
    std::string huge = ProgramHead(0x80, 0x014C);
    huge[0x3F] = '\x7F';  // e_lfanew far beyond the file
    EXPECT_FALSE(IsWin32X86Program(huge));
}

// A file on disk is read through its reader: the two headers and nothing more.
TEST(IsWin32X86Program, ReadsOnlyTheTwoHeaders) {
    const std::string file = ProgramHead(0x1000, 0x014C) + std::string(1 << 20, 'x');
    std::vector<std::pair<uint32_t, std::size_t>> reads;
    auto reader = [&](uint32_t offset, char* out, std::size_t size) {
        reads.emplace_back(offset, size);
        if (offset + size > file.size()) return false;
        file.copy(out, size, offset);
        return true;
    };
    EXPECT_TRUE(IsWin32X86Program(reader));
    EXPECT_EQ(reads, (std::vector<std::pair<uint32_t, std::size_t>>{{0, 64}, {0x1000, 6}}));
    reads.clear();
    auto unreadable = [&](uint32_t offset, char*, std::size_t size) {
        reads.emplace_back(offset, size);
        return false;
    };
    EXPECT_FALSE(IsWin32X86Program(unreadable));
    EXPECT_EQ(reads.size(), 1u) << "a DOS header that cannot be read ends the check";
}

}  // namespace
