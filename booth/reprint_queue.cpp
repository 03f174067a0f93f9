/*
 * Keeps sheets waiting for a reprint in an in-memory deque, and rewrites a tab-separated mirror
 * file after every add or take. Once the deque is empty, the mirror file is removed. The static
 * helpers read that file without any queue object: pendingInFile counts its non-blank lines, and
 * dropLeftovers logs each line as dropped and deletes the file, so a new booth process calls
 * dropLeftovers before it adds anything of its own.
 */
#include "reprint_queue.h"

#include "atomic_file.h"
#include "log.h"
#include "paths.h"
#include "text.h"

#include <filesystem>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {

// Returns the non-blank lines of the mirror, or none when the file is missing; readFileBytes may
// still throw, so callers catch.
std::vector<std::string> mirroredLines()
{
    std::error_code error;
    if (!fs::is_regular_file(ReprintQueue::filePath(), error))
        return {};
    std::vector<std::string> lines;
    for (const std::string &line : splitLines(readFileBytes(ReprintQueue::filePath())))
        if (!trim(line).empty())
            lines.push_back(line);
    return lines;
}

} // namespace

std::string ReprintQueue::filePath()
{
    return resolvePath("tmp/reprints.txt").string();
}

int ReprintQueue::pendingInFile()
{
    try {
        return static_cast<int>(mirroredLines().size());
    } catch (const std::exception &) {
        return 0;
    }
}

void ReprintQueue::dropLeftovers()
{
    try {
        for (const std::string &line : mirroredLines())
            AddLog("Reprint dropped (the booth restarted): " + line, true);
        std::error_code error;
        fs::remove(filePath(), error);
    } catch (const std::exception &error) {
        AddLog(std::string("Reprints: ") + error.what(), true);
    }
}

void ReprintQueue::add(const PendingReprint &reprint)
{
    m_pending.push_back(reprint);
    mirror();
}

// Precondition: the queue is not empty; the mirror is rewritten before the sheet is returned.
PendingReprint ReprintQueue::takeFront()
{
    PendingReprint reprint = m_pending.front();
    m_pending.pop_front();
    mirror();
    return reprint;
}

void ReprintQueue::mirror() const
{
    // The mirror only informs the doctor and the fleet: failing to write it costs no sheet.
    try {
        std::error_code error;
        if (m_pending.empty()) {
            fs::remove(filePath(), error);
            return;
        }
        std::string text;
        for (const PendingReprint &reprint : m_pending)
            text += std::to_string(reprint.attemptsLeft) + "\t" + reprint.sheet.printer + "\t" +
                    reprint.sheet.sheetPath + "\n";
        ensureFolder(fs::path(filePath()).parent_path());
        writeFileAtomically(filePath(), text);
    } catch (const std::exception &error) {
        AddLog(std::string("Reprints: ") + error.what(), true);
    }
}

} // namespace velano::booth
