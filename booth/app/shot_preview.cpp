/*
 * Makes the scaled-down copy of the shot just taken for the TakePhoto page, and tells the page its
 * name through a small script. prefetchShotPreview and writeShotPreview work out the decode box
 * the same way, from the file's orientation tag, so a prefetch asked for first matches the decode
 * the write later asks for. The tag is read on its own, apart from the decode, and oriented()
 * applies it to the decoded pixels. clearShotPreview removes the script between shots.
 */
#include "shot_preview.h"

#include "compose.h"

#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

#include <fstream>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {
// The page polls for this name; the script is first written as its ".part" sibling.
const char *const kScript = "TakePhoto-shot.js";

// Turns and mirrors the picture as the camera's orientation tag says.
QImage oriented(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    // In Qt, Rotate270 is Mirror, Flip and Rotate90 together, so it is done here as one rotation.
    if (transformation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    // Every other tag mirrors and flips first, then turns by 90 when its Rotate90 bit is set.
    image = std::move(image).mirrored(transformation & QImageIOHandler::TransformationMirror,
                                      transformation & QImageIOHandler::TransformationFlip);
    if (transformation & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}
} // namespace

QSize shotPreviewFit(QSize window)
{
    // Seventy percent of each side, with integer division: a 1920x1080 window gives 1344x756.
    return {window.width() * 7 / 10, window.height() * 7 / 10};
}

void prefetchShotPreview(const fs::path &shot, QSize fit)
{
    // Only the orientation tag is read here; the decode runs on the composition's workers.
    const bool turned =
        QImageReader(QString::fromStdString(shot.string())).transformation() & QImageIOHandler::TransformationRotate90;
    // The decode works on the stored pixels, before the turn, so a tag with Rotate90 swaps the
    // box. After the turn the picture fits `fit`.
    const QSize box = turned ? fit.transposed() : fit;
    imaging::prefetchShotFitting(shot.string(), box.width(), box.height());
}

bool writeShotPreview(const fs::path &shot, int photoNumber, QSize fit, const fs::path &folder)
{
    QImage image;
    try {
        const QImageIOHandler::Transformations transformation =
            QImageReader(QString::fromStdString(shot.string())).transformation();
        const QSize box = transformation & QImageIOHandler::TransformationRotate90 ? fit.transposed() : fit;
        const imaging::Image picture = imaging::shotFitting(shot.string(), box.width(), box.height());
        // This QImage only points into the picture's buffer and does not own it.
        const QImage view(picture.data(), picture.width(), picture.height(), static_cast<qsizetype>(picture.stride()),
                          picture.hasAlpha() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        // The copy owns its pixels, which is needed because `picture` is freed when the try block
        // ends.
        image = oriented(view.copy(), transformation);
    } catch (const std::exception &) {
        return false;
    }
    std::error_code ec;
    // The error is ignored here; a folder that could not be made shows up as a failed save below.
    fs::create_directories(folder, ec);
    const std::string name = "shot" + std::to_string(photoNumber) + ".jpg";
    if (!image.save(QString::fromStdString((folder / name).string()), "JPEG", 90))
        return false;
    // The script goes under a temporary name first, so the polling page never reads it half
    // written.
    const fs::path part = folder / (std::string(kScript) + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "var shot = {};\r\nshot.File = \"tmp/" << name << "\";\r\n";
        // This checks the writes while the stream is still open; leaving the block closes the file
        // before the rename.
        if (!out)
            return false;
    }
    // The rename puts the new script in place in one step, replacing the previous one; any error
    // makes the result false.
    fs::rename(part, folder / kScript, ec);
    return !ec;
}

void clearShotPreview(const fs::path &folder)
{
    std::error_code ec;
    // A script that is already gone is not an error.
    fs::remove(folder / kScript, ec);
}

} // namespace velano::booth
