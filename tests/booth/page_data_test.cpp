// Page data scripts compared byte for byte with the fixtures.
#include "booth_rig.h"
#include "frames_library.h"
#include "page_data.h"

#include "atomic_file.h"
#include "gadgets.h"
#include "support/run.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::booth::testing {
namespace {
namespace fs = std::filesystem;

// Reads the expected script as raw bytes, so line endings and spacing count in every comparison
// against it.
std::string fixture(const std::string &name)
{
    return readFileBytes(fs::path(VELANO_SOURCE_DIR) / "tests/booth/fixtures" / name);
}

// Each test gets its own temporary home, settings, catalog and visit state; the state lasts across
// several writes within one test, which is how the tests see the writer change it.
class PageData : public ::testing::Test {
protected:
    velano::testing::TempHome home;
    FlowSettings settings;
    FakeCatalog catalog;
    VisitState state;
    std::vector<std::string> traced;

    void SetUp() override
    {
        // Every test starts from an options-only config and a sample JPEG as tmp/tmp.jpg, the file
        // the finished-photo pages copy to patterns/tmp/finishphoto.jpg.
        home.write("config.ini", "[options]\r\nTimePrint=20\r\nTimePrintCopy=20\r\n");
        home.write("tmp/tmp.jpg", sampleJpeg());
    }
    // Writes one page's script and returns it from patterns/tmp/<page>-data.js; the page name is
    // used as given for both, so callers pass the table's spelling, and library, when given,
    // replaces the fake catalog.
    std::string write(const std::string &page, PatternCatalog *library = nullptr)
    {
        PageDataWriter writer(settings, library ? *library : catalog,
                              [&](const std::string &l) { traced.push_back(l); });
        writer.write(page, state);
        return home.read("patterns/tmp/" + page + "-data.js");
    }
};

TEST_F(PageData, ListsActivePatternsAndSkipsTheMissingSection)
{
    // count=2 while the sections are FRAMES1 and FRAMES3: the fixture and the two-entry list show
    // pattern 3 is still listed and the absent FRAMES2 is passed over rather than ending the list.
    home.write("config.ini", "[FRAMES]\r\ncount=2\r\n[FRAMES1]\r\nname=a.png\r\nW1=40\r\n[FRAMES3]\r\nname=c.png\r\n"
                             "W1=40\r\nW2=40\r\n");
    home.write("FRAMES/a.png", "png");
    home.write("FRAMES/c.png", "png");
    home.write("FRAMES/thumb/img1.jpg", "thumb 1");
    home.write("FRAMES/thumb/img3.jpg", "thumb 3");
    FramesLibrary frames;
    // Start-up passes the name in lower case; the pages load the table's spelling.
    PageDataWriter writer(settings, frames, [](const std::string &) {});
    writer.write("selectpattern", state);
    EXPECT_EQ(home.read("patterns/tmp/SelectPattern-data.js"), fixture("SelectPattern-1-and-3.js"));
    // Only the table's spelling is written, not the name as passed.
    EXPECT_FALSE(fs::exists(home.file("patterns/tmp/selectpattern-data.js")));
    ASSERT_EQ(state.PatternList.size(), 2u);
    // The thumbnail is copied beside the script, byte for byte from FRAMES/thumb.
    EXPECT_EQ(home.read("patterns/tmp/img3.jpg"), "thumb 3");

    // Choosing patt1 selects pattern 3 (two slots, so two shots).
    std::ostringstream out;
    settings.delayOdlicz = 8;
    ReplaySession session(out, {}, nullptr, &settings);
    session.start();
    session.item(note("StartAnimation", "StartAnimation-GoToNextPage"));
    session.item(note("SelectPattern", "SelectPattern-SelectedPattern-patt1"));
    // patt1 is the second listed entry, so choices go by position in the list, not by section
    // number.
    EXPECT_EQ(fs::path(session.flow().state().SelectedFrame).filename(), "img3.jpg");
    EXPECT_EQ(session.flow().state().ShotCount, 2);
}

TEST_F(PageData, ExistingThumbnailCopyIsKept)
{
    home.write("patterns/tmp/img1.jpg", "older copy");
    home.write("FRAMES/thumb/img1.jpg", "thumb");
    write("SelectPattern");
    // A copy already in patterns/tmp is left as it is, not refreshed from FRAMES/thumb.
    EXPECT_EQ(home.read("patterns/tmp/img1.jpg"), "older copy");
}

// One parameter row: the test's name, the four channel switches and the fixture the SelectAction
// script must equal.
struct ActionRow {
    const char *name;
    bool email, face, sms, www;
    const char *fixture;
};
class SelectActionScript : public PageData, public ::testing::WithParamInterface<ActionRow> {};

TEST_P(SelectActionScript, ListsChannelsWithFixedIds)
{
    const ActionRow &row = GetParam();
    settings.isEmail = row.email;
    settings.isFace = row.face;
    settings.isSms = row.sms;
    settings.isWww = row.www;
    EXPECT_EQ(write("SelectAction"), fixture(row.fixture));
    // The guest chooses with the finished photo in view.
    EXPECT_EQ(home.read("patterns/tmp/finishphoto.jpg"), sampleJpeg());
}
// Test names come from each row's name, so a failure reads as AllFour or OnlySms.
INSTANTIATE_TEST_SUITE_P(Channels, SelectActionScript,
                         ::testing::Values(ActionRow{"AllFour", true, true, true, true, "SelectAction-all.js"},
                                           ActionRow{"OnlySms", false, false, true, false, "SelectAction-sms.js"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SendRow {
    const char *page;
    int delayEmail;
};
class SendScript : public PageData, public ::testing::WithParamInterface<SendRow> {};

// Each send page is written at delays 10 and 40, one on each side of the Facebook minimum the name
// states: 10 + 3 is 13, below 35, while 40 + 3 is 43, above it.
TEST_P(SendScript, WaitIsDelayPlusThreeAndAtLeast35ForFacebook)
{
    settings.delayEmail = GetParam().delayEmail;
    const std::string page = GetParam().page;
    // The fixture name joins page and delay, for example SendSms-40.js.
    EXPECT_EQ(write(page), fixture(page + "-" + std::to_string(GetParam().delayEmail) + ".js"));
    EXPECT_EQ(home.read("patterns/tmp/finishphoto.jpg"), sampleJpeg());
}
INSTANTIATE_TEST_SUITE_P(Delays, SendScript,
                         ::testing::Values(SendRow{"SendEmail", 10}, SendRow{"SendFacebook", 10},
                                           SendRow{"SendSms", 10}, SendRow{"SendWww", 10}, SendRow{"SendEmail", 40},
                                           SendRow{"SendFacebook", 40}, SendRow{"SendSms", 40}, SendRow{"SendWww", 40}),
                         [](const auto &info) {
                             // Page and delay together keep names unique, since every page appears
                             // twice: SendEmail10 and SendEmail40.
                             return std::string(info.param.page) + std::to_string(info.param.delayEmail);
                         });

// Writing SetCopies with the limit on lowers CopiesMax in the state itself, from 5 to 2 here, so
// later pages of the run see the lower number too.
TEST_F(PageData, PrintLimitLowersCopiesForTheRestOfTheRun)
{
    settings.limitOn = true;
    settings.printLimit = 100;
    setfieldbyini("opcje03", "max98print", true, kOptions, true, kBoothProduct, true);
    state.CopiesMax = 5;
    EXPECT_EQ(write("SetCopies"), fixture("SetCopies-limit.js"));
    EXPECT_EQ(state.CopiesMax, 2);
}

TEST_F(PageData, CopiesWithoutLimit)
{
    state.CopiesMax = 5;
    EXPECT_EQ(write("SetCopies"), fixture("SetCopies.js"));
}

TEST_F(PageData, FinishedPhotoPages)
{
    state.PhotoOnEdit = 2;
    EXPECT_EQ(write("PrintFinishPhoto"), fixture("PrintFinishPhoto.js"));
    // Writing PrintFinishPhoto clears PhotoOnEdit back to 0.
    EXPECT_EQ(state.PhotoOnEdit, 0);
    EXPECT_EQ(write("AcceptFinishPhoto"), fixture("AcceptFinishPhoto.js"));
    EXPECT_EQ(home.read("patterns/tmp/finishphoto.jpg"), sampleJpeg());
    EXPECT_EQ(write("PrepareToPhotos"), fixture("PrepareToPhotos.js")); // "delay_odlicz", not "time_ustaw"
}

// "time_ustaw" (the get-ready page's seconds; below 1 passes it over) and "delay_odlicz"
// (the count; below 1 passes CountDown over) in every combination: the pages a visit
// shows on its way to the shot, and what their data scripts tell them.
struct ReadyRow {
    const char *name;
    // Both values go straight into the rig's settings; the rows cover zero, a negative and
    // positive values.
    int timeUstaw, delayOdlicz;
    std::vector<std::string> pages; // from the pattern choice to the shot
};
// A whole rig rather than the PageData fixture, since the test follows the booth's navigation from
// page to page.
class GetReadyAndCount : public ::testing::TestWithParam<ReadyRow> {};

TEST_P(GetReadyAndCount, PagesAndTheirDataFollowBothSettings)
{
    const ReadyRow &row = GetParam();
    Rig rig;
    rig.settings.timeUstaw = row.timeUstaw;
    rig.settings.delayOdlicz = row.delayOdlicz;
    // Runs the visit to the point where the get-ready page would come; which page is navigated to
    // first there depends on the two settings.
    rig.run(toPrepareToPhotos());
    // Both pages carry the count under the key time_ustaw, holding delayOdlicz: a count of 8 gives
    // options.time_ustaw =8; followed by CRLF.
    const std::string count = "options.time_ustaw =" + std::to_string(row.delayOdlicz) + ";\r\n";
    std::vector<std::string> shown;
    // Four steps are more than the longest row needs (three pages); the loop ends on reaching
    // TakePhoto.
    for (int step = 0; step < 4; ++step) {
        const std::string target = rig.lastNavigation();
        const std::string page = target.substr(target.rfind('/') + 1, target.rfind(".html") - target.rfind('/') - 1);
        shown.push_back(page);
        if (page == "PrepareToPhotos") {
            // PrepareToPhotos adds get_ready with timeUstaw after the count, so a row with 7
            // expects options.get_ready =7.
            EXPECT_EQ(rig.home.read("patterns/tmp/PrepareToPhotos-data.js"),
                      "var options = {};\r\n" + count + "options.get_ready =" + std::to_string(row.timeUstaw) +
                          ";\r\n");
        }
        if (page == "CountDown") {
            EXPECT_EQ(rig.home.read("patterns/tmp/CountDown-data.js"), "var options = {};\r\n" + count);
        }
        if (page == "TakePhoto")
            break;
        // Advancing replays the page's own GoToNextPage note, as the page would send it.
        rig.run({note(page, page + "-GoToNextPage")});
    }
    EXPECT_EQ(shown, row.pages);
}
// NegativeGetReady shows that any value below 1, not only 0, passes a page over.
INSTANTIATE_TEST_SUITE_P(
    Settings, GetReadyAndCount,
    ::testing::Values(ReadyRow{"Defaults", 1, 8, {"PrepareToPhotos", "CountDown", "TakePhoto"}},
                      ReadyRow{"LongGetReadyShortCount", 7, 3, {"PrepareToPhotos", "CountDown", "TakePhoto"}},
                      ReadyRow{"NoGetReady", 0, 3, {"CountDown", "TakePhoto"}},
                      ReadyRow{"NegativeGetReady", -1, 5, {"CountDown", "TakePhoto"}},
                      ReadyRow{"NoCount", 4, 0, {"PrepareToPhotos", "TakePhoto"}},
                      ReadyRow{"Neither", 0, 0, {"TakePhoto"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PageData, MissingFinishedPhotoStillWritesTheScript)
{
    // Without tmp/tmp.jpg the script is still written unchanged, and no finishphoto.jpg appears.
    fs::remove(home.file("tmp/tmp.jpg"));
    EXPECT_EQ(write("AcceptFinishPhoto"), fixture("AcceptFinishPhoto.js"));
    EXPECT_FALSE(fs::exists(home.file("patterns/tmp/finishphoto.jpg")));
}

TEST_F(PageData, IconCategoryNamesStayUtf8)
{
    const std::string photo = home.file("tmp/Img20240101120000_1.jpg").string();
    home.write("tmp/Img20240101120000_1.jpg", "shot");
    home.write("patterns/icons/kwiaty/a.png", "");
    home.write("patterns/icons/Zwierz\xC4\x99ta/b.png", "");
    // A plain file among the folders is not a category, so two categories result.
    home.write("patterns/icons/readme.txt", "not a category");
    // The checks below show that writing sets PhotoOnEdit to 1 and copies the shot into
    // patterns/tmp.
    state.setPhoto(1, photo);
    state.EditIndex = 1;
    EXPECT_EQ(write("EditFinishPhoto"), fixture("EditFinishPhoto-icons.js"));
    EXPECT_EQ(state.PhotoOnEdit, 1);
    EXPECT_EQ(home.read("patterns/tmp/Img20240101120000_1.jpg"), "shot");
    ASSERT_EQ(state.IconCategories.size(), 2u);
    // Categories are kept as full folder paths with a trailing slash, in byte order: the
    // upper-case Z folder sorts before kwiaty, so kwiaty sits at index 1.
    EXPECT_EQ(state.IconCategories[1], home.file("patterns/icons/kwiaty").string() + "/");
    // The list grows each time the page is written; it is never cleared during a run.
    write("EditFinishPhoto");
    // A second write appends both categories again, giving four.
    EXPECT_EQ(state.IconCategories.size(), 4u);
}

// Folder and file names an operator may give: each must stay a string in the script.
TEST_F(PageData, NamesWithQuotesAndBackslashesKeepTheScriptValid)
{
    const std::string photo = home.file("tmp/it's \"one\".jpg").string();
    home.write("tmp/it's \"one\".jpg", "shot");
    // Each folder name holds a character a script string must escape or one a page could read as
    // markup.
    for (const char *folder : {"Cz\"apki", "ends\\", "quote'", "line\nbreak", "<b>&amp;"})
        home.write(std::string("patterns/icons/") + folder + "/a.png", "");
    state.setPhoto(1, photo);
    state.EditIndex = 1;
    write("EditFinishPhoto");
    const auto result =
        velano::testing::run({"/usr/bin/node", "--check", home.file("patterns/tmp/EditFinishPhoto-data.js").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    // The page reads back exactly the names on disk.
    const std::string script =
        "eval(require('fs').readFileSync(process.argv[1], 'utf8'));"
        "console.log(JSON.stringify([tmp.FinishPhoto].concat(iconcategories.map(c => c.name))));";
    const auto names = velano::testing::run(
        {"/usr/bin/node", "-e", script, home.file("patterns/tmp/EditFinishPhoto-data.js").string()});
    // FinishPhoto comes as tmp/ plus the copied name, then the categories in byte order: '<' sorts
    // before 'C', which sorts before the lower-case names.
    EXPECT_EQ(names.out,
              "[\"tmp/it's \\\"one\\\".jpg\",\"<b>&amp;\",\"Cz\\\"apki\",\"ends\\\\\",\"line\\nbreak\",\"quote'\"]\n")
        << names.err;
}

// An operator copies pictures into a category folder: the page gets every PNG of it by
// name (the page cannot list a folder), each escaped as every page value is. Names the
// gadget list cannot carry, other files and folders are left out.
TEST_F(PageData, OperatorsPicturesOfACategoryAreListedForThePage)
{
    home.write("tmp/a.jpg", "shot");
    home.write("patterns/icons/kwiaty/r\xC3\xB3\xC5\xBC"
               "a.png",
               "");
    // An upper-case .PNG extension still counts as a picture.
    home.write("patterns/icons/kwiaty/Tulipan.PNG", "");
    home.write("patterns/icons/kwiaty/it's \"big\".png", "");
    home.write("patterns/icons/kwiaty/notes.txt", "");
    // my_flower.png and minus-one.png are absent from the expected list, so an underscore or a
    // hyphen in a name leaves the picture out.
    home.write("patterns/icons/kwiaty/my_flower.png", "");
    home.write("patterns/icons/kwiaty/minus-one.png", "");
    // A folder named like a picture is not listed, nor is the picture inside it.
    home.write("patterns/icons/kwiaty/inner.png/x.png", "");
    // A category with no pictures still appears, with an empty list.
    home.write("patterns/icons/puste/readme.txt", "");
    state.setPhoto(1, home.file("tmp/a.jpg").string());
    state.EditIndex = 1;
    write("EditFinishPhoto");
    const std::string script = "eval(require('fs').readFileSync(process.argv[1], 'utf8'));"
                               "console.log(JSON.stringify(iconcategories.map(c => [c.name, c.files])));";
    const auto lists = velano::testing::run(
        {"/usr/bin/node", "-e", script, home.file("patterns/tmp/EditFinishPhoto-data.js").string()});
    // Files are listed in byte order: T, then i, then r.
    EXPECT_EQ(lists.out, "[[\"kwiaty\",[\"Tulipan.PNG\",\"it's \\\"big\\\".png\",\"r\xC3\xB3\xC5\xBC"
                         "a.png\"]],"
                         "[\"puste\",[]]]\n")
        << lists.err;
}

// The page numbers the categories in byte order ("Czapki" before "balony"); the booth
// burns a sticker in from the list the page got.
TEST_F(PageData, StickerCategoriesAreTheListThePageGot)
{
    home.write("tmp/a.jpg", "shot");
    home.write("patterns/icons/balony/x.png", "");
    home.write("patterns/icons/Czapki/x.png", "");
    state.setPhoto(1, home.file("tmp/a.jpg").string());
    state.EditIndex = 1;
    const std::string script = write("EditFinishPhoto");
    // Ids are written as strings matching the index, and each entry carries its own files.
    EXPECT_NE(script.find("iconcategories[0] = {\"id\":\"0\", \"name\":\"Czapki\", \"files\":[\"x.png\"]};"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("iconcategories[1] = {\"id\":\"1\", \"name\":\"balony\", \"files\":[\"x.png\"]};"),
              std::string::npos)
        << script;
    ASSERT_EQ(state.IconCategories.size(), 2u);
    EXPECT_EQ(state.IconCategories[1], home.file("patterns/icons/balony").string() + "/");
    // The folders stickers are burnt from come back in the same order, without the trailing slash
    // the state keeps.
    EXPECT_EQ(imaging::iconCategoryFolders(), (std::vector<std::string>{home.file("patterns/icons/Czapki").string(),
                                                                        home.file("patterns/icons/balony").string()}));
}

// The one escaping every page script uses, the gallery link's included: the page reads
// back exactly the text, and no value can end a script element.
TEST(JsString, ThePageReadsBackExactlyTheText)
{
    // Covers ampersands and single quotes, a trailing backslash, a closing script tag, control
    // characters including DEL, and non-ASCII UTF-8.
    const std::string texts[] = {"http://g.example/galeriam/Img1.jpg?a=1&b='2'", "say \"hi\"\\", "</script><b>",
                                 "tab\tline\nbell\x07"
                                 "del\x7f",
                                 "Zdj\xc4\x99"
                                 "cie"};
    std::string script = "console.log([";
    std::string expected;
    for (const std::string &text : texts) {
        // No encoded value may contain </, the sequence that could end a script element.
        EXPECT_EQ(jsString(text).find("</"), std::string::npos) << jsString(text);
        script += jsString(text) + ",";
        // The expected line is each text's bytes in lower-case hex, texts separated by spaces: a
        // tab, byte 9, becomes 09.
        for (const char c : text) {
            static const char *hex = "0123456789abcdef";
            expected += hex[static_cast<unsigned char>(c) >> 4];
            expected += hex[static_cast<unsigned char>(c) & 15];
        }
        expected += ' ';
    }
    // The last separator becomes the newline console.log ends its output with.
    expected.back() = '\n';
    // Node turns each parsed value back into UTF-8 bytes, so equal hex means the text came through
    // exactly.
    script += "].map(v => Buffer.from(v, 'utf8').toString('hex')).join(' '));";
    const auto result = velano::testing::run({"/usr/bin/node", "-e", script});
    EXPECT_EQ(result.out, expected) << result.err;
}

TEST_F(PageData, ThankYouCarriesTheWordAboutAReprint)
{
    state.PrintedThisVisit = true;
    // A print this visit with an empty notice adds no PrintNotice line at all.
    EXPECT_EQ(write("ThankYou").find("PrintNotice"), std::string::npos);
    state.PrintNotice = "Za \"moment\"";
    // Once set, the notice is written with its quotes escaped.
    EXPECT_NE(write("ThankYou").find("options.PrintNotice = \"Za \\\"moment\\\"\";"), std::string::npos)
        << write("ThankYou");
}

TEST_F(PageData, OtherPagesGetNoScript)
{
    // TakePhoto has no data script, yet the write still creates patterns/tmp.
    PageDataWriter(settings, catalog, [](const std::string &) {}).write("TakePhoto", state);
    EXPECT_FALSE(fs::exists(home.file("patterns/tmp/TakePhoto-data.js")));
    EXPECT_TRUE(fs::is_directory(home.file("patterns/tmp")));
}

} // namespace
} // namespace velano::booth::testing
