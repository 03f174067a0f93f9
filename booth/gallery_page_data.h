#pragma once

#include "image.h"

#include <filesystem>
#include <string>

namespace velano::sharing {
class DownloadServer;
}

namespace velano::booth {

// A QR code of text (error correction level M, a four-module quiet zone), black on
// white, each module scale × scale pixels. Throws std::runtime_error when the text is
// too long for a QR code.
imaging::Image qrCodeImage(const std::string &text, int scale);

// After an upload the send page learns its gallery link: "<page>-link.js" in the page
// data folder, beside the page's own data script, holds
//   var gallery = {};
//   gallery.Link = "<link>";
//   gallery.Qr = "tmp/<page>-qr.png";
//   gallery.Notice = "<notice>";
// and the QR code picture it names (the link may also be the booth's own download
// address; without a link there is no QR code and Qr is ""). The notice says what
// happens to a send that waits in the outbox, "" for none. The page polls for the
// script. Returns the script's path.
std::filesystem::path writeGalleryLinkScript(const std::filesystem::path &folder, const std::string &page,
                                             const std::string &link, const std::string &notice = "");

// The visit's photo on the booth's download server (its one token: the send page's, when
// there was one) and that address with its QR code for the thank-you page, so a guest who
// only prints can take the photo to a phone too. Nothing without a server or a photo file;
// a failure is logged, the page simply shows no code.
void offerDownloadOnThankYou(sharing::DownloadServer *server, const std::filesystem::path &folder,
                             const std::string &photo);

} // namespace velano::booth
