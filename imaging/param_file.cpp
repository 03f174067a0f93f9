/*
 * Carries the print job and the helper's answer through one text file of CR LF lines in
 * Windows-1250: writeLines joins the lines, converts UTF-8 to that code page and replaces the file
 * atomically, and readLines reverses this. A job is thirteen lines placed by position; an answer
 * is a result code on the first line followed by "key=value" lines in any order. readPrintAnswer
 * tells a helper's answer from a job still in the file by whether the first line is exactly the
 * number read from it. Each reader turns a file that cannot be read into defaults rather than an
 * exception.
 */
#include "param_file.h"

#include "atomic_file.h"
#include "paths.h"
#include "text.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

void writeLines(const std::string &path, const std::vector<std::string> &lines)
{
    // Every line gets its CR LF, the last one too, so the file always ends with a line break.
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    // The folder is created before the atomic write, which needs a place for the file.
    ensureFolder(fs::path(path).parent_path());
    writeFileAtomically(path, utf8ToCp1250(text));
}

std::vector<std::string> readLines(const std::string &path)
{
    // Decoded from Windows-1250 before the text is split, so the lines handed back are UTF-8.
    return splitLines(cp1250ToUtf8(readFileBytes(path)));
}

const std::string kStateKey = "state=";
const std::string kSheetsKey = "sheets=";
const std::string kReprintPrinterKey = "reprint.printer=";
const std::string kReprintPaperKey = "reprint.paper=";
const std::string kReprintCopiesKey = "reprint.copies=";
const std::string kReprintSheetKey = "reprint.sheet=";

// rfind at position 0 is a prefix test; the rest of the line comes back as it is, possibly empty.
std::optional<std::string> keyedText(const std::string &line, const std::string &key)
{
    if (line.rfind(key, 0) != 0)
        return std::nullopt;
    return line.substr(key.size());
}

// The number after key on line, when the line is exactly key and a whole number.
std::optional<long long> keyedNumber(const std::string &line, const std::string &key)
{
    // A key with nothing after it is not a number.
    if (line.rfind(key, 0) != 0 || line.size() == key.size())
        return std::nullopt;
    long long value = 0;
    for (size_t i = key.size(); i < line.size(); ++i) {
        // A sign, space or any other non-digit fails the line; the bound is checked before each
        // further digit, so the value stays below about 4.3e10 and never overflows. For example
        // "sheets=12" gives 12, while "sheets=1 2" and "sheets=-1" give nullopt.
        if (line[i] < '0' || line[i] > '9' || value > 0xFFFFFFFFLL)
            return std::nullopt;
        value = value * 10 + (line[i] - '0');
    }
    return value;
}

} // namespace

std::string paramFilePath()
{
    return resolvePath("tmp/param.dat").string();
}

void writePrintJob(const std::string &path, const PrintJob &job)
{
    // Fixed order: thumbnail, nine photos, greyscale flag, copies, print file, thirteen lines in
    // all.
    std::vector<std::string> lines{job.thumbnail};
    lines.insert(lines.end(), job.photos.begin(), job.photos.end());
    lines.push_back(job.greyscale ? "1" : "0");
    lines.push_back(std::to_string(job.copies));
    lines.push_back(job.printFile);
    writeLines(path, lines);
}

std::optional<PrintJob> readPrintJob(const std::string &path)
{
    std::vector<std::string> lines;
    try {
        lines = readLines(path);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    // Padding to 13 reads missing lines as empty and drops any extra, so indexes 0 to 12 are
    // always valid.
    lines.resize(13);
    PrintJob job;
    job.thumbnail = lines[0];
    for (size_t i = 0; i < job.photos.size(); ++i)
        job.photos[i] = lines[1 + i];
    // Trimmed so a "1" with stray spaces still counts.
    job.greyscale = trim(lines[10]) == "1";
    job.copies = parseInt(lines[11]);
    job.printFile = lines[12];
    return job;
}

void writePrintResult(const std::string &path, int code)
{
    writeLines(path, {std::to_string(code)});
}

void writePrintAnswer(const std::string &path, const PrintAnswer &answer)
{
    std::vector<std::string> lines{std::to_string(answer.code)};
    if (answer.state)
        lines.push_back(kStateKey + std::to_string(*answer.state));
    lines.push_back(kSheetsKey + std::to_string(answer.sheets));
    if (answer.reprint) {
        lines.push_back(kReprintPrinterKey + answer.reprint->printer);
        lines.push_back(kReprintPaperKey + answer.reprint->paper);
        lines.push_back(kReprintCopiesKey + std::to_string(answer.reprint->copies));
        lines.push_back(kReprintSheetKey + answer.reprint->sheetPath);
    }
    writeLines(path, lines);
}

int readPrintResult(const std::string &path)
{
    try {
        const std::vector<std::string> lines = readLines(path);
        // An empty file reads as 0, the same as one that cannot be read.
        return lines.empty() ? 0 : parseInt(lines.front());
    } catch (const std::exception &) {
        return 0;
    }
}

PrintAnswer readPrintAnswer(const std::string &path)
{
    PrintAnswer answer;
    std::vector<std::string> lines;
    try {
        lines = readLines(path);
    } catch (const std::exception &) {
        return answer;
    }
    if (lines.empty())
        return answer;
    // Parsed first and then compared back as text, so "007", "12abc" or a path do not count as a
    // helper's code.
    answer.code = parseInt(lines.front());
    // Only a helper's answer starts with its code; a job starts with a path.
    if (trim(lines.front()) != std::to_string(answer.code))
        return answer;
    answer.answered = true;
    SheetReprint reprint;
    // Lines with unknown keys are ignored, and a key that appears again overwrites the earlier
    // value.
    for (size_t i = 1; i < lines.size(); ++i) {
        // Numbers out of range are dropped: state above 0xFFFFFFFF, sheets above one million and
        // copies above 1000 keep their defaults.
        if (const auto state = keyedNumber(lines[i], kStateKey); state && *state <= 0xFFFFFFFFLL)
            answer.state = static_cast<std::uint32_t>(*state);
        else if (const auto sheets = keyedNumber(lines[i], kSheetsKey); sheets && *sheets <= 1000000)
            answer.sheets = static_cast<int>(*sheets);
        else if (const auto printer = keyedText(lines[i], kReprintPrinterKey))
            reprint.printer = *printer;
        else if (const auto paper = keyedText(lines[i], kReprintPaperKey))
            reprint.paper = *paper;
        else if (const auto copies = keyedNumber(lines[i], kReprintCopiesKey); copies && *copies <= 1000)
            reprint.copies = static_cast<int>(*copies);
        else if (const auto sheet = keyedText(lines[i], kReprintSheetKey))
            reprint.sheetPath = *sheet;
    }
    // Only a whole reprint is one: a printer and a sheet to print on it.
    if (!reprint.printer.empty() && !reprint.sheetPath.empty())
        answer.reprint = reprint;
    return answer;
}

} // namespace velano::imaging
