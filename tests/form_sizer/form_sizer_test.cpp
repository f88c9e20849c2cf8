#include "editor/form_sizer.h"

#include "core/error.h"
#include "store/registry.h"
#include "tests/support/store_fixture.h"

#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

namespace nightglow::editor {
namespace {

namespace fs = std::filesystem;

const std::string kHead = kHeader;
const std::string kPlacementKey = "Software\\Quorvane\\Nightglow\\FormSizer\\Form1";
const std::string kSizerKey = "Software\\Quorvane\\Nightglow\\FormSizer";

std::string Section(const std::string& key, const std::string& values)
{
    return "[HKEY_LOCAL_MACHINE\\" + key + "]\n" + values + "\n";
}

std::string Dword(const char* name, std::int32_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, "\"%s\"=dword:%08x\n", name, static_cast<std::uint32_t>(value));
    return text;
}

std::string Placement(int top, int left, int width, int height)
{
    return Dword("Top", top) + Dword("Left", left) + Dword("Width", width) + Dword("Height", height);
}

// A main window as the editor builds it: the sizer is made with the layout, gets the
// layout's names, and is told when the layout is complete.
struct Editor {
    // Where the window would be without a stored placement: a client area at (33, 44), 321 × 234.
    static constexpr QRect kDefault{33, 44, 321, 234};

    Editor()
    {
        window.setObjectName(QStringLiteral("Form1"));
        window.move(kDefault.topLeft());
        window.resize(kDefault.size());
        sizer = std::make_unique<TFormSizer>(&window);
        sizer->SetCompanyName("Quorvane");
        sizer->SetApplicationName("Nightglow");
    }

    // The error text Loaded raised, or "" when it raised none. Then the window is shown.
    std::string LoadAndShow()
    {
        std::string error;
        try {
            sizer->Loaded();
        } catch (const Error& e) {
            error = e.what();
        }
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return error;
    }

    // Closes the window and frees the sizer as the editor does at exit; the outer bounds
    // it had then.
    QRect Exit()
    {
        window.close();
        const QRect bounds = window.frameGeometry();
        sizer.reset();
        return bounds;
    }

    QMainWindow window;
    std::unique_ptr<TFormSizer> sizer;
};

class FormSizer : public StoreFixture {
protected:
    void TearDown() override
    {
        std::error_code ignored; // read-only folders of the no-access cases must go too
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        StoreFixture::TearDown();
    }

    // The four values of the placement key, or nullopt when the key or a value is missing.
    std::optional<QRect> StoredPlacement() const
    {
        store::TRegistry registry;
        if (!registry.OpenKey(kPlacementKey, false))
            return std::nullopt;
        try {
            const int top = registry.ReadInteger("Top");
            const int left = registry.ReadInteger("Left");
            return QRect(left, top, registry.ReadInteger("Width"), registry.ReadInteger("Height"));
        } catch (const Error&) {
            return std::nullopt;
        }
    }
};

// The outer bounds a window has when only some of the stored values were applied.
QRect Expected(const QMainWindow& window, std::optional<int> top, std::optional<int> left, std::optional<int> width,
               std::optional<int> height)
{
    const QSize frame = window.frameGeometry().size() - window.size();
    return QRect(left.value_or(Editor::kDefault.left()), top.value_or(Editor::kDefault.top()),
                 width.value_or(Editor::kDefault.width() + frame.width()),
                 height.value_or(Editor::kDefault.height() + frame.height()));
}

QSize Desktop()
{
    return QGuiApplication::primaryScreen()->virtualSize();
}

struct StartCase {
    const char* name;
    std::optional<std::string> store;            // nullopt: no store file at all
    std::optional<int> top, left, width, height; // what is applied; the rest stays as it was
    const char* error;
    bool storesAtExit;
};

TEST_F(FormSizer, restoresWhatTheStoreHoldsAndStoresTheBoundsAtExit)
{
    const std::string binaryWidth = "\"Width\"=hex:90,01,00,00\n";
    const std::vector<StartCase> cases = {
        {"first run, no store", std::nullopt, {}, {}, {}, {}, "", true},
        {"first run, empty store", kHead, {}, {}, {}, {}, "", true},
        {"second run", kHead + Section(kPlacementKey, Placement(120, 70, 400, 300)), 120, 70, 400, 300, "", true},
        {"off the screen", kHead + Section(kPlacementKey, Placement(-300, -5000, 250, 90)), -300, -5000, 250, 90, "",
         true},
        {"larger than the desktop", kHead + Section(kPlacementKey, Placement(120, 70, 32767, 32767)), 120, 70,
         Desktop().width(), Desktop().height(), "", true},
        {"SaveSettings 0",
         kHead + Section(kSizerKey, Dword("SaveSettings", 0)) + Section(kPlacementKey, Placement(120, 70, 400, 300)),
         120, 70, 400, 300, "", false},
        {"SaveSettings 2",
         kHead + Section(kSizerKey, Dword("SaveSettings", 2)) + Section(kPlacementKey, Placement(120, 70, 400, 300)),
         120, 70, 400, 300, "", true},
        {"no Height",
         kHead + Section(kPlacementKey, Dword("Top", 120) + Dword("Left", 70) + Dword("Width", 400)),
         120,
         70,
         400,
         {},
         "Failed to get data for 'Height'",
         true},
        {"Width as REG_BINARY",
         kHead + Section(kPlacementKey, Dword("Top", 120) + Dword("Left", 70) + binaryWidth + Dword("Height", 300)),
         120,
         70,
         {},
         {},
         "Invalid data type for 'Width'",
         true},
        // After a failed placement read the switch is not read again: the one construction read
        // (before the layout named the keys, so none was found: on) holds.
        {"only Top, SaveSettings 0",
         kHead + Section(kSizerKey, Dword("SaveSettings", 0)) + Section(kPlacementKey, Dword("Top", 120)),
         120,
         {},
         {},
         {},
         "Failed to get data for 'Left'",
         true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(store_);
        if (c.store)
            WriteStore(*c.store);

        Editor editor;
        EXPECT_EQ(editor.LoadAndShow(), c.error);
        EXPECT_EQ(editor.window.frameGeometry(), Expected(editor.window, c.top, c.left, c.width, c.height));
        EXPECT_FALSE(editor.window.isMaximized());

        editor.window.move(150, 160); // the user moves the window before closing it
        const std::string before = StoreText();
        const QRect atExit = editor.Exit();
        if (c.storesAtExit) {
            EXPECT_EQ(StoredPlacement(), atExit);
            EXPECT_EQ(atExit.topLeft(), QPoint(150, 160));
        } else {
            EXPECT_EQ(StoreText(), before);
        }
    }
}

TEST_F(FormSizer, firstRunWritesTheFourValuesAndNothingElse)
{
    Editor editor;
    EXPECT_EQ(editor.LoadAndShow(), "");
    editor.Exit();
    EXPECT_TRUE(fs::exists(store_));

    // Value lines are the ones that begin with a quoted name.
    std::istringstream text(StoreText());
    std::vector<std::string> values;
    for (std::string line; std::getline(text, line);)
        if (line.starts_with('"'))
            values.push_back(line.substr(0, line.find('=') + 7));
    EXPECT_EQ(values,
              (std::vector<std::string>{"\"Top\"=dword:", "\"Left\"=dword:", "\"Width\"=dword:", "\"Height\"=dword:"}));
    store::TRegistry registry;
    EXPECT_TRUE(registry.OpenKey(kPlacementKey, false));
}

TEST_F(FormSizer, nextRunRestoresExactlyWhatTheLastOneLeft)
{
    QRect left;
    {
        Editor first;
        first.LoadAndShow();
        first.window.move(-40, 500);
        first.window.resize(612, 87);
        left = first.Exit();
    }
    Editor second;
    EXPECT_EQ(second.LoadAndShow(), "");
    EXPECT_EQ(second.window.frameGeometry(), left);
}

TEST_F(FormSizer, aWindowClosedMaximisedReopensNormalWithTheMaximisedBounds)
{
    QRect maximised;
    {
        Editor first;
        first.LoadAndShow();
        first.window.showMaximized();
        const QRect screen = first.window.screen()->availableGeometry();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.window.frameGeometry() == screen; }));
        maximised = first.Exit();
    }
    EXPECT_EQ(StoredPlacement(), maximised);
    Editor second;
    second.LoadAndShow();
    EXPECT_FALSE(second.window.isMaximized());
    EXPECT_EQ(second.window.frameGeometry(), maximised);
}

// The defaults key gives the names at construction; the layout's names then decide
// where Loaded reads the switch, whatever construction read.
TEST_F(FormSizer, constructionReadsTheDefaultsKeyAndLoadedRereadsTheSwitch)
{
    const std::string names = "\"CompanyName\"=\"Acme\"\n\"ApplicationName\"=\"Paint\"\n";
    WriteStore(kHead + Section("Software\\Tamsk\\FormSizer", names)
               + Section("Software\\Acme\\Paint\\FormSizer", Dword("SaveSettings", 0)));
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    TFormSizer sizer(&form);
    EXPECT_EQ(sizer.CompanyName(), "Acme");
    EXPECT_EQ(sizer.ApplicationName(), "Paint");
    EXPECT_FALSE(sizer.SaveSettings());

    sizer.SetCompanyName("Quorvane");
    sizer.SetApplicationName("Nightglow");
    sizer.Loaded();
    EXPECT_TRUE(sizer.SaveSettings());
}

TEST_F(FormSizer, switchingSaveSettingsOffPersistsButNotWhileLoading)
{
    {
        Editor editor;
        editor.sizer->SetSaveSettings(false); // as a layout would: not stored
        EXPECT_FALSE(fs::exists(store_));
        editor.LoadAndShow();
        EXPECT_TRUE(editor.sizer->SaveSettings()); // the store decides at run time

        editor.sizer->SetSaveSettings(false);
        store::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kSizerKey, false));
        EXPECT_FALSE(registry.ReadBool("SaveSettings"));
        editor.Exit();
    }
    EXPECT_EQ(StoredPlacement(), std::nullopt);
    Editor next;
    next.LoadAndShow();
    EXPECT_FALSE(next.sizer->SaveSettings());
}

// A layout that failed before it was complete leaves no placement behind.
TEST_F(FormSizer, aSizerNeverLoadedStoresNothing)
{
    {
        Editor editor;
        editor.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor.window));
        editor.Exit();
    }
    EXPECT_FALSE(fs::exists(store_));
}

TEST_F(FormSizer, anOwnerThatIsNoWindowIsRefused)
{
    QWidget form;
    QWidget control(&form);
    try {
        TFormSizer sizer(&control);
        ADD_FAILURE() << "constructed";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid class typecast");
    }
}

// Root may write any file that is not on a read-only mount, so as root the sizer runs
// as nobody, keeping root as saved user to come back to.
class AsUnprivileged {
public:
    AsUnprivileged() : dropped_(::geteuid() == 0)
    {
        if (dropped_ && ::setresuid(65534, 65534, 0) != 0)
            throw std::runtime_error("cannot drop privileges");
    }
    ~AsUnprivileged()
    {
        if (dropped_ && ::setresuid(0, 0, 0) != 0)
            std::abort();
    }

private:
    bool dropped_;
};

TEST_F(FormSizer, withoutWriteAccessNothingIsRestoredNorStoredAndNothingIsReported)
{
    const std::string store =
        kHead + Section(kSizerKey, Dword("SaveSettings", 0)) + Section(kPlacementKey, Placement(120, 70, 400, 300));
    for (const auto& [name, denial] :
         {std::pair{"folder missing", Denial::FolderMissing}, std::pair{"folder is a file", Denial::FolderIsAFile},
          std::pair{"read-only store and folder", Denial::StoreAndFolderReadOnly}}) {
        SCOPED_TRACE(name);
        UseDeniedStore(denial, store);
        const bool existed = fs::exists(store_);
        const std::string before = StoreText();

        AsUnprivileged unprivileged;
        if (existed) {
            ASSERT_EQ(StoreText(), before) << "the store must stay readable";
        }
        Editor editor;
        EXPECT_EQ(editor.LoadAndShow(), "");
        EXPECT_EQ(editor.window.frameGeometry(), Expected(editor.window, {}, {}, {}, {}));
        EXPECT_TRUE(editor.sizer->SaveSettings());
        editor.Exit();
        EXPECT_EQ(fs::exists(store_), existed);
        EXPECT_EQ(StoreText(), before);
    }
}

} // namespace
} // namespace nightglow::editor
