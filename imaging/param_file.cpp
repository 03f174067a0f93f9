#include "param_file.h"

#include "atomic_file.h"
#include "paths.h"
#include "text.h"

#include <filesystem>
#include <vector>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

void writeLines(const std::string &path, const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    ensureFolder(fs::path(path).parent_path());
    writeFileAtomically(path, utf8ToCp1250(text));
}

std::vector<std::string> readLines(const std::string &path)
{
    return splitLines(cp1250ToUtf8(readFileBytes(path)));
}

} // namespace

std::string paramFilePath()
{
    return resolvePath("tmp/param.dat").string();
}

void writePrintJob(const std::string &path, const PrintJob &job)
{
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
    lines.resize(13);
    PrintJob job;
    job.thumbnail = lines[0];
    for (size_t i = 0; i < job.photos.size(); ++i)
        job.photos[i] = lines[1 + i];
    job.greyscale = trim(lines[10]) == "1";
    job.copies = parseInt(lines[11]);
    job.printFile = lines[12];
    return job;
}

void writePrintResult(const std::string &path, int code)
{
    writeLines(path, {std::to_string(code)});
}

int readPrintResult(const std::string &path)
{
    try {
        const std::vector<std::string> lines = readLines(path);
        return lines.empty() ? 0 : parseInt(lines.front());
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace velano::imaging
