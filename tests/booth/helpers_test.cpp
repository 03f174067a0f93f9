/*
 * Checks the booth's helper commands and archive names inside a temporary program folder: the
 * signature pad gets only the thumbnail's file name, whether the frame path starts with the
 * program folder or is a backslash path; the print helper runs as a quoted program with no
 * arguments; and an archive name joins the clock's time with the kind and creates the arc folder.
 */
#include "helpers.h"

#include "clock.h"
#include "paths.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::booth {
namespace {

TEST(Helpers, SignaturePadGetsTheThumbnailFileName)
{
    velano::testing::TempHome home;
    for (const std::string &frame :
         {programFolder() + "FRAMES/thumb/img3.jpg", std::string("C:\\booth\\FRAMES\\thumb\\img3.jpg")}) {
        const HelperCommand pad = signaturePadCommand(programFolder(), frame);
        EXPECT_EQ(pad.commandLine, "\"" + programFolder() + "kvsign\" img3.jpg");
        EXPECT_EQ(pad.program, programFolder() + "kvsign");
        EXPECT_EQ(pad.arguments, std::vector<std::string>{"img3.jpg"});
    }
}

TEST(Helpers, PrintHelperTakesNoArguments)
{
    velano::testing::TempHome home;
    const HelperCommand helper = printHelperCommand(programFolder());
    EXPECT_EQ(helper.commandLine, "\"" + programFolder() + "kvDoIt\" ");
    EXPECT_TRUE(helper.arguments.empty());
}

TEST(Helpers, ArchiveNameCarriesTheTimeAndKind)
{
    velano::testing::TempHome home;
    // A manual clock fixes the time, so the fourteen digits after Img are known before the name is
    // built.
    setClock(std::make_shared<ManualClock>(fromLocal({2024, 1, 1, 12, 0, 0})));
    EXPECT_EQ(ArchiveFileName("print"), programFolder() + "arc/Img20240101120000_print.jpg");
    EXPECT_TRUE(std::filesystem::is_directory(home.file("arc")));
}

} // namespace
} // namespace velano::booth
