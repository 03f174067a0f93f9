// The guest pages in the booth's own browser engine (Qt WebEngine through the booth's
// browser layer), on the whole screen of the display it runs on: every page is loaded
// with a visit's data, the screen is grabbed into OUT_DIR/<Page>.png, and every element
// that lies outside the screen, or outside the part of a scrolling box a guest can scroll
// to, is reported. Exit status 1 when any page has such an element.
//   velano_page_runner PATTERNS_DIR OUT_DIR [PAGE...]
// Run under Xvfb with the xcb platform so the grab is the real screen (run-engine.sh).
#include "visit_fixture.h"

#include "browser.h"
#include "gallery_page_data.h"
#include "page_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Evaluates a script in the page and waits for its value.
QVariant evaluate(QWebEnginePage &page, const QString &script, int timeoutMs = 10000)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page.runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(QWebEnginePage &page, const QString &condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (evaluate(page, condition).toBool())
            return true;
        pause(50);
    }
    return false;
}

// What a guest has done on the page before it is looked at.
// Keys are touched by their data-key; a key the layout lacks is skipped.
const QString kTypeFunction = R"(function type(text) {
    for (const ch of text) { const k = document.querySelector('.key[data-key="' + ch + '"]'); if (k) k.click(); }
})";
const std::map<std::string, QString> kPrepare = {
    {"PrepareEmail", R"(type("jan.kowalski-nowak@poczta-polska.pl");)"},
    {"PrepareSms", R"(type("600700800");)"},
    {"PrepareFacebook", R"(type("ola.nowak"); document.querySelector('#password').click(); type("sekret");)"},
    {"SetCopies", R"(document.querySelector('#plus').click();)"},
};

// Steps inside a page, looked at as pages of their own: the name, the page, and what the
// guest did there to reach the step.
const std::map<std::string, std::pair<std::string, QString>> kSteps = {
    // The cards are made once the page's data is in: the first is touched as soon as it is there.
    {"SelectPattern-colour",
     {"SelectPattern", "(function tap() { var card = document.querySelector('.pattern');"
                       " if (card) card.click(); else setTimeout(tap, 50); })();"}},
    // The booth serves the visit's photo itself: its address's code on the thank-you page.
    {"ThankYou-download", {"ThankYou", ""}},
};

// Steps shown with a link script the booth writes for them (removed after the step).
const std::map<std::string, std::string> kLinks = {
    {"ThankYou-download", "http://192.168.4.1:8080/p/6f1c0b2e9a4d47c8b3e5f7a9d1c2e3f4"},
};

// What a page shows once data the booth sends after arrival has come: the page is
// looked at then.
const std::map<std::string, QString> kArrived = {
    {"EditFinishPhoto", "document.querySelector('#photo').naturalWidth > 0"},
    {"SendWww", "!document.querySelector('#gallery').hidden"},
    {"ThankYou-download",
     "!document.querySelector('#gallery').hidden && document.querySelector('#qr').naturalWidth > 0"},
    {"TakePhoto", "!!document.querySelector('.snap-card.taken img')"},
};

// The resting design: finite animations (entries, transitions) are run to their end and
// endless ones taken off; transitions that would start later jump to their end.
const QString kSettle = R"JS(
  if (!document.getElementById("runner-still")) {
    var still = document.createElement("style");
    still.id = "runner-still";
    still.textContent = "*, *::before, *::after { transition: none !important; }";
    document.head.appendChild(still);
  }
  document.getAnimations().forEach(function (a) {
    try {
      if (a.effect.getComputedTiming().iterations === Infinity) a.cancel();
      else a.finish();
    } catch (e) {}
  });
)JS";

// The page's timers are stopped before it is settled and grabbed: a count-down would
// otherwise restart its number's entry (drawn from transparent) between the settling
// and the grab, or reach its end and flash.
const QString kFreeze = R"JS(
  (function () {
    var last = setTimeout(function () {}, 0);
    for (var id = 0; id <= last; ++id) { clearTimeout(id); clearInterval(id); }
  })()
)JS";

// The page is settled again (a timer may have started an animation since the grab),
// then every shown element is measured. Decoration marked aria-hidden may leave the
// screen; what an element with clipped overflow hides stays inside it.
const QString kOutside = "(function () {" + kSettle + R"JS(
  var vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight, out = [];
  function clippedOrScrolled(el) {
    for (var p = el.parentElement; p && p !== document.body; p = p.parentElement) {
      var s = getComputedStyle(p);
      if (/(auto|scroll)/.test(s.overflowX + " " + s.overflowY)) return { scroller: p };
      if (/(hidden|clip)/.test(s.overflowX + " " + s.overflowY)) return { clipper: p };
    }
    return {};
  }
  function label(el) {
    var cls = typeof el.className === "string" && el.className.trim() ? "." + el.className.trim().split(/\s+/).join(".") : "";
    return el.tagName.toLowerCase() + (el.id ? "#" + el.id : "") + cls;
  }
  document.querySelectorAll("body *").forEach(function (el) {
    if (el.closest('[aria-hidden="true"], script, style')) return;
    var s = getComputedStyle(el);
    if (s.display === "none" || s.visibility === "hidden" || parseFloat(s.opacity) === 0) return;
    var r = el.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return;
    var box = { left: 0, top: 0, right: vw, bottom: vh }, where = "screen";
    var c = clippedOrScrolled(el);
    if (c.clipper) return;
    if (c.scroller) {
      var b = c.scroller.getBoundingClientRect(), sc = c.scroller;
      box = { left: b.left - sc.scrollLeft, top: b.top - sc.scrollTop,
              right: b.left - sc.scrollLeft + sc.scrollWidth, bottom: b.top - sc.scrollTop + sc.scrollHeight };
      where = "scroll area of " + label(sc);
    }
    if (r.left < box.left - 1 || r.top < box.top - 1 || r.right > box.right + 1 || r.bottom > box.bottom + 1)
      out.push({ element: label(el), where: where,
                 rect: [Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom)] });
  });
  return JSON.stringify(out);
})())JS";

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: velano_page_runner PATTERNS_DIR OUT_DIR [PAGE...]\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path out = argv[2];
    std::vector<std::string> pages;
    for (int i = 3; i < argc; ++i)
        pages.emplace_back(argv[i]);
    if (pages.empty()) {
        for (int i = 1; i <= velano::booth::kPageCount; ++i)
            pages.push_back(velano::booth::pageName(i));
        for (const auto &step : kSteps)
            pages.push_back(step.first);
    }

    // A private copy of the pages with a visit's data in "patterns/tmp".
    const fs::path home =
        fs::temp_directory_path() / ("velano-engine-" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(home);
    fs::create_directories(home / "patterns");
    fs::copy(source, home / "patterns", fs::copy_options::recursive);
    fs::remove_all(home / "patterns" / "tmp");
    velano::pages::writeVisitData(home / "patterns" / "tmp");
    fs::create_directories(out);

    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(screen);
    velano::Browser *browser = velano::makeBrowser(&window, home.string());
    browser->widget()->setGeometry(0, 0, screen.width(), screen.height());
    auto *view = dynamic_cast<QWebEngineView *>(browser->widget());
    if (!view) {
        std::fprintf(stderr, "the booth's browser is not a web engine view\n");
        return 2;
    }
    window.show();
    std::printf("screen %dx%d\n", screen.width(), screen.height());

    int faulty = 0;
    for (const std::string &name : pages) {
        const auto step = kSteps.find(name);
        const std::string page = step == kSteps.end() ? name : step->second.first;
        const fs::path file = home / "patterns" / (page + ".html");
        const auto link = kLinks.find(name);
        if (link != kLinks.end())
            velano::booth::writeGalleryLinkScript(home / "patterns" / "tmp", page, link->second);
        browser->navigate(file.string());
        // Until the new document is in, scripts still run in the page before, which is
        // "ready" too (and, before a Prepare page, has keys of its own).
        const QString here =
            "decodeURIComponent(location.pathname).endsWith('/" + QString::fromStdString(page) + ".html')";
        if (!waitFor(*view->page(), here + " && !!(document.body && document.body.classList.contains('ready'))",
                     15000)) {
            std::printf("FAULT %s: the page never became ready\n", name.c_str());
            ++faulty;
            continue;
        }
        if (const auto prepare = kPrepare.find(name); prepare != kPrepare.end()) {
            // The page is shown before its start function has built the keys.
            waitFor(*view->page(), "document.querySelectorAll('.key, #plus').length > 0", 5000);
            const QVariant error =
                evaluate(*view->page(), "(function () { " + kTypeFunction + " try {" + prepare->second +
                                            "} catch (e) { return String(e); } return ''; })()");
            if (!error.toString().isEmpty())
                std::printf("note %s: preparing the page failed: %s\n", name.c_str(),
                            error.toString().toStdString().c_str());
        }
        if (const auto arrived = kArrived.find(name);
            arrived != kArrived.end() && !waitFor(*view->page(), "!!(" + arrived->second + ")", 10000))
            std::printf("note %s: the page's later data never showed\n", name.c_str());
        if (step != kSteps.end())
            evaluate(*view->page(), step->second.second);
        // A second and a half for the start function's timers and pictures, then the
        // page is settled rather than its animations waited out (software rendering
        // draws the skin's effects at a few frames a second), two frames are drawn and
        // the window gets a moment to show the last one.
        pause(1500);
        evaluate(*view->page(), kFreeze);
        evaluate(*view->page(), "(function () {" + kSettle + "})()");
        evaluate(*view->page(), "window.__drawn = false; requestAnimationFrame(function () {"
                                " requestAnimationFrame(function () { window.__drawn = true; }); });");
        waitFor(*view->page(), "window.__drawn === true", 10000);
        pause(500);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        shot.save(QString::fromStdString((out / (name + ".png")).string()));

        const QJsonArray outside =
            QJsonDocument::fromJson(evaluate(*view->page(), kOutside).toString().toUtf8()).array();
        for (const QJsonValue &v : outside) {
            const QJsonObject o = v.toObject();
            const QJsonArray r = o["rect"].toArray();
            std::printf("FAULT %s: %s [%d,%d - %d,%d] outside the %s\n", name.c_str(),
                        o["element"].toString().toStdString().c_str(), r[0].toInt(), r[1].toInt(), r[2].toInt(),
                        r[3].toInt(), o["where"].toString().toStdString().c_str());
        }
        if (!outside.isEmpty())
            ++faulty;
        if (link != kLinks.end())
            fs::remove(home / "patterns" / "tmp" / (page + "-link.js"));
        std::printf("%s %s\n", outside.isEmpty() ? "ok" : "FAULTY", name.c_str());
        std::fflush(stdout);
    }
    browser->navigate("about:blank");
    pause(200);
    fs::remove_all(home);
    return faulty ? 1 : 0;
}
