// The decision after each attempt, the task's one prober, and the server's
// Retry-After in both its forms.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "download/connection_retry.h"
#include "download/http_date.h"
#include "download/http_request.h"
#include "download/retry_gate.h"
#include "download/request_spacing.h"
#include "download/retry_policy.h"

using namespace tavelo;
using namespace tavelo::engine;

namespace {

using Next = RetryDecision::Next;

// An attempt that brought bytes. This helper and the three after it each set one field and leave
// the rest at AttemptEnd's defaults, so a table row shows just the fact its decision turns on.
AttemptEnd Gained() {
    AttemptEnd end;
    end.gained = true;
    return end;
}
// An attempt without bytes. No Retry-After and a Retry-After of 0 are different inputs: with a
// pause of 5000, Nothing() waits 5000 but Nothing(0) waits 1000.
AttemptEnd Nothing(std::optional<int64_t> retryAfterMs = std::nullopt) {
    AttemptEnd end;
    end.retryAfterMs = retryAfterMs;
    return end;
}
AttemptEnd Spaced(int64_t ms) {
    AttemptEnd end;
    end.spacingMs = ms;
    return end;
}
AttemptEnd Stale() {
    AttemptEnd end;
    end.staleSocket = true;
    return end;
}

TEST(RetryPolicy, DecidesAfterEveryAttempt) {
    struct Step {
        // What the attempt brought, then the decision expected for it. waitMs is compared for
        // kWait alone; the 0 beside kNow and kGiveUp is a filler.
        AttemptEnd end;
        Next next;
        int64_t waitMs;
    };
    struct Case {
        const char* name;
        int maxTries;
        int waitMs;
        // Played in order on one policy, so a step's result depends on those before it.
        std::vector<Step> steps;
    };
    // The stale row shows what counts as a try: with maxTries 3, the first and third Stale() are
    // free, the second and the two Nothing() use up the three. The last two rows differ in the
    // pause: the floor is 1000 or the pause, whichever is less, so with a pause of 20 a
    // Retry-After of 500 stays 500.
    const std::vector<Case> cases = {
        {"bytes are asked again at once, nothing after the pause",
         3,
         5000,
         {{Gained(), Next::kNow, 0}, {Nothing(), Next::kWait, 5000}, {Gained(), Next::kNow, 0}}},
        {"the limit counts attempts in a row without bytes",
         3,
         5000,
         {{Nothing(), Next::kWait, 5000},
          {Nothing(), Next::kWait, 5000},
          {Nothing(), Next::kGiveUp, 0}}},
        {"bytes start the count anew",
         2,
         100,
         {{Nothing(), Next::kWait, 100},
          {Gained(), Next::kNow, 0},
          {Nothing(), Next::kWait, 100},
          {Nothing(), Next::kGiveUp, 0}}},
        {"one try: the first failure ends it", 1, 5000, {{Nothing(), Next::kGiveUp, 0}}},
        {"a stale kept-alive socket is tried anew at once, but only once in a row",
         3,
         5000,
         {{Stale(), Next::kNow, 0},
          {Stale(), Next::kWait, 5000},
          {Stale(), Next::kNow, 0},
          {Nothing(), Next::kWait, 5000},
          {Nothing(), Next::kGiveUp, 0}}},
        {"Retry-After replaces the pause, within a floor and a cap",
         9,
         5000,
         {{Nothing(2000), Next::kWait, 2000},
          {Nothing(0), Next::kWait, 1000},
          {Nothing(3'600'000), Next::kWait, kRetryAfterCapMs},
          {Nothing(), Next::kWait, 5000}}},
        {"a busy status while others are served waits the spacing, never beyond the pause",
         5,
         5000,
         {{Spaced(250), Next::kWait, 250}, {Spaced(9000), Next::kWait, 5000}}},
        {"a pause shorter than the floor bounds Retry-After: 0 instead",
         5,
         20,
         {{Nothing(0), Next::kWait, 20}, {Nothing(500), Next::kWait, 500}}},
    };
    for (const Case& c : cases) {
        // A new policy for each case, as its counts must not carry over from the last one.
        RetryPolicy policy(c.maxTries, c.waitMs);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const RetryDecision d = policy.After(c.steps[i].end);
            EXPECT_EQ(d.next, c.steps[i].next) << c.name << ", step " << i;
            if (d.next == Next::kWait) {
                EXPECT_EQ(d.waitMs, c.steps[i].waitMs) << c.name << ", step " << i;
            }
        }
    }
}

// The numbers passed to Probe and Leave identify the askers; the first to ask becomes the prober
// and keeps the role until it leaves.
TEST(RetryGate, OneProberWhileNothingComes) {
    RetryGate gate;
    EXPECT_TRUE(gate.Probe(0));
    EXPECT_TRUE(gate.Probe(0));   // still the prober
    EXPECT_FALSE(gate.Probe(1));  // stands by
    EXPECT_FALSE(gate.GainedSince(0));
    gate.Gained(100);
    EXPECT_TRUE(gate.GainedSince(99));
    // Strictly later: a gain at 100 does not count as since 100.
    EXPECT_FALSE(gate.GainedSince(100));
    gate.Leave(1);  // not the prober: nothing changes
    EXPECT_FALSE(gate.Probe(2));
    gate.Leave(0);
    // The role is free after the prober has left, and the next to ask takes it.
    EXPECT_TRUE(gate.Probe(2));
    EXPECT_FALSE(gate.GivenUp());
    gate.GiveUp();
    EXPECT_TRUE(gate.GivenUp());
}

TEST(RequestSpacing, WidensOncePerBurstAndEasesWithServedReplies) {
    using std::chrono::milliseconds;
    RequestSpacing spacing;
    // Times are made up and passed in, so the test neither sleeps nor depends on the machine's
    // speed.
    const auto t0 = RequestSpacing::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_EQ(spacing.Next(t0), t0);  // no busy status yet: no spacing
    spacing.Busy(t0);
    spacing.Busy(t0 + milliseconds(5));  // the same burst
    EXPECT_EQ(spacing.Interval(), milliseconds(250));
    // Requests at once get slots a spacing apart.
    EXPECT_EQ(spacing.Next(t0), t0);
    EXPECT_EQ(spacing.Next(t0), t0 + milliseconds(250));
    // The slot after 250 would be 500, already past at 900, so the request goes at once; unused
    // slots are not saved up.
    EXPECT_EQ(spacing.Next(t0 + milliseconds(900)), t0 + milliseconds(900));
    spacing.Busy(t0 + milliseconds(300));  // a later burst
    EXPECT_EQ(spacing.Interval(), milliseconds(500));
    // Enough served replies bring the interval to exactly zero, not just close to it.
    for (int i = 0; i < 40; ++i) spacing.Served();
    EXPECT_EQ(spacing.Interval(), RequestSpacing::Clock::duration{});  // the server stopped minding
}

TEST(HttpDate, TheThreeForms) {
    const int64_t when = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    const struct {
        const char* text;
        // Nullopt means the text is refused, which differs from 0, the valid first second of 1970.
        std::optional<int64_t> seconds;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", when},
        {"Sunday, 06-Nov-94 08:49:37 GMT", when},
        {"Sun Nov  6 08:49:37 1994", when},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Tue, 29 Feb 2028 23:59:59 GMT", 1835481599},
        {"Wed, 01-Jan-31 00:00:00 GMT", 1924992000},  // two digits: 2031
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"120", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << c.text;
}

// In the first dated row the local clock is 0, so 2000 can only come from the reply's own Date,
// two seconds earlier.
TEST(RetryAfter, SecondsOrADateAgainstTheReplysDate) {
    const struct {
        const char* headers;
        int64_t now;  // the local clock, for a reply without Date
        std::optional<int64_t> ms;
    } cases[] = {
        {"Retry-After: 3\r\n", 0, 3000},
        {"Retry-After: 0\r\n", 0, 0},
        {"Retry-After: Sun, 06 Nov 1994 08:49:39 GMT\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n", 0,
         2000},
        // Without Date, the local clock; a date gone by is "now".
        {"Retry-After: Sun, 06 Nov 1994 08:49:39 GMT\r\n", 784111777, 2000},
        {"Retry-After: Sun, 06 Nov 1994 08:49:39 GMT\r\n", 784111800, 0},
        {"Retry-After: soon\r\n", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each headers string ends its own lines, so the last line break added here makes the
        // blank line that closes the header.
        const auto reply =
            ParseReplyHeader(std::string("HTTP/1.1 503 Busy\r\n") + c.headers + "\r\n");
        // Must hold before the reply is dereferenced below.
        ASSERT_TRUE(reply) << c.headers;
        EXPECT_EQ(RetryAfterMs(*reply, c.now), c.ms) << c.headers;
    }
}

}  // namespace
