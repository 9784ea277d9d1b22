// Fixture: the program built for this tree's loopback port, where the driver's own
// loopback server answers. Each test may change the served files before it
// starts the program.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/loopback_server_win32.h"
#include "running_program.h"

// Chosen when the build tree is configured (TAVELO_E2E_PORT in its cache).
inline constexpr uint16_t kLoopbackPort = TAVELO_E2E_PORT;
inline constexpr char kLoopbackHost[] = TAVELO_E2E_HOST;

// The example catalogue: categories A, B and C; A holds a1 and a2, B holds b1.
inline constexpr char kCategoryFile[] = "A\r\nB\r\nC\r\n";
inline constexpr char kEntryFile[] = "\r\na1\r\na2\r\n\r\nb1\r\n";
inline constexpr char kLinkFile[] =
    "a1http://" TAVELO_E2E_HOST
    "/media/影片 a1.mp4[结束]\r\n"
    "a2magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567&dn=a2[结束]\r\n"
    "b1ed2k://|file|b1.mkv|1|0123456789ABCDEF0123456789ABCDEF|/[结束]\r\n";

class LoopbackProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program, with these variables ("NAME=value") added to its
    // environment; the test stops at a failure.
    void StartProgram(const std::vector<std::wstring>& extraEnvironment = {});
    int PlayerPageRequests() const;

    LoopbackServer server_;
    RunningProgram program_;
};

// The same fixture for tests over a table of cases.
template <typename Param>
class LoopbackProgramTestWith : public LoopbackProgramTest,
                                public ::testing::WithParamInterface<Param> {};
