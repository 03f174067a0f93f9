// "Uruchom przy starcie" of the booth product: saving adds or withdraws the desktop's
// autostart entry of "Tomsel"; a folder the admin cannot write shows message78 and the
// rest of the save still happens. The mirror product touches no entry.
#include "adminapp/admin_window_rig.h"

#include "fakes/fake_autostart.h"
#include "paths.h"

#include <QCheckBox>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

// SetUp points XDG_CONFIG_DIRS and XDG_CONFIG_HOME into the rig's temporary home, so the autostart
// folder checked here is xdg/autostart under it; TearDown removes both variables so later tests do
// not inherit them.
class AdminAutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_DIRS", (rig.home.root() / "xdg").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (rig.home.root() / "user").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_DIRS");
        unsetenv("XDG_CONFIG_HOME");
    }
    void open(const std::string &title = "TomselAdmin")
    {
        rig.start(title, "7259");
        // An ASSERT in a void helper ends only the helper, not the test that called it.
        ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    }
    void setAutorun(bool on)
    {
        auto *box = rig.window->findChild<QCheckBox *>("ALCheckAutorun");
        // Clicks only when the state differs, so the window sees a real toggle and calling it
        // twice with the same value does nothing.
        if (box->isChecked() != on)
            box->click();
    }
    // Button49 is the button that saves the settings.
    void save() { rig.window->findChild<QPushButton *>("Button49")->click(); }
    int entryCount() const
    {
        const fs::path folder = autostartFolder();
        if (!fs::is_directory(folder))
            return 0;
        // Counts every entry in the folder, not only .desktop files, and 0 when the folder is
        // missing.
        return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    fs::path autostartFolder() const { return rig.home.root() / "xdg/autostart"; }

    testing::AdminWindowRig rig;
};

TEST_F(AdminAutostartTest, CheckedAndSavedTwiceLeavesOneEntryStartingTomselWithDelay)
{
    open();
    setAutorun(true);
    save();
    save();
    // Saving twice must still leave exactly one entry, and that entry must start the quoted
    // program path with "-delay".
    ASSERT_EQ(entryCount(), 1);
    std::ifstream in(autostartFolder() / "Tomsel.desktop");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"" + programFolder() + "Tomsel\" \"-delay\""), std::string::npos) << text;
    EXPECT_FALSE(rig.answers.sawBox("message78"));
    EXPECT_NE(rig.home.read("config.ini").find("Autorun=1"), std::string::npos);

    setAutorun(false);
    save();
    // Unchecking and saving again removes the entry, so the folder ends empty.
    EXPECT_EQ(entryCount(), 0);
}

TEST_F(AdminAutostartTest, UncheckedWithoutAnEntrySavesQuietly)
{
    open();
    setAutorun(false);
    save();
    EXPECT_EQ(entryCount(), 0);
    EXPECT_TRUE(rig.answers.boxes().empty());
    EXPECT_NE(rig.home.read("config.ini").find("Autorun=0"), std::string::npos);
}

TEST_F(AdminAutostartTest, UnwritableFolderShowsMessage78AndTheSaveGoesOn)
{
    // A file where the folder belongs: no entry can be written, even by root.
    fs::create_directories(autostartFolder().parent_path());
    // The temporary ofstream creates a regular file at the folder's path and closes it at the end
    // of the statement.
    std::ofstream(autostartFolder()) << "not a folder";
    open();
    setAutorun(true);
    rig.window->findChild<QCheckBox *>("CheckBox1")->click(); // another setting of the same save
    save();
    EXPECT_TRUE(rig.answers.sawBox("message78"));
    const std::string ini = rig.home.read("config.ini");
    EXPECT_NE(ini.find("Autorun=1"), std::string::npos);
    EXPECT_NE(ini.find("StartFilm=0"), std::string::npos);
    // Both settings reach config.ini and the model reports no unsaved changes, so the failed entry
    // does not leave the save half done.
    EXPECT_FALSE(rig.window->form().model().settingsChanged());
}

TEST_F(AdminAutostartTest, MirrorModeTouchesNoEntry)
{
    open("VelanoAdmin");
    auto fake = std::make_unique<testing::FakeAutostart>();
    // The raw pointer is kept before ownership moves to the window, so the recorded requests can
    // be read afterwards; it stays valid while the window holds the fake.
    testing::FakeAutostart *requests = fake.get();
    rig.window->setAutostart(std::move(fake));
    rig.window->findChild<QPushButton *>("ALButton15")->click();
    // Saving with ALButton15 under this title records no autostart request and writes no file.
    EXPECT_TRUE(requests->requests.empty());
    EXPECT_EQ(entryCount(), 0);
}

} // namespace
} // namespace velano
