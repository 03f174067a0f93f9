#pragma once

#include <string>
#include <vector>

namespace velano::signpad {

// The signature as pen records, one per line: "T;w;h" first (the drawing area's size),
// then strokes of one "M;x;y" (pen down) followed by "L;x;y" records (line to the point).
// The composition scales every coordinate by its area width divided by w.
class StrokeList {
public:
    // Empties the list and starts it with T;w;h.
    void start(int width, int height);
    void moveTo(int x, int y);
    void lineTo(int x, int y);

    const std::vector<std::string> &records() const { return m_records; }
    // The records as "tmp/podpis.dat" holds them: each line ended by CR LF.
    std::string fileText() const;

private:
    std::vector<std::string> m_records;
};

} // namespace velano::signpad
