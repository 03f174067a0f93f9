/*
 * Provides test doubles for the booth flow. FakeCatalog answers frame questions from its frames
 * vector, numbering patterns from 1 and naming each by a thumbnail path under the program folder.
 * Rig writes a minimal config into a temporary home, starts a ReplaySession on its first run, and
 * feeds it notification items. The session writes to an in-memory stream, which take() reads
 * incrementally. The free helpers build notification lists step by step, each extending the
 * previous one, to reach a page by the default path.
 */
#include "booth_rig.h"

#include "paths.h"
#include "text.h"

namespace velano::booth::testing {

std::string FakeCatalog::thumbnail(int entry)
{
    return programFolder() + "FRAMES/thumb/img" + std::to_string(entry) + ".jpg";
}

std::vector<std::string> FakeCatalog::listActivePatterns()
{
    std::vector<std::string> list;
    for (size_t i = 0; i < frames.size(); ++i)
        list.push_back(thumbnail(static_cast<int>(i) + 1));
    return list;
}

// Compares paths without regard to case. An unknown path yields one past the last pattern: with
// two frames it returns 3, and countSlots(3) then answers 0.
int FakeCatalog::findPatternByThumb(const std::string &path)
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (equalsNoCase(path, thumbnail(static_cast<int>(i) + 1)))
            return static_cast<int>(i) + 1;
    return static_cast<int>(frames.size()) + 1;
}

// Entries below 1 or beyond the frames vector have no slots and want no signature.
int FakeCatalog::countSlots(int entry)
{
    return entry >= 1 && entry <= static_cast<int>(frames.size()) ? frames[entry - 1].slots : 0;
}

bool FakeCatalog::wantsSignature(int entry)
{
    return entry >= 1 && entry <= static_cast<int>(frames.size()) && frames[entry - 1].signature;
}

// The session's trace goes into m_trace, which trace() reads.
Rig::Rig()
{
    // Keys the flow reads while it runs, present so that no default is written back.
    home.write("config.ini", "[options]\r\nTimePrint=20\r\nTimePrintCopy=20\r\nofftime=0\r\nmin=1\r\n");
    options.trace = &m_trace;
}

void Rig::start()
{
    // The session receives the addresses of the rig's catalog and settings members, together with
    // the output stream.
    m_session = std::make_unique<ReplaySession>(m_out, options, &catalog, &settings);
    m_session->start();
}

void Rig::run(std::initializer_list<std::string> items)
{
    run(std::vector<std::string>(items));
}

// The session starts lazily on the first run, so a test can adjust the settings, catalog or
// options beforehand.
void Rig::run(const std::vector<std::string> &items)
{
    if (!m_session)
        start();
    for (const std::string &item : items)
        m_session->item(item);
}

// m_taken records how much output earlier calls already returned. For example, if "a\nb\n" was
// taken and "c\n" then written, this call returns only {"c"}. A trailing partial line is returned
// and marked as taken too.
std::vector<std::string> Rig::take()
{
    const std::string all = m_out.str();
    std::vector<std::string> lines;
    std::istringstream in(all.substr(m_taken));
    m_taken = all.size();
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// rfind with position 0 is a prefix test. Every pending line is consumed, not just navigations,
// and the result is empty when none is found.
std::string Rig::lastNavigation()
{
    std::string last;
    for (const std::string &line : take())
        if (line.rfind("navigate ", 0) == 0)
            last = line;
    return last;
}

std::string note(const std::string &page, const std::string &fragment)
{
    return "patterns/" + page + ".html#" + fragment;
}

std::string to(const std::string &page)
{
    return "navigate patterns/" + page + ".html";
}

// a is taken by value, so the caller's vector stays unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each helper below adds one notification to the previous list, so afterLastShot ends up with six
// items.
std::vector<std::string> toSelectPattern()
{
    return {note("StartAnimation", "StartAnimation-GoToNextPage")};
}

std::vector<std::string> toPrepareToPhotos()
{
    return toSelectPattern() + std::vector<std::string>{note("SelectPattern", "SelectPattern-SelectedPattern-patt0")};
}

std::vector<std::string> toCountDown()
{
    return toPrepareToPhotos() + std::vector<std::string>{note("PrepareToPhotos", "PrepareToPhotos-GoToNextPage")};
}

std::vector<std::string> toTakePhoto()
{
    return toCountDown() + std::vector<std::string>{note("CountDown", "CountDown-GoToNextPage")};
}

std::vector<std::string> afterShot()
{
    return toTakePhoto() + std::vector<std::string>{note("TakePhoto", "TakePhoto-TakePhoto")};
}

std::vector<std::string> afterLastShot()
{
    return afterShot() + std::vector<std::string>{note("TakePhoto", "TakePhoto-GoToNextPage")};
}

} // namespace velano::booth::testing
