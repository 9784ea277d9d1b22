// The time rules of a fetch, portable: how long a reply may take, and how
// long a host that let a fetch time out is left alone.
#include <gtest/gtest.h>

#include "net/silent_hosts.h"
#include "net/transfer_deadline.h"

using namespace tavelo;

namespace {

TEST(TransferDeadline, ATrickleEndsAfterTheFirstTime) {
    TransferDeadline deadline(1000, TransferLimits{});
    for (uint64_t t = 1000; t < 31000; t += 1000) {
        EXPECT_FALSE(deadline.Passed(t)) << t;
        deadline.Received(1, t);
    }
    EXPECT_TRUE(deadline.Passed(31000));
}

TEST(TransferDeadline, AReplyThatKeepsDeliveringGoesOn) {
    // 10 KB a second (100 KB in every 10 s) for ten minutes.
    TransferDeadline deadline(0, TransferLimits{});
    for (uint64_t t = 0; t < 600000; t += 1000) {
        ASSERT_FALSE(deadline.Passed(t)) << t;
        deadline.Received(uint64_t{10} * 1024, t);
    }
    // Then it stops: the grace after the last full 100 KB, no more.
    EXPECT_FALSE(deadline.Passed(599000 + 14999));
    EXPECT_TRUE(deadline.Passed(599000 + 15000));
}

TEST(TransferDeadline, ProgressNeverShortensTheFirstTime) {
    TransferDeadline deadline(0, TransferLimits{});
    deadline.Received(uint64_t{200} * 1024, 100);
    EXPECT_FALSE(deadline.Passed(29999));
    EXPECT_TRUE(deadline.Passed(30000));
}

TEST(SilentHosts, AHostIsLeftAloneForItsQuietTimeOnly) {
    SilentHosts hosts(15000);
    EXPECT_FALSE(hosts.IsSilent("127.0.0.1:80", 0));
    hosts.MarkSilent("127.0.0.1:80", 1000);
    EXPECT_TRUE(hosts.IsSilent("127.0.0.1:80", 1000));
    EXPECT_TRUE(hosts.IsSilent("127.0.0.1:80", 15999));
    EXPECT_FALSE(hosts.IsSilent("127.0.0.1:81", 2000));
    EXPECT_FALSE(hosts.IsSilent("127.0.0.1:80", 16000));
    EXPECT_FALSE(hosts.IsSilent("127.0.0.1:80", 2000));  // forgotten once past
    hosts.MarkSilent("h:1", 0);
    hosts.Forget();
    EXPECT_FALSE(hosts.IsSilent("h:1", 1));
}

}  // namespace
