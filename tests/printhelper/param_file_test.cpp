#include "param_file.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano::imaging {
namespace {

TEST(PrintJobFile, ThirteenLinesInWindows1250WithCrLf)
{
    testing::TempHome home;
    PrintJob job;
    job.thumbnail = home.file("FRAMES/thumb dir/img3.jpg").string();
    job.photos[0] = home.file("tmp/zdjęcie 1.jpg").string();
    job.photos[1] = home.file("tmp/2.jpg").string();
    job.copies = 3;
    job.printFile = home.file("arc/Img20240101120000_print.jpg").string();
    writePrintJob(paramFilePath(), job);

    const std::string bytes = home.read("tmp/param.dat");
    const std::string expected = job.thumbnail + "\r\n" +
                                 home.file("tmp/zdj\xEA"
                                           "cie 1.jpg")
                                     .string() +
                                 "\r\n" + job.photos[1] + "\r\n" + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + "0\r\n3\r\n" +
                                 job.printFile + "\r\n";
    EXPECT_EQ(bytes, expected);

    const std::optional<PrintJob> back = readPrintJob(paramFilePath());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->thumbnail, job.thumbnail); // spaces kept: one line per value
    EXPECT_EQ(back->photos, job.photos);
    EXPECT_EQ(back->copies, 3);
    EXPECT_EQ(back->printFile, job.printFile);
    EXPECT_FALSE(back->greyscale);

    // Line 11 carries the guest's black-and-white to the print helper.
    job.greyscale = true;
    writePrintJob(paramFilePath(), job);
    EXPECT_NE(home.read("tmp/param.dat").find("\r\n1\r\n3\r\n"), std::string::npos);
    EXPECT_TRUE(readPrintJob(paramFilePath())->greyscale);
}

TEST(PrintJobFile, ReaderAcceptsLfShortFilesAndBadCopies)
{
    testing::TempHome home;
    home.write("tmp/param.dat", "/a/thumb.jpg\n/a/1.jpg\n\n\n\n\n\n\n\n\n0\nthree\n");
    const std::optional<PrintJob> job = readPrintJob(paramFilePath());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->thumbnail, "/a/thumb.jpg");
    EXPECT_EQ(job->photos[0], "/a/1.jpg");
    EXPECT_EQ(job->copies, 0);
    EXPECT_EQ(job->printFile, "");
    EXPECT_FALSE(readPrintJob(home.file("tmp/none.dat").string()));
}

TEST(PrintJobFile, ResultIsTheFirstLineAsANumber)
{
    testing::TempHome home;
    writePrintResult(paramFilePath(), 11);
    EXPECT_EQ(home.read("tmp/param.dat"), "11\r\n");
    EXPECT_EQ(readPrintResult(paramFilePath()), 11);

    // The helper wrote nothing: the job's first line is a path, which reads as 0.
    PrintJob job;
    job.thumbnail = "/x/FRAMES/thumb/img1.jpg";
    writePrintJob(paramFilePath(), job);
    EXPECT_EQ(readPrintResult(paramFilePath()), 0);
    EXPECT_EQ(readPrintResult(home.file("tmp/missing.dat").string()), 0);
}

// The helper's answer: the code first (all an older booth reads), the printer's state
// word and the counted sheets beside it; a job still standing there is no answer.
TEST(PrintJobFile, AnswerCarriesTheStateWordAndTheSheets)
{
    testing::TempHome home;
    writePrintAnswer(paramFilePath(), PrintAnswer{4, 0x18u, 0});
    EXPECT_EQ(home.read("tmp/param.dat"), "4\r\nstate=24\r\nsheets=0\r\n");
    EXPECT_EQ(readPrintResult(paramFilePath()), 4);
    PrintAnswer answer = readPrintAnswer(paramFilePath());
    EXPECT_EQ(answer.code, 4);
    EXPECT_EQ(answer.state, 0x18u);
    EXPECT_EQ(answer.sheets, 0);

    writePrintAnswer(paramFilePath(), PrintAnswer{1, 0u, 3});
    answer = readPrintAnswer(paramFilePath());
    EXPECT_EQ(answer.code, 1);
    EXPECT_EQ(answer.state, 0u);
    EXPECT_EQ(answer.sheets, 3);

    writePrintResult(paramFilePath(), 11); // the limit, before any printing
    answer = readPrintAnswer(paramFilePath());
    EXPECT_EQ(answer.code, 11);
    EXPECT_FALSE(answer.state);
    EXPECT_EQ(answer.sheets, 0);

    PrintJob job;
    job.thumbnail = "/x/FRAMES/thumb/img1.jpg";
    job.photos[0] = "sheets=2"; // a path line is never read as an answer's value
    writePrintJob(paramFilePath(), job);
    answer = readPrintAnswer(paramFilePath());
    EXPECT_FALSE(answer.answered);
    EXPECT_FALSE(answer.state);
    EXPECT_EQ(answer.sheets, 0);
    EXPECT_EQ(readPrintAnswer(home.file("tmp/missing.dat").string()).sheets, 0);
}

} // namespace
} // namespace velano::imaging
