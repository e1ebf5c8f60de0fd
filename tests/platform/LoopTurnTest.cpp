#include "platform/qt/LoopTurn.h"
#include "tests/platform/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

using namespace tovrinel;

TEST(LoopTurn, OneNumberWithinATurnAnotherAfterTheLoopRan)
{
    test::qtTestApplication();
    LoopTurn turn;
    const auto first = turn.number();
    EXPECT_EQ(turn.number(), first);

    QCoreApplication::processEvents();
    const auto second = turn.number();
    EXPECT_NE(second, first);

    // Inside a timer's action, as a refresh runs: the same number throughout, a new one
    // in an action the loop runs later.
    std::vector<std::uint64_t> seen;
    QTimer::singleShot(0, [&] {
        seen.push_back(turn.number());
        seen.push_back(turn.number());
        QTimer::singleShot(0, [&] { seen.push_back(turn.number()); });
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 3; }));
    EXPECT_NE(seen[0], second);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[2], seen[1]);
}
