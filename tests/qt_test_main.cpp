#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // CTest sets the platform for every test; a test program run by hand gets the same
    // defaults here. Headless unless told otherwise, and windows that keep settings never
    // reach the user's own store: a test that wants a store points NIGHTGLOW_REGISTRY at its
    // own; the others get one below a file, which no one can create.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("NIGHTGLOW_REGISTRY"))
        qputenv("NIGHTGLOW_REGISTRY", "/dev/null/registry.reg");
    // Unsaved work of the editor windows goes to a folder of this run's own.
    QTemporaryDir state;
    if (qEnvironmentVariableIsEmpty("XDG_STATE_HOME"))
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
