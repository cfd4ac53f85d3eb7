#include <QCoreApplication>

#include <gtest/gtest.h>

// The platform tests need a Qt application object for event loops and queued calls.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
