/*
 * Builds a throwaway booth installation for running the print helper program. The constructor
 * points the virtual printer at a sheets folder and moves CUPS to an unused server; the destructor
 * unsets both variables. A test writes the config, builds a job from a generated shot, optionally
 * sets the print limit, then runs the helper. Afterwards it reads back the param file, config
 * values, the printed sheets and the logs. Every path lives under one `TempHome`.
 */
#pragma once

#include "codecs.h"
#include "inifile.h"
#include "param_file.h"
#include "paths.h"
#include "print_limit.h"
#include "settings.h"
#include "text.h"

#include "support/run.h"
#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace velano::testing {

// A temporary installation with one landscape pattern, a shot and the virtual printer,
// for running the print helper program on.
class HelperInstallation {
public:
    HelperInstallation()
    {
        m_sheets = m_home.root() / "sheets";
        // `sheetCount` and `sheets` list this folder.
        setenv("VELANO_VIRTUAL_PRINTER", m_sheets.c_str(), 1);
        setenv("CUPS_SERVER", "localhost:1", 1); // the machine's own print system stays out
        // `job()` points the thumbnail into this folder but writes no file there.
        std::filesystem::create_directories(m_home.file("FRAMES/thumb"));
    }
    ~HelperInstallation()
    {
        unsetenv("VELANO_VIRTUAL_PRINTER");
        unsetenv("CUPS_SERVER");
    }

    TempHome &home() { return m_home; }

    // config.ini: the pattern FRAMES1 (152 x 102 mm, one slot) plus extra lines for it and
    // for "options".
    void writeConfig(const std::string &patternKeys = "", const std::string &options = "")
    {
        // Lines end in CRLF. `patternKeys` land inside [FRAMES1] before [options], so they should
        // end in "\r\n", for example "Color=1\r\n", or the header joins their last line.
        m_home.write("config.ini", "[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nW=152\r\nH=102\r\nX1=5\r\nY1=5\r\n"
                                   "W1=142\r\nH1=92\r\n" +
                                       patternKeys + "[options]\r\n" + options);
    }

    std::string shot(const std::string &name = "shot1.jpg")
    {
        // A 300×200 picture in one solid colour.
        imaging::Image picture = imaging::Image::rgb(300, 200);
        picture.fill(30, 90, 200);
        const std::string path = m_home.file("tmp/" + name).string();
        std::filesystem::create_directories(m_home.file("tmp"));
        imaging::writeJpeg(picture, path);
        return path;
    }

    imaging::PrintJob job(int copies)
    {
        imaging::PrintJob job;
        job.thumbnail = m_home.file("FRAMES/thumb/img1.jpg").string();
        // Uses the default name, so every call overwrites tmp/shot1.jpg.
        job.photos[0] = shot();
        job.copies = copies;
        job.printFile = m_home.file("arc/Img20240101120000_print.jpg").string();
        return job;
    }

    void setLimit(int limit, int count, bool on = true)
    {
        // The numbers go into the option strings; for example, setLimit(5, 2) writes "max5print",
        // "max1on" and "max2print".
        setfieldbyini("opcje01", "max" + std::to_string(limit) + "print", true, kOptions, true, kBoothProduct, true);
        setfieldbyini("opcje02", on ? "max1on" : "max0on", true, kOptions, true, kBoothProduct, true);
        setfieldbyini("opcje03", "max" + std::to_string(count) + "print", true, kOptions, true, kBoothProduct, true);
    }

#ifdef VELANO_KVDOIT_PATH
    RunResult runHelper()
    {
        // Present only when the build defines the helper's path.
        return run({VELANO_KVDOIT_PATH});
    }
#endif

    std::string param()
    {
        return m_home.read("tmp/param.dat");
    }
    std::string config(const char *section, const char *key)
    {
        // Reads config.ini again on each call, so values the helper changed are seen.
        return IniFile(m_home.file("config.ini")).read(section, key);
    }
    size_t sheetCount() const
    {
        size_t count = 0;
        // A sheets folder that does not exist yet counts as zero sheets.
        if (std::filesystem::exists(m_sheets))
            for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(m_sheets))
                ++count;
        return count;
    }
    // The sheet files the virtual printer wrote.
    std::vector<std::filesystem::path> sheets() const
    {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(m_sheets))
            for (const auto &entry : std::filesystem::directory_iterator(m_sheets))
                files.push_back(entry.path());
        return files;
    }
    // Every day's log of the installation, as UTF-8.
    std::string log() const
    {
        std::string text;
        // The log files are joined in directory order, which the standard leaves unspecified.
        if (std::filesystem::exists(m_home.file("logs")))
            for (const auto &entry : std::filesystem::directory_iterator(m_home.file("logs"))) {
                std::ifstream in(entry.path(), std::ios::binary);
                text.append(std::istreambuf_iterator<char>(in), {});
            }
        // The logs are in Windows-1250; converting them lets tests compare against UTF-8 literals.
        return cp1250ToUtf8(text);
    }

private:
    TempHome m_home;
    std::filesystem::path m_sheets;
};

} // namespace velano::testing
