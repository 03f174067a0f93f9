/*
 * Builds the signature file's text from pen records, each written as kind;a;b, so lineTo(12, 40)
 * adds "L;12;40". start() has to come first because it empties the list.
 */
#include "stroke_list.h"

namespace velano::signpad {
namespace {

std::string record(char kind, int a, int b)
{
    return std::string(1, kind) + ';' + std::to_string(a) + ';' + std::to_string(b);
}

} // namespace

void StrokeList::start(int width, int height)
{
    m_records.clear();
    m_records.push_back(record('T', width, height));
}

void StrokeList::moveTo(int x, int y)
{
    m_records.push_back(record('M', x, y));
}

void StrokeList::lineTo(int x, int y)
{
    m_records.push_back(record('L', x, y));
}

std::string StrokeList::fileText() const
{
    std::string text;
    for (const std::string &line : m_records)
        text += line + "\r\n";
    return text;
}

} // namespace velano::signpad
