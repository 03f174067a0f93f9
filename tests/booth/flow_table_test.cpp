// The page-to-page rules: one row per case, each a short visit and the page the last
// notification leads to.
#include "booth_rig.h"

#include <gtest/gtest.h>

#include <functional>

namespace velano::booth::testing {
namespace {

using Setup = std::function<void(Rig &)>;
using Script = std::vector<std::string>;

// One case of the page-to-page rules. setup changes the rig's settings or catalog, the script's
// notifications bring the visit to the page under test, and last is then run alone. The case
// passes when the rig's last navigation equals expected.
struct Row {
    // Also the case's test name, so it must be unique within its table and use only letters,
    // digits and underscores, as gtest requires.
    const char *name;
    Setup setup;
    Script script;    // brings the visit to the page under test
    std::string last; // the notification under test
    // Compared with the rig's last navigation after last has run, so it takes the form that to()
    // produces.
    std::string expected;
};

// Setup for rows that keep the rig's defaults.
void noSetup(Rig &) {}

// Parameterised over Row; each table below is one instantiation of the single test.
class FlowTable : public ::testing::TestWithParam<Row> {};

TEST_P(FlowTable, LastNotificationLeadsToPage)
{
    const Row &row = GetParam();
    // Each case gets a fresh Rig, so no state carries over from other rows.
    Rig rig;
    // Setup runs before the script, so the changed settings and frames shape the whole visit, not
    // only its last step.
    row.setup(rig);
    rig.run(row.script);
    // take() sits between the script and the notification under test, separating their effects.
    rig.take();
    // run() takes a list of notifications, so the one under test is wrapped in a list of one.
    rig.run({row.last});
    // On failure the rig's trace is printed with the mismatch.
    EXPECT_EQ(rig.lastNavigation(), row.expected) << rig.trace();
}

std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    // Names each instantiated case after its row.
    return info.param.name;
}

// Copies a and appends b, so scripts chain left to right, as in toCountDown() + note(...) +
// note(...). Neither operand is changed.
Script operator+(const Script &a, const std::string &b)
{
    Script s = a;
    s.push_back(b);
    return s;
}

// The run-up shared by the ThankYou rows: SelectPattern's run-up followed by SelectAction's
// GoToNextPage. It is built once, during static initialisation.
const Script kSelectAction = toSelectPattern() + note("SelectAction", "SelectAction-GoToNextPage");

// GoToNextPage, for the usual case in which PageIndex is the reporting page.
const Row kNextRows[] = {
    {"StartAnimation", noSetup, {}, note("StartAnimation", "StartAnimation-GoToNextPage"), to("SelectPattern")},
    {"SelectPattern", noSetup, toSelectPattern(), note("SelectPattern", "SelectPattern-GoToNextPage"),
     to("PrepareToPhotos")},
    {"SelectPatternWithoutGetReady", [](Rig &r) { r.settings.timeUstaw = 0; }, toSelectPattern(),
     note("SelectPattern", "SelectPattern-GoToNextPage"), to("StartPhotos")},
    {"PatternChosen", noSetup, toSelectPattern(), note("SelectPattern", "SelectPattern-SelectedPattern-patt1"),
     to("PrepareToPhotos")},
    {"PatternChosenWithoutGetReady", [](Rig &r) { r.settings.timeUstaw = 0; }, toSelectPattern(),
     note("SelectPattern", "SelectPattern-SelectedPattern-patt1"), to("CountDown")},
    {"PatternChosenWithoutGetReadyStartButton",
     [](Rig &r) {
         // With timeUstaw zero alone, a chosen pattern leads to CountDown (the row before). Adding
         // butStart sends it to StartPhotos instead.
         r.settings.timeUstaw = 0;
         r.settings.butStart = true;
     },
     toSelectPattern(), note("SelectPattern", "SelectPattern-SelectedPattern-patt1"), to("StartPhotos")},
    {"PatternChosenWithoutGetReadyOrCountDown",
     [](Rig &r) {
         // With both timeUstaw and delayOdlicz zero, a chosen pattern goes straight to TakePhoto.
         r.settings.timeUstaw = 0;
         r.settings.delayOdlicz = 0;
     },
     toSelectPattern(), note("SelectPattern", "SelectPattern-SelectedPattern-patt1"), to("TakePhoto")},
    {"PrepareToPhotos", noSetup, toPrepareToPhotos(), note("PrepareToPhotos", "PrepareToPhotos-GoToNextPage"),
     to("CountDown")},
    {"PrepareToPhotosStartButton", [](Rig &r) { r.settings.butStart = true; }, toPrepareToPhotos(),
     note("PrepareToPhotos", "PrepareToPhotos-GoToNextPage"), to("StartPhotos")},
    {"PrepareToPhotosWithoutCountDown", [](Rig &r) { r.settings.delayOdlicz = 0; }, toPrepareToPhotos(),
     note("PrepareToPhotos", "PrepareToPhotos-GoToNextPage"), to("TakePhoto")},
    {"StartPhotos", [](Rig &r) { r.settings.butStart = true; }, toCountDown(),
     note("StartPhotos", "StartPhotos-GoToNextPage"), to("CountDown")},
    {"StartPhotosWithoutCountDown",
     [](Rig &r) {
         // With butStart on, StartPhotos normally leads to CountDown. delayOdlicz zero makes it
         // lead to TakePhoto.
         r.settings.butStart = true;
         r.settings.delayOdlicz = 0;
     },
     toCountDown(), note("StartPhotos", "StartPhotos-GoToNextPage"), to("TakePhoto")},
    {"CountDown", noSetup, toCountDown(), note("CountDown", "CountDown-GoToNextPage"), to("TakePhoto")},
    {"TakePhotoMoreShots", [](Rig &r) { r.catalog.frames[0].slots = 2; }, afterShot(),
     note("TakePhoto", "TakePhoto-GoToNextPage"), to("CountDown")},
    {"TakePhotoMoreShotsWithoutCountDown",
     [](Rig &r) {
         // Two slots leave a second shot, and with delayOdlicz zero its page is TakePhoto again
         // rather than CountDown. For the same reason the script goes from PrepareToPhotos
         // straight to TakePhoto.
         r.catalog.frames[0].slots = 2;
         r.settings.delayOdlicz = 0;
     },
     toPrepareToPhotos() + note("PrepareToPhotos", "PrepareToPhotos-GoToNextPage") +
         note("TakePhoto", "TakePhoto-TakePhoto"),
     note("TakePhoto", "TakePhoto-GoToNextPage"), to("TakePhoto")},
    {"TakePhotoMoreShotsStartButtonOnSerialPort",
     [](Rig &r) {
         // With two slots, butComOn and butStart, the second shot starts again at StartPhotos.
         // TakePhotoMoreShots, without these settings, goes to CountDown.
         r.catalog.frames[0].slots = 2;
         r.settings.butComOn = true;
         r.settings.butStart = true;
     },
     toCountDown() + note("StartPhotos", "StartPhotos-GoToNextPage") + note("CountDown", "CountDown-GoToNextPage") +
         note("TakePhoto", "TakePhoto-TakePhoto"),
     note("TakePhoto", "TakePhoto-GoToNextPage"), to("StartPhotos")},
    {"TakePhotoLastShot", noSetup, afterShot(), note("TakePhoto", "TakePhoto-GoToNextPage"), to("MakeFinishPhoto")},
    {"TakePhotoLastShotSignature", [](Rig &r) { r.catalog.frames[0].signature = true; }, afterShot(),
     note("TakePhoto", "TakePhoto-GoToNextPage"), to("SignFinishPhoto")},
    {"TakePhotoLastShotEditing", [](Rig &r) { r.settings.editPhoto = true; }, afterShot(),
     note("TakePhoto", "TakePhoto-GoToNextPage"), to("EditFinishPhoto")},
    {"SignFinishPhoto", [](Rig &r) { r.catalog.frames[0].signature = true; }, afterLastShot(),
     note("SignFinishPhoto", "SignFinishPhoto-GoToNextPage"), to("MakeFinishPhoto")},
    {"MakeFinishPhoto", noSetup, afterLastShot(), note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage"),
     to("ThankYou")},
    {"MakeFinishPhotoAccept", [](Rig &r) { r.settings.acceptFoto = true; }, afterLastShot(),
     note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage"), to("AcceptFinishPhoto")},
    {"MakeFinishPhotoCopies", [](Rig &r) { r.settings.copiesShow = true; }, afterLastShot(),
     note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage"), to("SetCopies")},
    {"AcceptFinishPhoto", [](Rig &r) { r.settings.acceptFoto = true; },
     afterLastShot() + note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage"),
     note("AcceptFinishPhoto", "AcceptFinishPhoto-GoToNextPage"), to("PrintFinishPhoto")},
    {"AcceptFinishPhotoCopies",
     [](Rig &r) {
         // With both acceptFoto and copiesShow on, accepting the photo leads to SetCopies before
         // printing. With acceptFoto alone it goes to PrintFinishPhoto.
         r.settings.acceptFoto = true;
         r.settings.copiesShow = true;
     },
     afterLastShot() + note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage"),
     note("AcceptFinishPhoto", "AcceptFinishPhoto-GoToNextPage"), to("SetCopies")},
    {"SetCopies", [](Rig &r) { r.settings.copiesShow = true; },
     afterLastShot() + note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage"),
     note("SetCopies", "SetCopies-GoToNextPage-3"), to("PrintFinishPhoto")},
    {"PrintFinishPhoto", [](Rig &r) { r.settings.acceptFoto = true; },
     afterLastShot() + note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage") +
         note("AcceptFinishPhoto", "AcceptFinishPhoto-GoToNextPage"),
     note("PrintFinishPhoto", "PrintFinishPhoto-GoToNextPage"), to("ThankYou")},
    {"PrintFinishPhotoSharing",
     [](Rig &r) {
         // With isWww on, the finished print page leads to SelectAction for sharing instead of
         // ThankYou.
         r.settings.acceptFoto = true;
         r.settings.isWww = true;
     },
     afterLastShot() + note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage") +
         note("AcceptFinishPhoto", "AcceptFinishPhoto-GoToNextPage"),
     note("PrintFinishPhoto", "PrintFinishPhoto-GoToNextPage"), to("SelectAction")},
    {"SelectAction", [](Rig &r) { r.settings.isEmail = true; }, toSelectPattern(),
     note("SelectAction", "SelectAction-GoToNextPage"), to("ThankYou")},
    {"ChosenPrint", [](Rig &r) { r.settings.isEmail = true; }, toSelectPattern(),
     note("SelectAction", "SelectAction-SelectedAction-act0"), to("PrintFinishPhoto")},
    {"ChosenPrintCopies",
     [](Rig &r) {
         // copiesShow puts SetCopies between choosing print (act0) and PrintFinishPhoto.
         r.settings.isEmail = true;
         r.settings.copiesShow = true;
     },
     toSelectPattern(), note("SelectAction", "SelectAction-SelectedAction-act0"), to("SetCopies")},
    {"ChosenEmail", [](Rig &r) { r.settings.isEmail = true; }, toSelectPattern(),
     note("SelectAction", "SelectAction-SelectedAction-act1"), to("PrepareEmail")},
    {"ChosenFacebook", [](Rig &r) { r.settings.isFace = true; }, toSelectPattern(),
     note("SelectAction", "SelectAction-SelectedAction-act2"), to("PrepareFacebook")},
    {"ChosenSms", [](Rig &r) { r.settings.isSms = true; }, toSelectPattern(),
     note("SelectAction", "SelectAction-SelectedAction-act3"), to("PrepareSms")},
    {"ChosenWww", [](Rig &r) { r.settings.isWww = true; }, toSelectPattern(),
     note("SelectAction", "SelectAction-SelectedAction-act4"), to("SendWww")},
    {"PrepareEmail", [](Rig &r) { r.settings.isEmail = true; }, toSelectPattern(),
     note("PrepareEmail", "PrepareEmail-GoToNextPage-jan-nowak@example.pl"), to("SendEmail")},
    {"PrepareFacebook", [](Rig &r) { r.settings.isFace = true; },
     toSelectPattern() + note("SelectAction", "SelectAction-SelectedAction-act2"),
     note("PrepareFacebook", "PrepareFacebook-GoToNextPage-jan|tajne"), to("SendFacebook")},
    {"PrepareSms", [](Rig &r) { r.settings.isSms = true; },
     toSelectPattern() + note("SelectAction", "SelectAction-SelectedAction-act3"),
     note("PrepareSms", "PrepareSms-GoToNextPage-600100200"), to("SendSms")},
    {"SendEmail", [](Rig &r) { r.settings.isEmail = true; }, toSelectPattern(),
     note("SendEmail", "SendEmail-GoToNextPage"), to("SelectAction")},
    {"SendFacebook", [](Rig &r) { r.settings.isFace = true; }, toSelectPattern(),
     note("SendFacebook", "SendFacebook-GoToNextPage"), to("SelectAction")},
    {"SendSms", [](Rig &r) { r.settings.isSms = true; }, toSelectPattern(), note("SendSms", "SendSms-GoToNextPage"),
     to("SelectAction")},
    {"SendWww", [](Rig &r) { r.settings.isWww = true; }, toSelectPattern(), note("SendWww", "SendWww-GoToNextPage"),
     to("SelectAction")},
    {"ThankYou", noSetup, kSelectAction, note("ThankYou", "ThankYou-GoToNextPage"), to("StartAnimation")},
    {"ThankYouWithoutAnimation", [](Rig &r) { r.settings.startFilm = false; }, kSelectAction,
     note("ThankYou", "ThankYou-GoToNextPage"), to("SelectPattern")},
    {"EmptyPagePartOnSelectActionFile", [](Rig &r) { r.settings.isEmail = true; }, toSelectPattern(),
     "patterns/SelectAction.html#-GoToNextPage", to("ThankYou")},
};
// Names are unique only within a table: PrepareEmail appears in this table and the next, which
// works because each instantiation prefixes its own suite name. The last row sends a raw fragment
// whose page part is empty, so the page comes from the file name.
INSTANTIATE_TEST_SUITE_P(GoToNextPage, FlowTable, ::testing::ValuesIn(kNextRows), rowName);

// GoToPreviousPage.
const Row kPreviousRows[] = {
    {"PrepareEmail", [](Rig &r) { r.settings.isEmail = true; },
     toSelectPattern() + note("SelectAction", "SelectAction-SelectedAction-act1"),
     note("PrepareEmail", "PrepareEmail-GoToPreviousPage"), to("SelectAction")},
    {"PrepareFacebook", [](Rig &r) { r.settings.isFace = true; },
     toSelectPattern() + note("SelectAction", "SelectAction-SelectedAction-act2"),
     note("PrepareFacebook", "PrepareFacebook-GoToPreviousPage"), to("SelectAction")},
    {"PrepareSms", [](Rig &r) { r.settings.isSms = true; },
     toSelectPattern() + note("SelectAction", "SelectAction-SelectedAction-act3"),
     note("PrepareSms", "PrepareSms-GoToPreviousPage"), to("SelectAction")},
    {"SelectAction", [](Rig &r) { r.settings.isEmail = true; }, toSelectPattern(),
     note("SelectAction", "SelectAction-GoToPreviousPage"), to("StartPhotos")},
    {"SelectActionAccept",
     [](Rig &r) {
         // With acceptFoto on, going back from SelectAction returns to AcceptFinishPhoto. Without
         // it, it returns to StartPhotos (the row before).
         r.settings.isEmail = true;
         r.settings.acceptFoto = true;
     },
     toSelectPattern(), note("SelectAction", "SelectAction-GoToPreviousPage"), to("AcceptFinishPhoto")},
    {"AcceptFinishPhoto", [](Rig &r) { r.settings.acceptFoto = true; }, afterLastShot(),
     note("AcceptFinishPhoto", "AcceptFinishPhoto-GoToPreviousPage"), to("SelectPattern")},
    {"AcceptFinishPhotoSigned",
     [](Rig &r) {
         // A frame with a signature makes going back from AcceptFinishPhoto return to
         // SignFinishPhoto instead of SelectPattern.
         r.settings.acceptFoto = true;
         r.catalog.frames[0].signature = true;
     },
     afterLastShot(), note("AcceptFinishPhoto", "AcceptFinishPhoto-GoToPreviousPage"), to("SignFinishPhoto")},
    {"AcceptFinishPhotoSinglePattern",
     [](Rig &r) {
         // With one frame there is no pattern to choose, so going back skips SelectPattern and
         // lands on StartAnimation.
         r.settings.acceptFoto = true;
         r.catalog.frames.resize(1);
     },
     afterLastShot(), note("AcceptFinishPhoto", "AcceptFinishPhoto-GoToPreviousPage"), to("StartAnimation")},
    {"AcceptFinishPhotoSinglePatternNoAnimation",
     [](Rig &r) {
         // With one frame and startFilm off, neither SelectPattern nor StartAnimation is shown, so
         // going back lands on PrepareToPhotos.
         r.settings.acceptFoto = true;
         r.settings.startFilm = false;
         r.catalog.frames.resize(1);
     },
     afterLastShot(), note("AcceptFinishPhoto", "AcceptFinishPhoto-GoToPreviousPage"), to("PrepareToPhotos")},
    {"EditFinishPhoto", [](Rig &r) { r.settings.editPhoto = true; }, afterLastShot(),
     note("EditFinishPhoto", "EditFinishPhoto-GoToPreviousPage"), to("PrepareToPhotos")},
    {"EditFinishPhotoWithoutGetReady",
     [](Rig &r) {
         // Going back from editing normally returns to PrepareToPhotos; with timeUstaw zero it
         // returns to SelectPattern.
         r.settings.editPhoto = true;
         r.settings.timeUstaw = 0;
     },
     afterLastShot(), note("EditFinishPhoto", "EditFinishPhoto-GoToPreviousPage"), to("SelectPattern")},
    {"SignFinishPhoto", [](Rig &r) { r.catalog.frames[0].signature = true; }, afterLastShot(),
     note("SignFinishPhoto", "SignFinishPhoto-GoToPreviousPage"), to("PrepareToPhotos")},
    {"SignFinishPhotoAfterEditing",
     [](Rig &r) {
         r.settings.editPhoto = true;
         // The frame is replaced whole from {2, true}. The script takes two shots and passes
         // EditFinishPhoto once per photo before reaching SignFinishPhoto, so going back from the
         // signature returns to editing.
         r.catalog.frames[0] = {2, true};
     },
     toTakePhoto() + note("TakePhoto", "TakePhoto-TakePhoto") + note("TakePhoto", "TakePhoto-GoToNextPage") +
         note("CountDown", "CountDown-GoToNextPage") + note("TakePhoto", "TakePhoto-TakePhoto") +
         note("TakePhoto", "TakePhoto-GoToNextPage") + note("EditFinishPhoto", "EditFinishPhoto-GoToNextPage") +
         note("EditFinishPhoto", "EditFinishPhoto-GoToNextPage"),
     note("SignFinishPhoto", "SignFinishPhoto-GoToPreviousPage"), to("EditFinishPhoto")},
    {"CountDown", noSetup, toCountDown(), note("CountDown", "CountDown-GoToPreviousPage"), to("StartPhotos")},
    {"PrepareToPhotos", noSetup, toPrepareToPhotos(), note("PrepareToPhotos", "PrepareToPhotos-GoToPreviousPage"),
     to("SelectPattern")},
    {"PrepareToPhotosSinglePattern", [](Rig &r) { r.catalog.frames.resize(1); }, toPrepareToPhotos(),
     note("PrepareToPhotos", "PrepareToPhotos-GoToPreviousPage"), to("StartAnimation")},
    {"StartAnimationStaysOnStartPage",
     noSetup,
     {},
     note("StartAnimation", "StartAnimation-GoToPreviousPage"),
     to("StartAnimation")},
    {"SelectPatternNotBeforeStartPage",
     [](Rig &r) { r.settings.startFilm = false; },
     {},
     note("SelectPattern", "SelectPattern-GoToPreviousPage"),
     to("SelectPattern")},
    {"TimeOutReturnsToInterruptedPage", noSetup, toCountDown(), note("TimeOut", "TimeOut-GoToPreviousPage"),
     to("CountDown")},
};
// Two rows here start at the beginning of the visit, where going back stays on the same page. The
// TimeOut row returns to the page the time-out interrupted, CountDown.
INSTANTIATE_TEST_SUITE_P(GoToPreviousPage, FlowTable, ::testing::ValuesIn(kPreviousRows), rowName);

// Other commands.
const Row kCommandRows[] = {
    {"SinglePatternPassedOver", [](Rig &r) { r.catalog.frames.resize(1); }, toSelectPattern(),
     note("SelectPattern", "SelectPattern-Loaded"), to("PrepareToPhotos")},
    {"GoToStartPage", noSetup, toCountDown(), note("CountDown", "CountDown-GoToStartPage"), to("StartAnimation")},
    {"GoToStartPageSinglePatternNoAnimation",
     [](Rig &r) {
         // Going to the start page with one frame and startFilm off skips both StartAnimation and
         // SelectPattern, landing on PrepareToPhotos.
         r.settings.startFilm = false;
         r.catalog.frames.resize(1);
     },
     toCountDown(), note("CountDown", "CountDown-GoToStartPage"), to("PrepareToPhotos")},
    {"DiscardPhoto", [](Rig &r) { r.settings.acceptFoto = true; }, afterLastShot(),
     note("AcceptFinishPhoto", "AcceptFinishPhoto-DiscardPhoto"), to("PrepareToPhotos")},
    {"DiscardPhotoWithoutGetReady",
     [](Rig &r) {
         // Discarding the photo normally restarts at PrepareToPhotos; with timeUstaw zero it
         // restarts at StartPhotos.
         r.settings.acceptFoto = true;
         r.settings.timeUstaw = 0;
     },
     afterLastShot(), note("AcceptFinishPhoto", "AcceptFinishPhoto-DiscardPhoto"), to("StartPhotos")},
    {"DiscardPhotoToStart",
     [](Rig &r) {
         // With gotoStart on, discarding the photo returns to StartAnimation instead.
         r.settings.acceptFoto = true;
         r.settings.gotoStart = true;
     },
     afterLastShot(), note("AcceptFinishPhoto", "AcceptFinishPhoto-DiscardPhoto"), to("StartAnimation")},
    {"PatternGarbageSelectsFirst", noSetup, toSelectPattern(),
     note("SelectPattern", "SelectPattern-SelectedPattern-pattXY"), to("PrepareToPhotos")},
};
// The table includes SelectPattern-Loaded, which passes over a single pattern to PrepareToPhotos.
// It also includes a pattern argument that is not a pattern number, which still leads to
// PrepareToPhotos like a valid choice.
INSTANTIATE_TEST_SUITE_P(Commands, FlowTable, ::testing::ValuesIn(kCommandRows), rowName);

} // namespace
} // namespace velano::booth::testing
