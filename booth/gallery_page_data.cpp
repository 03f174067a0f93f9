/*
 * Produces the gallery-link data a page polls for. qrCodeImage draws text as a black-on-white QR
 * picture. writeGalleryLinkScript saves that picture and a small script naming the link, the
 * picture and the notice. offerDownloadOnThankYou publishes the visit's photo on the download
 * server and writes the thank-you page's script from the address it gets back.
 */
#include "gallery_page_data.h"

#include "clock.h"
#include "codecs.h"
#include "download_server.h"
#include "log.h"
#include "page_data.h"
#include "page_table.h"

#include <qrencode.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace velano::booth {
namespace fs = std::filesystem;

imaging::Image qrCodeImage(const std::string &text, int scale)
{
    // Version 0 lets the library pick the smallest code that fits; the deleter frees the code on
    // every exit.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                         &QRcode_free);
    if (!code)
        throw std::runtime_error("no QR code for a text of " + std::to_string(text.size()) + " bytes");
    constexpr int quiet = 4;
    // A 21-module code gains 4 modules of margin on each side, giving 29; at scale 12 the picture
    // is 348 pixels square.
    const int modules = code->width + 2 * quiet;
    imaging::Image image = imaging::Image::rgb(modules * scale, modules * scale);
    // The white fill forms both the quiet zone and every light module.
    image.fill(255, 255, 255);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            // The low bit of each data byte marks a dark module.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    uint8_t *p = image.pixel((x + quiet) * scale + dx, (y + quiet) * scale + dy);
                    p[0] = p[1] = p[2] = 0;
                }
        }
    return image;
}

fs::path writeGalleryLinkScript(const fs::path &folder, const std::string &page, const std::string &link,
                                const std::string &notice)
{
    fs::create_directories(folder);
    // Without a link no picture is written, and Qr is written as "".
    const std::string qr = link.empty() ? std::string() : page + "-qr.png";
    if (!link.empty())
        imaging::writePng(qrCodeImage(link, 12), (folder / qr).string());
    // Written whole under another name and renamed: the page polls for the script and
    // must never read half of it.
    const fs::path script = folder / (page + "-link.js");
    const fs::path part = folder / (page + "-link.js.part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "var gallery = {};\r\n"
            << "gallery.Link = " << jsString(link) << ";\r\n"
            << "gallery.Qr = " << jsString(qr.empty() ? qr : "tmp/" + qr) << ";\r\n"
            << "gallery.Notice = " << jsString(notice) << ";\r\n";
        if (!out)
            throw std::runtime_error("cannot write " + part.string());
    }
    // The rename replaces any earlier script in one step.
    fs::rename(part, script);
    return script;
}

void offerDownloadOnThankYou(sharing::DownloadServer *server, const fs::path &folder, const std::string &photo)
{
    std::error_code ec;
    // The error code keeps a missing or unreadable path from throwing; the function simply
    // returns.
    if (!server || photo.empty() || !fs::is_regular_file(photo, ec))
        return;
    try {
        // Publish and write failures are caught below and only logged, so the visit goes on.
        writeGalleryLinkScript(folder, pageName(ThankYou), server->publish({photo}, clock().now()));
    } catch (const std::exception &e) {
        AddLog(std::string("download link: ") + e.what(), true);
    }
}

} // namespace velano::booth
