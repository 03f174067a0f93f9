#include "shot_preview.h"

#include <QImage>
#include <QImageReader>

#include <fstream>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {
const char *const kScript = "TakePhoto-shot.js";
}

bool writeShotPreview(const fs::path &shot, int photoNumber, QSize fit, const fs::path &folder)
{
    QImageReader reader(QString::fromStdString(shot.string()));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > fit.width() || size.height() > fit.height()))
        reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string name = "shot" + std::to_string(photoNumber) + ".jpg";
    if (!image.save(QString::fromStdString((folder / name).string()), "JPEG", 90))
        return false;
    const fs::path part = folder / (std::string(kScript) + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "var shot = {};\r\nshot.File = \"tmp/" << name << "\";\r\n";
        if (!out)
            return false;
    }
    fs::rename(part, folder / kScript, ec);
    return !ec;
}

void clearShotPreview(const fs::path &folder)
{
    std::error_code ec;
    fs::remove(folder / kScript, ec);
}

} // namespace velano::booth
