/*
 * Reads a sheet PDF's page size, the image's pixel size, where the image is drawn, and whether the
 * image stream is JPEG. It does this with text patterns on the raw PDF bytes. A field stays 0 or
 * false when its pattern is not found, and only the first match of each pattern counts.
 */
#pragma once

#include <regex>
#include <string>

namespace velano::testing {

// What tests read back from a sheet PDF.
struct PdfProbe {
    double mediaWidth = 0, mediaHeight = 0; // points
    int imageWidth = 0, imageHeight = 0;
    bool jpegImage = false;
    // Where the image is drawn, in points from the page's bottom-left corner.
    double drawnX = 0, drawnY = 0, drawnWidth = 0, drawnHeight = 0;
};

inline PdfProbe probePdf(const std::string &pdf)
{
    PdfProbe probe;
    std::smatch m;
    if (std::regex_search(pdf, m, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"))) {
        probe.mediaWidth = std::stod(m[1]);
        probe.mediaHeight = std::stod(m[2]);
    }
    if (std::regex_search(pdf, m, std::regex(R"(/Width (\d+) /Height (\d+))"))) {
        probe.imageWidth = std::stoi(m[1]);
        probe.imageHeight = std::stoi(m[2]);
    }
    // The placement comes from the image's cm matrix: x scale, y scale, then the x and y offsets.
    if (std::regex_search(pdf, m, std::regex(R"(q ([-0-9.]+) 0 0 ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm /Im0 Do)"))) {
        probe.drawnWidth = std::stod(m[1]);
        probe.drawnHeight = std::stod(m[2]);
        probe.drawnX = std::stod(m[3]);
        probe.drawnY = std::stod(m[4]);
    }
    const size_t filter = pdf.find("/DCTDecode");
    const size_t stream = pdf.find("stream\n", filter);
    // The search for the stream starts at the /DCTDecode filter. The two bytes after "stream\n" (7
    // characters) must equal the marker compared here.
    probe.jpegImage =
        filter != std::string::npos && stream != std::string::npos && pdf.compare(stream + 7, 2, "\xFF\xD8") == 0;
    return probe;
}

} // namespace velano::testing
