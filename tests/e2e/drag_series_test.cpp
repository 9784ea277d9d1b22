// Many drags in a row by one grip, as a user makes them: alternating
// directions, from points all over the grip. Every drag moves the pair by
// the pointer's offset, docked, and the move ends with the release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "control_finder.h"
#include "loopback_program_test.h"
#include "polling.h"
#include "user_input.h"

namespace {

// A press point given in the coordinates of a window (no frame: the same as
// its client area).
struct PressPoint {
    int x, y;
};

struct SeriesCase {
    const char* name;
    bool inList;  // a point of ListWindow, else of MainWindow
    // Drags alternate: points for drags to the left and up, and for drags to
    // the right and down; each table is used round-robin.
    std::vector<PressPoint> leftward;
    std::vector<PressPoint> rightward;
};

// How many drags a series makes: TAVELO_DRAG_SERIES, 40 unless set.
int SeriesLength() {
    const char* value = std::getenv("TAVELO_DRAG_SERIES");
    int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : 40;
}

// ListWindow's strip (window points, outside the label at 7..299 x 2..18 and
// the search box at 11..214 x 21..45): the left drags press a few pixels
// inside the window's left edge, where the pointer leaves the window at once.
const SeriesCase kCases[] = {
    {"ListTitleStrip",
     true,
     {{3, 8}, {3, 25}, {1, 1}, {5, 30}},
     {{222, 26}, {228, 5}, {100, 19}, {218, 30}, {3, 8}, {3, 25}}},
    // The label's part inside the 232-wide window.
    {"ListTitleLabel",
     true,
     {{8, 3}, {60, 10}, {231, 17}, {150, 8}},
     {{200, 5}, {7, 17}, {120, 12}, {225, 2}}},
    // MainWindow's strip (16 high) right of its label (4..355) and left of
    // the picture buttons (972..), and the label itself where the strip shows
    // it (window points: the label lies at 4,1 in the strip at 0,0).
    {"MainTitleStrip",
     false,
     {{360, 2}, {970, 14}, {600, 8}, {2, 0}},
     {{800, 15}, {400, 1}, {1, 8}, {965, 4}}},
    {"MainTitleLabel",
     false,
     {{5, 2}, {355, 15}, {180, 9}, {40, 14}},
     {{300, 3}, {4, 1}, {200, 15}, {350, 2}}},
};

class DragSeriesTest : public LoopbackProgramTestWith<SeriesCase> {};

TEST_P(DragSeriesTest, EveryDragMovesThePairByTheOffsetAndEndsWithTheRelease) {
    StartProgram();
    const SeriesCase& c = GetParam();
    const HWND main = program_.Main(), list = program_.List();
    const HWND pressed = c.inList ? list : main;
    const int drags = SeriesLength();
    int notMoved = 0, listAlone = 0, leftUnderWay = 0, undocked = 0;
    std::ostringstream log;

    for (int i = 0; i < drags; ++i) {
        const bool left = i % 2 == 0;
        const std::vector<PressPoint>& table = left ? c.leftward : c.rightward;
        const PressPoint p = table[(i / 2) % table.size()];
        // Directions vary with the drag: left drags go up or down, right drags
        // come back; the pair stays about where it started.
        const int dx = left ? -(60 + 10 * (i % 5)) : (60 + 10 * ((i - 1) % 5));
        const int dy = left ? ((i / 2) % 2 ? 35 : -25) : ((i / 2) % 2 ? -35 : 25);
        const RECT main0 = ScreenRectOf(main), list0 = ScreenRectOf(list);
        auto movedDocked = [&] {
            RECT m = ScreenRectOf(main);
            return m.left == main0.left + dx && m.top == main0.top + dy && program_.Docked();
        };
        DragBy(PointIn(pressed, p.x, p.y), dx, dy, main, movedDocked);
        bool ended = WaitUntil([&] { return !InMoveLoop(main); }, 1000);
        const bool moved = WaitUntil(movedDocked, 1000);
        const RECT m = ScreenRectOf(main), l = ScreenRectOf(list);
        // A move left under way follows the pointer with the button up (the
        // thread's move flag goes with a lost capture, so it may not show).
        POINT at{};
        GetCursorPos(&at);
        MoveMouseTo({at.x + 7, at.y + 5});
        Sleep(100);
        const RECT after = ScreenRectOf(main);
        MoveMouseTo(at);
        if (!EqualRect(&after, &m)) ended = false;
        if (!ended) {
            ++leftUnderWay;
            // A press and release of its own end the loop for the next drags.
            LeftDown();
            LeftUp();
            WaitUntil([&] { return !InMoveLoop(main); }, 1000);
        }
        if (!moved) {
            const bool mainMoved = m.left != main0.left || m.top != main0.top;
            const bool listMoved = l.left != list0.left || l.top != list0.top;
            if (m.left == main0.left + dx && m.top == main0.top + dy)
                ++undocked;
            else if (!mainMoved && listMoved)
                ++listAlone;
            else
                ++notMoved;
        }
        if (!ended || !moved)
            log << "  drag " << i << " at " << p.x << "," << p.y << " by " << dx << "," << dy
                << ": main moved " << m.left - main0.left << "," << m.top - main0.top
                << ", list moved " << l.left - list0.left << "," << l.top - list0.top
                << (program_.Docked() ? " docked" : " not docked")
                << (ended ? "" : ", move left under way") << "\n";
        // Wait for the pair to come to rest before the next press.
        WaitUntil(
            [&] {
                RECT a = ScreenRectOf(main);
                Sleep(60);
                RECT b = ScreenRectOf(main);
                return EqualRect(&a, &b) && program_.Docked();
            },
            2000);
    }
    RecordProperty("drags", drags);
    RecordProperty("not_moved", notMoved);
    RecordProperty("list_alone", listAlone);
    RecordProperty("left_under_way", leftUnderWay);
    RecordProperty("undocked", undocked);
    EXPECT_EQ(notMoved + listAlone + leftUnderWay + undocked, 0)
        << drags << " drags: " << notMoved << " moved wrong, " << listAlone
        << " moved ListWindow alone, " << leftUnderWay << " left under way, " << undocked
        << " moved MainWindow undocked\n"
        << log.str();
}

INSTANTIATE_TEST_SUITE_P(Grips, DragSeriesTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
