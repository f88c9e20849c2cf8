#include "editor/readme_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nightglow::editor {
namespace {

void Touch(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// An editor started from the applications menu runs in the home folder: its ReadMe must find
// the copy installed beside it, under the prefix's documentation folder.
TEST(ReadMePath, currentFolderFirstThenTheInstalledCopyOfTheProgramsOwnPrefix)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.filePath(QStringLiteral("opt/ng"));
    const QString bin = prefix + QStringLiteral("/bin");
    const QString installed = prefix + QStringLiteral("/share/doc/nightglow/readme.txt");
    const QString home = root.filePath(QStringLiteral("home"));
    const QString project = root.filePath(QStringLiteral("project"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(home));
    Touch(project + QStringLiteral("/readme.txt"));

    EXPECT_EQ(ReadMePath(home, bin), QStringLiteral("readme.txt")) << "nothing installed yet";
    Touch(installed);
    EXPECT_EQ(ReadMePath(home, bin), installed);
    EXPECT_EQ(ReadMePath(project, bin), QStringLiteral("readme.txt"));
    EXPECT_EQ(ReadMePath(home, root.filePath(QStringLiteral("usr/bin"))), QStringLiteral("readme.txt"))
        << "another prefix's copy is not this program's";

    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/readme.txt"))) << "a folder of that name";
    EXPECT_EQ(ReadMePath(home, bin), installed);

    // A build tree's editor has its copy beside it.
    Touch(bin + QStringLiteral("/readme.txt"));
    EXPECT_EQ(ReadMePath(home, bin), bin + QStringLiteral("/readme.txt"));
    EXPECT_EQ(ReadMePath(project, bin), QStringLiteral("readme.txt"));
}

} // namespace
} // namespace nightglow::editor
