#pragma once

#include "printers.h"

#include <map>
#include <string>
#include <vector>

namespace velano::testing {

// A recording printer layer: printers with settable size, papers and state; every page
// sent is kept with its settings.
class FakePrinters final : public Printers {
public:
    struct Printer {
        int width = 1200; // device pixels of the default page (4 x 6 in at 300 dpi)
        int height = 1800;
        std::vector<PaperInfo> papers;
        PrinterState state{true, 0, 0, "Ready."};
        int printResult = kPrintOk;
    };
    struct Page {
        std::string printer;
        std::string paperName;
        int copies = 0;
        PrintMargins margins;
        int width = 0, height = 0;
        std::vector<unsigned char> rgb; // rows packed, 3 bytes a pixel
        std::string jpeg;               // the encoded picture, when the caller gave one
    };

    std::map<std::string, Printer> printers;
    std::string defaultName;
    std::vector<Page> pages;
    // Jobs that stay queued after each page (for the job-count check).
    int jobsLeftAfterPrint = 0;

    Printer &add(const std::string &name)
    {
        if (defaultName.empty())
            defaultName = name;
        return printers[name];
    }

    std::vector<std::string> printerNames() override
    {
        std::vector<std::string> names;
        for (const auto &entry : printers)
            names.push_back(entry.first);
        return names;
    }
    std::string defaultPrinter() override { return defaultName; }
    std::vector<PaperInfo> papers(const std::string &name) override
    {
        auto it = printers.find(name);
        return it == printers.end() ? std::vector<PaperInfo>{} : it->second.papers;
    }
    int PrinterCaps(const std::string &name, int &width, int &height) override
    {
        auto it = printers.find(name);
        if (it == printers.end())
            return kPrintCannotOpen;
        width = it->second.width;
        height = it->second.height;
        return kPrintOk;
    }
    int PrintImage(const RgbRaster &image, const std::string &name, const std::string &paperName, int copies,
                   const PrintMargins &margins) override
    {
        auto it = printers.find(name);
        sendError = it == printers.end() ? "no such printer" : "refused by the test";
        if (it == printers.end())
            return kPrintCannotOpen;
        if (it->second.printResult != kPrintOk)
            return it->second.printResult;
        sendError.clear();
        Page page{name, paperName, copies, margins, image.width, image.height, {}, image.jpeg ? *image.jpeg : ""};
        for (int y = 0; y < image.height; ++y)
            page.rgb.insert(page.rgb.end(), image.pixels + static_cast<size_t>(y) * image.stride,
                            image.pixels + static_cast<size_t>(y) * image.stride + image.width * 3);
        pages.push_back(std::move(page));
        it->second.state.queuedJobs += jobsLeftAfterPrint;
        return kPrintOk;
    }
    PrinterState state(const std::string &name) override
    {
        auto it = printers.find(name);
        return it == printers.end() ? PrinterState{} : it->second.state;
    }
    std::string lastError() const override { return sendError; }
    std::string lastPaperChoice() const override { return {}; }
    // Each page is a job, numbered from 1; 0 when the last page was not taken.
    int lastJobId() const override { return sendError.empty() ? static_cast<int>(pages.size()) : 0; }
    // The next reports of job(), one per question; once they are used up a job is
    // completed.
    JobReport job(const std::string &, int jobId) override
    {
        jobQuestions.push_back(jobId);
        if (jobReports.empty())
            return {JobStage::Completed, {"job-completed-successfully"}, ""};
        JobReport report = jobReports.front();
        if (jobReports.size() > 1 || !keepLastJobReport)
            jobReports.erase(jobReports.begin());
        return report;
    }

    std::string cancelJob(const std::string &, int jobId) override
    {
        cancelledJobs.push_back(jobId);
        return {};
    }

    std::vector<JobReport> jobReports;
    std::vector<int> cancelledJobs;
    bool keepLastJobReport = false; // the last report stays (a job that never ends)
    std::vector<int> jobQuestions;

    std::string sendError; // why the last PrintImage sent nothing
};

} // namespace velano::testing
