/*
 * Writes the files the page runner puts in a pattern folder's tmp: seven generated JPEG photos,
 * one data script per page, a shot script and a gallery link script. writeScript ends every line
 * with CR LF, and writeData names each page's script <Page>-data.js. The scripts point at the
 * photos by paths under "tmp/", so writeVisitData must finish before any page is loaded.
 */
#include "visit_fixture.h"

#include "gallery_page_data.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <fstream>
#include <string>
#include <vector>

namespace velano::pages {
namespace fs = std::filesystem;
namespace {

void writeScript(const fs::path &tmp, const std::string &file, const std::vector<std::string> &lines)
{
    // Binary mode writes "\r\n" unchanged, with no platform newline translation.
    std::ofstream out(tmp / file, std::ios::binary);
    for (const std::string &line : lines)
        out << line << "\r\n";
}

void writeData(const fs::path &tmp, const std::string &page, const std::vector<std::string> &lines)
{
    writeScript(tmp, page + "-data.js", lines);
}

// A sunset-like picture with a number, so a soft or clipped picture shows in a screenshot.
void writePhoto(const fs::path &tmp, const std::string &name, int width, int height, const QString &label)
{
    // RGB32 has no alpha channel, which suits a JPEG.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor("#ffb36b"));
    sky.setColorAt(1, QColor("#6a3cff"));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 215));
    p.setPen(Qt::NoPen);
    // The sun sits at 70% of the width and 30% of the height, with a radius of 12% of the height;
    // for 400x600 that is centre (280,180) and radius 72.
    p.drawEllipse(QPointF(width * 0.7, height * 0.3), height * 0.12, height * 0.12);
    p.setBrush(QColor(26, 16, 64, 140));
    // The hill's centre lies below the bottom edge (1.05 of the height), so only its top arc
    // shows.
    p.drawEllipse(QPointF(width * 0.35, height * 1.05), width * 0.6, height * 0.35);
    // An empty label skips the text; the unnamed 1200x800 photo is written without a number this
    // way.
    if (!label.isEmpty()) {
        QFont font("Liberation Sans");
        // The text is height/8 pixels tall, in a band starting at height/20 that is height/6 high;
        // for a height of 600 that is 75 px text in a band from y 30, 100 px high.
        font.setPixelSize(height / 8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, height / 20, width, height / 6), Qt::AlignCenter, label);
    }
    p.end();
    // A null format lets Qt pick JPEG from the file's suffix; 92 is the quality.
    image.save(QString::fromStdString((tmp / name).string()), nullptr, 92);
}

} // namespace

void writeVisitData(const fs::path &tmp)
{
    fs::create_directories(tmp);
    // The pattern pictures alternate between 400x600 and 600x400.
    writePhoto(tmp, "img1.jpg", 400, 600, "1");
    writePhoto(tmp, "img2.jpg", 600, 400, "2");
    writePhoto(tmp, "img3.jpg", 400, 600, "3");
    writePhoto(tmp, "img4.jpg", 600, 400, "4");
    writePhoto(tmp, "finishphoto.jpg", 1200, 1800, "Velano");
    writePhoto(tmp, "Img20261213140000_1.jpg", 1200, 800, {});
    writePhoto(tmp, "shot.jpg", 1200, 800, "Klik");
    writeData(tmp, "SelectPattern",
              {"var options = {};", "options.wyb_color = 1;", "var patterns = [];",
               R"(patterns[0] = {"id":"patt0", "img":"tmp/img1.jpg"};)",
               R"(patterns[1] = {"id":"patt1", "img":"tmp/img2.jpg"};)",
               R"(patterns[2] = {"id":"patt2", "img":"tmp/img3.jpg"};)",
               R"(patterns[3] = {"id":"patt3", "img":"tmp/img4.jpg"};)"});
    writeData(tmp, "PrepareToPhotos", {"var options = {};", "options.time_ustaw =3;"});
    const std::vector<std::string> finish = {"var tmp = {};", R"(tmp.FinishPhoto = "tmp/finishphoto.jpg";)"};
    // Returns a new list: the finished photo's two lines followed by the page's own lines, so each
    // Send and Print page declares tmp first and options after it.
    auto with = [&finish](std::vector<std::string> more) {
        std::vector<std::string> lines = finish;
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    writeData(tmp, "AcceptFinishPhoto", finish);
    writeData(tmp, "PrintFinishPhoto", with({"var options = {};", "options.TimePrint = 60;"}));
    writeData(tmp, "SelectAction",
              {"var actions = [];", R"(actions[0] = {"id":"act0", "img":"def/action-print.png"};)",
               R"(actions[1] = {"id":"act1", "img":"def/action-email.png"};)",
               R"(actions[2] = {"id":"act2", "img":"def/action-facebook.png"};)",
               R"(actions[3] = {"id":"act3", "img":"def/action-sms.png"};)",
               R"(actions[4] = {"id":"act4", "img":"def/action-www.png"})"});
    writeData(tmp, "SendEmail", with({"var options = {};", "options.TimeSendEMAIL =13;"}));
    writeData(tmp, "SendFacebook", with({"var options = {};", "options.TimeSendFACE =35;"}));
    writeData(tmp, "SendSms", with({"var options = {};", "options.TimeSendSMS =13;"}));
    writeData(tmp, "SendWww", with({"var options = {};", "options.TimeSendWWW =13;"}));
    // The shot's script is not a page's data script: it has no "-data" in its name.
    writeScript(tmp, "TakePhoto-shot.js", {"var shot = {};", R"(shot.File = "tmp/shot.jpg";)"});
    writeData(tmp, "ThankYou", {"var options = {};", "options.Printed = 1;"});
    writeData(tmp, "SetCopies", with({"var options = {};", "options.Copies_max = 3;", "options.Back = 1;"}));
    // This link script, for SendWww, stays for the whole run; the runner writes ThankYou's link
    // script itself just before its step and removes it afterwards.
    booth::writeGalleryLinkScript(tmp, "SendWww", "http://galeria.example.pl/galeriam/Img20261213140000_print.jpg");
    // EditFinishPhoto declares its own tmp instead of using finish, pointing at the unlabelled
    // 1200x800 photo.
    writeData(tmp, "EditFinishPhoto",
              {"var tmp = {};", R"(tmp.FinishPhoto = "tmp/Img20261213140000_1.jpg";)", "var iconcategories = [];",
               R"(iconcategories[0] = {"id":"0", "name":"Czapki"};)",
               R"(iconcategories[1] = {"id":"1", "name":"Dymki"};)",
               R"(iconcategories[2] = {"id":"2", "name":"Okulary"};)",
               R"(iconcategories[3] = {"id":"3", "name":"Ozdoby"};)"});
}

} // namespace velano::pages
