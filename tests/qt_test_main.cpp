#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Windows that keep settings must never reach the user's own store. A test that wants a
    // store points NIGHTGLOW_REGISTRY at its own; the others get one below a file, which no
    // one can create. (CTest's ENVIRONMENT reaches a discovered test with its first entry only.)
    if (qgetenv("NIGHTGLOW_REGISTRY").isEmpty())
        qputenv("NIGHTGLOW_REGISTRY", "/dev/null/registry.reg");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
