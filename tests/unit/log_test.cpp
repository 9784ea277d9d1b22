// The log: whole lines from many threads, the file named by TAVELO_LOG, and
// silence while nobody listens.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

using namespace tavelo;

namespace {

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
#ifdef _WIN32
    if (!dir) dir = std::getenv("TEMP");
#endif
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // One file per test and process: the builds' tests run side by side.
        path_ = TempPath((std::string("tavelo-log-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                          std::to_string(getpid()) + ".log")
                             .c_str());
        std::remove(path_.c_str());
    }
    void TearDown() override {
        LogToFile("");
        std::remove(path_.c_str());
    }
    std::string path_;
};

TEST_F(LogFile, LinesFromManyThreadsArriveWholeWithAreaAndStamp) {
    ASSERT_TRUE(LogToFile(path_));
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) LogF("download", "thread %d line %d %s", t, i, "是");
        });
    for (auto& thread : threads) thread.join();
    LogToFile("");

    const auto lines = Lines(path_);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        // "12:34:56.789 download: thread T line I 是"
        ASSERT_GT(line.size(), 13u) << line;
        EXPECT_EQ(line[2], ':');
        EXPECT_EQ(line[8], '.');
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str() + 13, "download: thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
        EXPECT_EQ(line.substr(line.size() - 2), "是");
    }
}

TEST_F(LogFile, LongLinesAreNotCut) {
    ASSERT_TRUE(LogToFile(path_));
    const std::string big(5000, 'x');
    LogF("fetch", "%s|%zu %llu", big.c_str(), big.size(), 1ULL << 40);
    LogToFile("");
    const auto lines = Lines(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(13), "fetch: " + big + "|5000 1099511627776");
}

TEST_F(LogFile, TheEnvironmentNamesTheFileAndItIsAppendedTo) {
    {
        std::ofstream earlier(path_, std::ios::binary);
        earlier << "earlier run\n";
    }
    SetEnvironment("TAVELO_LOG", path_.c_str());
    LogFromEnvironment();
    Log("end", "sequence begins");
    LogToFile("");
    SetEnvironment("TAVELO_LOG", "");
    const auto lines = Lines(path_);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_EQ(lines[1].substr(13), "end: sequence begins");
}

TEST_F(LogFile, AFileThatCannotBeOpenedIsReportedAndNothingIsWritten) {
    EXPECT_FALSE(LogToFile(TempPath("no-such-folder/x/y.log")));
    Log("fetch", "lost");
#ifdef _WIN32
    EXPECT_TRUE(LogListening()) << "the debugger output is always on";
#else
    EXPECT_FALSE(LogListening()) << "no sink takes lines on this system";
#endif
}

}  // namespace
