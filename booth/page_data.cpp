#include "page_data.h"

#include "gadgets.h"
#include "helpers.h"
#include "page_table.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {

// Copies a file; a missing source leaves the page without its image.
void copyFile(const fs::path &from, const fs::path &to, bool overwrite)
{
    std::error_code ec;
    if (!overwrite && fs::exists(to, ec))
        return;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

} // namespace

// Every value the scripts carry goes through here, so a file or folder name with a
// quote, a backslash or a line break stays a name. Bytes from 0x80 up are left as they
// are for the script's own encoding; "</" is written "<\/" so no value can end a
// script element.
std::string jsString(const std::string &text)
{
    static const char *hex = "0123456789abcdef";
    std::string out = "\"";
    char previous = 0;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\' || ch == '\'' || (ch == '/' && previous == '<')) {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += ch;
        }
        previous = ch;
    }
    return out + "\"";
}

PageDataWriter::PageDataWriter(const FlowSettings &settings, PatternCatalog &library, Trace trace)
    : m_settings(settings), m_library(library), m_trace(std::move(trace))
{
}

fs::path PageDataWriter::scriptFolder()
{
    return resolvePath("patterns/tmp");
}

fs::path PageDataWriter::finishedPhoto()
{
    return resolvePath("tmp/tmp.jpg");
}

void PageDataWriter::line(const std::string &utf8Text)
{
    m_bytes += utf8ToCp1250(utf8Text);
    m_bytes += "\r\n";
}

void PageDataWriter::rawLine(const std::string &bytes)
{
    m_bytes += bytes;
    m_bytes += "\r\n";
}

void PageDataWriter::save(const std::string &page)
{
    // A plain write: the script lives only until the visit ends, and the page reads it
    // right after this returns.
    const fs::path path = scriptFolder() / (page + "-data.js");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << m_bytes;
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

void PageDataWriter::copyFinishedPhoto()
{
    const fs::path copy = scriptFolder() / "finishphoto.jpg";
    removeFile(copy);
    copyFile(finishedPhoto(), copy, true);
}

void PageDataWriter::write(const std::string &page, VisitState &state)
{
    ensureFolder(scriptFolder());
    m_bytes.clear();
    const int index = pageIndexOf(page);
    const std::string finishLines[] = {"var tmp = {};", "tmp.FinishPhoto = " + jsString("tmp/finishphoto.jpg") + ";"};
    const int sendWait = m_settings.delayEmail + 3;

    switch (index) {
    case SelectPattern:
        writeSelectPattern(state);
        break;
    case PrepareToPhotos:
        // "time_ustaw" carries the count the countdown starts from, as the pages always
        // read it; "get_ready" the seconds this page stays.
        line("var options = {};");
        line("options.time_ustaw =" + std::to_string(m_settings.delayOdlicz) + ";");
        line("options.get_ready =" + std::to_string(m_settings.timeUstaw) + ";");
        break;
    case CountDown:
        // Its own copy of the count: the get-ready page, whose data it also reads, is
        // passed over when "time_ustaw" is below 1.
        line("var options = {};");
        line("options.time_ustaw =" + std::to_string(m_settings.delayOdlicz) + ";");
        break;
    case EditFinishPhoto:
        writeEditFinishPhoto(state);
        break;
    case AcceptFinishPhoto:
        copyFinishedPhoto();
        for (const auto &l : finishLines)
            line(l);
        break;
    case PrintFinishPhoto:
        // Read so that they exist in "config.ini"; the print page always waits 60 s.
        getfieldbyini("TimePrint", "20");
        getfieldbyini("TimePrintCopy", "20");
        state.PhotoOnEdit = 0;
        copyFinishedPhoto();
        for (const auto &l : finishLines)
            line(l);
        line("var options = {};");
        line("options.TimePrint = 60;");
        break;
    case SetCopies:
        writeSetCopies(state);
        break;
    case SelectAction: {
        // The page shows the finished photo while the guest chooses what to do with it.
        copyFinishedPhoto();
        line("var actions = [];");
        line("actions[0] = {\"id\":\"act0\", \"img\":\"def/action-print.png\"};");
        int pos = 1;
        auto action = [&](bool on, const char *id, const char *image, const char *end) {
            if (on)
                line("actions[" + std::to_string(pos++) + "] = {\"id\":\"" + id + "\", \"img\":\"def/" + image + "\"}" +
                     end);
        };
        action(m_settings.isEmail, "act1", "action-email.png", ";");
        action(m_settings.isFace, "act2", "action-facebook.png", ";");
        action(m_settings.isSms, "act3", "action-sms.png", ";");
        action(m_settings.isWww, "act4", "action-www.png", "");
        break;
    }
    case SendEmail:
    case SendFacebook:
    case SendSms:
    case SendWww: {
        copyFinishedPhoto();
        for (const auto &l : finishLines)
            line(l);
        line("var options = {};");
        if (index == SendEmail)
            line("options.TimeSendEMAIL =" + std::to_string(sendWait) + ";");
        else if (index == SendFacebook)
            line("options.TimeSendFACE =" + std::to_string(std::max(sendWait, 35)) + ";");
        else if (index == SendSms)
            line("options.TimeSendSMS =" + std::to_string(sendWait) + ";");
        else
            line("options.TimeSendWWW =" + std::to_string(sendWait) + ";");
        break;
    }
    default:
        if (!hasGuestExtras(index))
            return; // no script for this page
        break;
    }
    writeGuestExtras(index, state);
    save(pageName(index));
}

void PageDataWriter::writeSelectPattern(VisitState &state)
{
    state.PatternList = m_library.listActivePatterns();
    if (m_settings.wybColor) {
        // The page asks for colour or black-and-white once the pattern is chosen.
        line("var options = {};");
        line("options.wyb_color = 1;");
    }
    line("var patterns = [];");
    for (size_t i = 0; i < state.PatternList.size(); ++i) {
        const std::string &thumbnail = state.PatternList[i];
        const std::string file = fileNameOf(thumbnail);
        const std::string index = std::to_string(i);
        line("patterns[" + index + "] = {\"id\":\"patt" + index + "\", \"img\":" + jsString("tmp/" + file) + "};");
        const fs::path source = fs::path(thumbnail).is_absolute() ? fs::path(thumbnail) : resolvePath(thumbnail);
        copyFile(source, scriptFolder() / file, false);
    }
}

void PageDataWriter::writeEditFinishPhoto(VisitState &state)
{
    state.PhotoOnEdit = state.EditIndex;
    const std::string photo = state.photo(state.EditIndex);
    m_trace("edit fhoto " + std::to_string(state.EditIndex) + "=" + photo);
    const std::string file = fileNameOf(photo);
    if (!file.empty()) {
        removeFile(scriptFolder() / file);
        copyFile(photo, scriptFolder() / file, true);
    }
    line("var tmp = {};");
    line("tmp.FinishPhoto = " + jsString("tmp/" + file) + ";");
    line("var iconcategories = [];");

    // The pages refer to the categories by position; the booth burns the stickers in
    // from the very list written here (state.IconCategories).
    const std::vector<std::string> folders = imaging::iconCategoryFolders();
    for (size_t i = 0; i < folders.size(); ++i) {
        state.IconCategories.push_back(folders[i] + "/");
        const std::string name = fs::path(folders[i]).filename().string();
        const std::string index = std::to_string(i);
        // The folder name goes in as UTF-8 (as the file system holds it); the rest is ANSI.
        rawLine("iconcategories[" + index + "] = {\"id\":\"" + index + "\", \"name\":" + jsString(name) + "};");
    }
}

void PageDataWriter::writeSetCopies(VisitState &state)
{
    copyFinishedPhoto();
    if (m_settings.limitOn) {
        const int remaining = m_settings.printLimit - readPrintsMade();
        if (remaining < state.CopiesMax)
            state.CopiesMax = remaining;
    }
    line("var tmp = {};");
    line("tmp.FinishPhoto = " + jsString("tmp/finishphoto.jpg") + ";");
    line("var options = {};");
    line("options.Copies_max = " + std::to_string(state.CopiesMax) + ";");
}

} // namespace velano::booth
