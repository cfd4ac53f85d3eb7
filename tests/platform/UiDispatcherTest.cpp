/*
 * Checks that tasks posted to a CQtUiDispatcher wait for the Qt event loop, then run in posting
 * order on the thread that created the dispatcher, and that tasks still waiting are dropped when
 * it is destroyed. Both tests pump events by hand, so the moment at which a task may run is fixed.
 */
#include "platform/CQtUiDispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(QtUiDispatcher, RunsTasksFromOtherThreadsOnItsOwnThreadInOrder)
{
    CQtUiDispatcher dispatcher;
    std::vector<int> order;
    std::atomic<int> wrongThread = 0;
    QThread *uiThread = QThread::currentThread();
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            dispatcher.Post([&, i] {
                if (QThread::currentThread() != uiThread) {
                    ++wrongThread;
                }
                order.push_back(i);
            });
        }
    });
    poster.join();
    // The join above means all 100 posts are done, so an empty list proves Post queues instead of
    // calling.
    EXPECT_TRUE(order.empty()) << "nothing runs before the event loop";
    QDeadlineTimer deadline(10000);
    while (order.size() < 100 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(wrongThread, 0);
}

TEST(QtUiDispatcher, DestroyingDropsPendingTasks)
{
    bool ran = false;
    {
        CQtUiDispatcher dispatcher;
        dispatcher.Post([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

} // namespace
