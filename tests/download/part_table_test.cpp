// The part table's operations as connections use them: a part taken, asked
// for, cut by another connection while its bytes come, given back, and the
// turn to plain replies with one connection reading them.
#include <gtest/gtest.h>

#include "download/part_table.h"

using namespace tavelo;
using namespace tavelo::engine;

namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = int64_t{1} << 20;

TEST(PartTable, TakeAskReceiveCutAndGiveBack) {
    PartTable table;
    table.Plan(PlanParts(8 * kMiB, 2), 256 * kKiB, false, 1);
    ASSERT_EQ(table.Count(), 2);
    int first = 0;
    // The first part keeps what the first request asked; its next request
    // reaches a bounded way on, and is sent ahead only near the reply's end.
    const AskRule rule{false, 0.001};
    EXPECT_FALSE(table.NextAhead(first, 0, 256 * kKiB, rule, 64 * kKiB));
    const auto ahead = table.NextAhead(first, 200 * kKiB, 256 * kKiB, rule, 64 * kKiB);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->from, 256 * kKiB);
    EXPECT_EQ(ahead->to, 256 * kKiB + kMiB);
    // At 50 MB/s on a path of a 0.2 ms quickest round trip, whose round trip
    // under load is milliseconds of queue, it goes out 20 ms' worth before
    // the reply's end, not 64 KiB.
    PartTable fast;
    fast.Plan(PlanParts(8 * kMiB, 1), 4 * kMiB, false, 1);
    fast.Receive(first, 16 * kKiB, 50e6, 2);
    const AskRule shortPath{false, 0.0002};
    EXPECT_FALSE(fast.NextAhead(first, 2 * kMiB, 4 * kMiB, shortPath, 64 * kKiB));
    EXPECT_TRUE(fast.NextAhead(first, 4 * kMiB - 900 * kKiB, 4 * kMiB, shortPath, 64 * kKiB));
    // A whole-rest rule asks for the part's end at once.
    int second = -1;
    ScheduleView view;
    view.nowNs = 2;
    bool raced = true;
    ASSERT_TRUE(table.Take(second, view, 0, raced));
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(raced);
    const Range whole = table.NextRequest(second, false, AskRule{true, 0.001}, true);
    EXPECT_EQ(whole.from, 4 * kMiB);
    EXPECT_EQ(whole.to, 8 * kMiB);

    // Bytes come into the second part; a third connection cuts its unasked
    // end off while a receive is under way: the bytes past the cut are not
    // the second part's.
    EXPECT_EQ(table.Receive(second, 1000, 5e6, 3).kept, 1000);
    table.GiveBack(second);  // asked end falls back to the position
    EXPECT_EQ(second, -1);
    int taker = -1;
    ASSERT_TRUE(table.Take(taker, view, 0, raced));
    EXPECT_EQ(taker, 1);  // the given-back part, from where it stood
    EXPECT_EQ(table.Span(taker).from, 4 * kMiB + 1000);
    int third = -1;
    ASSERT_TRUE(table.Take(third, view, 0, raced));  // halves the unasked rest
    EXPECT_EQ(third, 2);
    const Range cut = table.Span(taker);
    EXPECT_LT(cut.to, 8 * kMiB);
    const auto kept = table.Receive(taker, static_cast<int>(cut.to - cut.from) + 500, 5e6, 4);
    EXPECT_EQ(kept.kept, cut.to - cut.from);
    EXPECT_TRUE(kept.complete);
    EXPECT_EQ(table.KeepTo(taker, cut.to, 8 * kMiB), 0);  // the rest is the third's
    EXPECT_FALSE(table.AllComplete());

    // Bytes counted before they were known to be the part's go back.
    table.AddWritten(third, 4096);
    EXPECT_EQ(table.Receive(third, 4096, 5e6, 5).kept, 4096);
    const int64_t start = table.Span(third).from - 4096;
    EXPECT_EQ(table.TakeBack(third, start + 96), 4000);
    EXPECT_EQ(table.Span(third).from, start + 96);
    EXPECT_EQ(table.Leave(third, nullptr), start + 96);
}

TEST(PartTable, CutRangedRepliesTurnToOnePlainReader) {
    PartTable table;
    table.Plan(PlanParts(4 * kMiB, 4), 256 * kKiB, false, 1);
    const int a = 1;
    const int b = 2;
    EXPECT_TRUE(table.MayStream(&a));  // ranges work: everybody asks
    EXPECT_TRUE(table.WorkLeft());
    table.RangedCut();
    table.RangedCut();
    table.RangedWhole();  // a whole reply in between starts the count anew
    table.RangedCut();
    table.RangedCut();
    EXPECT_FALSE(table.RangesOut());
    table.RangedCut();
    EXPECT_TRUE(table.RangesOut());
    EXPECT_FALSE(table.RangesRefused());
    EXPECT_FALSE(table.WorkLeft());
    ScheduleView view;
    EXPECT_EQ(table.TakeForNew(view), -1);  // no further connection starts
    EXPECT_TRUE(table.MayStream(&a));
    EXPECT_FALSE(table.MayStream(&b));
    int none = -1;
    table.Leave(none, &a);
    EXPECT_TRUE(table.MayStream(&b));
    // The stream goes into a free part that waits for its very byte, and
    // reads past parts it cannot serve.
    int part = -1;
    EXPECT_EQ(table.AdoptStream(part, kMiB, 4 * kMiB, 9), kMiB);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(table.StreamKeepTo(part, kMiB, 4 * kMiB), 2 * kMiB);
    int other = -1;
    EXPECT_EQ(table.AdoptStream(other, kMiB + 10, 4 * kMiB, 9), 2 * kMiB);  // held: passed by
    EXPECT_EQ(other, -1);
}

}  // namespace
