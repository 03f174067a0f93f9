/*
 * Runs the booth's real flow headless against a script. ReplaySession::Booth plays every effect by
 * printing a line and queueing the simulated outcome as deferred work, which drain runs once the
 * current flow call has returned. A ManualClock installed through setClock and VirtualTimers stand
 * in for time. "wait" items move both on in small steps, so timer expiries and slow sends happen
 * in time order. Items come from runReplay reading a stream or from tests calling item directly,
 * and neither takes items once the booth is closed or switched off.
 */
#include "replay.h"

#include "booth_flow.h"
#include "flow_start.h"
#include "frames_library.h"
#include "status_messages.h"
#include "visit_files.h"
#include "virtual_timers.h"

#include "clock.h"
#include "paths.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {

// The one sample picture stands in for every image the replay produces: shots, compositions and
// missing thumbnails.
void writeSample(const std::string &path)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << sampleJpeg();
}

} // namespace

class ReplaySession::Booth final : public VisitFileEffects {
public:
    // Member order matters: m_clock must come before m_timers, which binds to it, and m_flow
    // before m_files, which takes its settings. Without a catalog, the flow and the files both use
    // the installation's frames library.
    Booth(std::ostream &out, std::ostream *trace, std::shared_ptr<ManualClock> clock, PatternCatalog *catalog,
          const FlowSettings *settings)
        : m_out(out),
          m_trace(trace),
          m_clock(std::move(clock)),
          m_timers(*m_clock),
          m_library([](int, const std::string &thumbnail) { writeSample(thumbnail); }),
          m_flow(*this, catalog ? *catalog : static_cast<PatternCatalog &>(m_library)),
          m_files(m_flow.settings(), catalog ? *catalog : static_cast<PatternCatalog &>(m_library),
                  [this](const std::string &line) { this->trace(line); })
    {
        useFiles(m_files);
        if (settings)
            m_settings = *settings;
    }

    void start()
    {
        // Settings passed in skip reading the start files. Unreadable start settings still start
        // the booth, but with status NoActivePattern.
        if (m_settings) {
            m_flow.startUp(*m_settings);
        } else {
            const FlowStart start = readFlowStart();
            m_flow.startUp(start.settings, start.countersReset);
            if (!start.settingsReadable)
                m_flow.setStatusCode(NoActivePattern);
        }
        m_flow.activate();
        // Runs the work queued by the first page, such as its navigation being reported back.
        drain();
    }

    BoothFlow &flow() { return m_flow; }

    bool off() const { return m_off; }

    void item(const std::string &line, int number)
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        auto fail = [&] { throw ReplayError("line " + std::to_string(number) + ": cannot read \"" + line + "\""); };
        if (word == "wait") {
            std::string amount;
            words >> amount;
            // An unreadable amount becomes -1 and is rejected, as is any word after it. "wait 1.5"
            // moves the clock 1500 ms.
            const double seconds = parseDecimal(amount, -1);
            if (seconds < 0 || !(words >> std::ws).eof())
                fail();
            advance(std::chrono::milliseconds(std::llround(seconds * 1000)));
        } else if (word == "camera") {
            std::string mode;
            words >> mode;
            if (mode != "ok" && mode != "fail")
                fail();
            m_cameraOk = mode == "ok";
        } else if (word == "print-result") {
            std::string code;
            words >> code;
            // The code must be a bare whole number. "-1" is let through by name because -1 is also
            // parseInt's fallback for unreadable text.
            if (code.empty() || trim(code) != code || (parseInt(code, -1) == -1 && code != "-1"))
                fail();
            m_printResult = parseInt(code);
        } else if (word == "send-time" || word == "send-result") {
            std::string amount;
            words >> amount;
            if (word == "send-time") {
                const double seconds = parseDecimal(amount, -1);
                if (seconds < 0)
                    fail();
                // The duration holds for every later send until another "send-time"; the result
                // below holds for the next send only.
                m_sendTime = std::chrono::milliseconds(std::llround(seconds * 1000));
            } else {
                if (amount.empty() || parseInt(amount, -1) < 0)
                    fail();
                m_sendResult = parseInt(amount);
            }
        } else if (word == "ring") {
            if (m_flow.startButtonPortOpen())
                m_flow.startButton();
            else
                trace("ring: the start button's port is not open");
        } else if (word == "click") {
            std::string x, y;
            words >> x >> y;
            if (x.empty() || y.empty())
                fail();
            m_flow.browserClick(parseInt(x), parseInt(y));
        } else {
            // Any other word is taken as a URL the browser reports as loaded. Relative ones are
            // resolved against the program folder.
            m_flow.navigateComplete(absoluteUrl(line));
        }
        drain();
    }

    // BoothEffects
    void navigate(const std::string &target) override
    {
        print("navigate " + relative(target));
        // Reported as deferred work, so the flow sees the navigation only after its current call
        // returns, as with a browser.
        later([this, target] { m_flow.navigateComplete(target); });
    }
    void takePhoto(const ShotRequest &request) override
    {
        const int photoNumber = request.photoNumber;
        print("shot " + std::to_string(photoNumber));
        const std::string path = resolvePath("tmp").string() + "/Img" + formatStamp(clock().now()) + "_" +
                                 std::to_string(photoNumber) + ".jpg";
        // The camera mode and brand are taken when the shot is asked for, so a later "camera" item
        // cannot change a shot already under way.
        const bool ok = m_cameraOk;
        const bool canon = m_flow.settings().canon;
        later([this, path, ok, canon] {
            ShotResult result{path, std::nullopt};
            if (ok)
                writeSample(path);
            else
                result.statusCode = canon ? 8 : 2; // three attempts, or two requests, without a picture
            m_flow.shotFinished(result);
        });
    }
    void showLivePreview(bool visible) override
    {
        // Only changes print a line; repeated requests stay silent.
        if (visible == m_previewVisible)
            return;
        m_previewVisible = visible;
        print(visible ? "preview on" : "preview off");
    }
    void compose(const ComposeRequest &request) override
    {
        const ComposeKind kind = request.kind;
        const std::string printFile = request.printFile;
        print(kind == ComposeKind::Preview ? "compose preview" : "compose share");
        later([this, kind, printFile] {
            writeSample(resolvePath("tmp/tmp.jpg").string());
            if (!printFile.empty())
                writeSample(printFile);
            m_flow.compositionFinished(kind, true);
        });
    }
    void applyEdits(const EditRequest &request) override
    {
        trace("edits on " + request.photo);
        later([this] { m_flow.editsFinished(true); });
    }
    void startPrint(const PrintRequest &request) override
    {
        print(request.greyscale ? "print black-and-white" : "print");
        const int result = m_printResult;
        // Reset after use, so a "print-result" applies to one print only. With result 0 and copies
        // 3, 3 sheets are reported; copies 0 still gives 1; result 5 gives 0.
        m_printResult = 0;
        // The replayed printer prints the sheets asked for unless it reports a fault.
        const int sheets = result == 0 || result == 1 || result == 11 ? std::max(1, request.copies) : 0;
        later([this, result, sheets, id = request.id] { m_flow.printFinished({result, {}, id, sheets}); });
    }
    void startSend(const SendRequest &request) override
    {
        std::string line = std::string("send ") + channelName(request.channel);
        if (!request.address.empty())
            line += " " + request.address;
        print(line);
        const SendResult result{request.id, request.channel, m_sendResult};
        m_sendResult = 0;
        // With no send time the send ends as deferred work. Otherwise it waits in m_sendsRunning
        // until advance passes its due time.
        if (m_sendTime.count() == 0) {
            later([this, result] { m_flow.sendFinished(result); });
            return;
        }
        m_sendsRunning.push_back({m_clock->now() + m_sendTime, result});
    }
    bool isSignaturePadRunning() override { return m_padRunning; }
    void startSignaturePad(const PadRequest &request) override
    {
        const std::string &argument = request.thumbnail;
        const std::optional<PageArea> &area = request.area;
        print("signpad start " + argument +
              (area ? " area " + std::to_string(area->left) + "," + std::to_string(area->top) + "," +
                          std::to_string(area->width) + "," + std::to_string(area->height)
                    : ""));
        m_padRunning = true;
    }
    void closeSignaturePadWindow() override
    {
        if (!m_padRunning)
            return;
        print("signpad close");
        m_padRunning = false;
    }
    void endSignaturePad() override
    {
        if (!m_padRunning)
            return;
        print("signpad end");
        m_padRunning = false;
    }
    void statusCodeChanged(int code) override { print("status " + std::to_string(code)); }
    void showStatusPanel(int, const std::string &) override {}
    // Timers only fire while advance moves the virtual clock.
    void startTimer(TimerId id, std::chrono::milliseconds interval) override { m_timers.start(id, interval); }
    void stopTimer(TimerId id) override { m_timers.stop(id); }
    void keepKiosk(bool) override {}
    void showTimeOutCount(int) override {}
    void showPasswordGate() override
    {
        // No operator at a replay: the gate cancels itself.
        trace("password gate shown");
        later([this] { m_flow.passwordGateClosed(false); });
    }
    // Closing only marks the booth off, with no output line; drain and the script loop stop at
    // that mark.
    void closeBooth() override { m_off = true; }
    void switchOff(bool reboot) override
    {
        print(reboot ? "reboot" : "poweroff");
        m_off = true;
    }
    void trace(const std::string &line) override
    {
        if (m_trace)
            *m_trace << line << "\n";
    }

private:
    struct RunningSend {
        std::chrono::system_clock::time_point due;
        SendResult result;
    };

    // A send that took a while says when it ended.
    void sendDone(const SendResult &result)
    {
        // A send without a status code prints 0.
        print(std::string("sent ") + channelName(result.channel) + " " + std::to_string(result.statusCode.value_or(0)));
        m_flow.sendFinished(result);
    }
    // Moves the virtual clock on: timer expiries and the ends of sends that take a while,
    // in time order. The clock moves at most a tenth of a second at a time (the finest
    // timer's interval), so a send started on the way ends at its own moment.
    void advance(std::chrono::milliseconds step)
    {
        using std::chrono::milliseconds;
        // Example: "wait 0.25" with a send due at +150 ms moves the clock to 100, then to 150
        // where the send ends, then to 250.
        const auto end = m_clock->now() + step;
        auto fire = [&](TimerId id) {
            if (m_off)
                return;
            m_flow.timerFired(id);
            drain();
        };
        while (!m_off) {
            const auto now = m_clock->now();
            auto until = std::min(end, now + milliseconds(100));
            auto next = std::min_element(m_sendsRunning.begin(), m_sendsRunning.end(),
                                         [](const auto &a, const auto &b) { return a.due < b.due; });
            if (next != m_sendsRunning.end() && next->due < until)
                until = std::max(now, next->due);
            m_timers.advance(std::chrono::duration_cast<milliseconds>(until - now), fire);
            // The search restarts after each erase, since erase invalidates the iterator and a
            // finished send can start new ones.
            for (auto due = dueSend(); due != m_sendsRunning.end() && !m_off; due = dueSend()) {
                const SendResult result = due->result;
                m_sendsRunning.erase(due);
                sendDone(result);
                drain();
            }
            // A zero wait still makes one pass, ending the sends already due.
            if (m_clock->now() >= end)
                return;
        }
    }
    std::vector<RunningSend>::iterator dueSend()
    {
        return std::find_if(m_sendsRunning.begin(), m_sendsRunning.end(),
                            [this](const RunningSend &send) { return send.due <= m_clock->now(); });
    }
    void print(const std::string &line) { m_out << line << "\n"; }
    void later(std::function<void()> work) { m_queue.push_back(std::move(work)); }
    void drain()
    {
        // Work still queued when the booth goes off is never run.
        while (!m_queue.empty() && !m_off) {
            auto work = std::move(m_queue.front());
            m_queue.pop_front();
            work();
        }
    }

    static std::string absoluteUrl(const std::string &line)
    {
        // The line is never empty here, as ReplaySession::item skips blank lines, so front is
        // valid.
        if (line.find("://") != std::string::npos || line.rfind("about:", 0) == 0 || line.front() == '/')
            return line;
        return programFolder() + line;
    }
    static std::string relative(std::string target)
    {
        // Strips the scheme and the program folder, so output lines do not depend on where the
        // installation lives.
        if (target.rfind("file://", 0) == 0)
            target.erase(0, 7);
        const std::string home = programFolder();
        if (target.rfind(home, 0) == 0)
            target.erase(0, home.size());
        return target;
    }

    std::ostream &m_out;
    std::ostream *m_trace;
    std::shared_ptr<ManualClock> m_clock;
    VirtualTimers m_timers;
    FramesLibrary m_library;
    BoothFlow m_flow;
    VisitFiles m_files;
    std::optional<FlowSettings> m_settings;
    std::deque<std::function<void()>> m_queue;
    bool m_cameraOk = true;
    int m_printResult = 0;
    std::chrono::milliseconds m_sendTime{0}; // how long a send takes ("send-time")
    int m_sendResult = 0;                    // the next send's status code ("send-result")
    std::vector<RunningSend> m_sendsRunning;
    bool m_padRunning = false;
    bool m_previewVisible = false;
    bool m_off = false;
};

ReplaySession::ReplaySession(std::ostream &out, const ReplayOptions &options, PatternCatalog *catalog,
                             const FlowSettings *settings)
{
    auto virtualClock =
        std::make_shared<ManualClock>(options.start ? *options.start : fromLocal(LocalTime{2024, 1, 1, 12, 0, 0}));
    setClock(virtualClock);
    m_booth = std::make_unique<Booth>(out, options.trace, virtualClock, catalog, settings);
}

ReplaySession::~ReplaySession()
{
    // The booth is destroyed while the virtual clock is still installed; only then is the clock
    // removed.
    m_booth.reset();
    setClock(nullptr);
}

void ReplaySession::start()
{
    m_booth->start();
}

void ReplaySession::item(const std::string &line, int lineNumber)
{
    const std::string text = trim(line);
    // Comments, blank lines and items after switch-off are dropped here.
    if (text.empty() || text.front() == '#' || m_booth->off())
        return;
    m_booth->item(text, lineNumber);
}

bool ReplaySession::off() const
{
    return m_booth->off();
}

BoothFlow &ReplaySession::flow()
{
    return m_booth->flow();
}

void runReplay(std::istream &script, std::ostream &out, const ReplayOptions &options)
{
    ReplaySession session(out, options);
    session.start();
    if (options.afterItem)
        options.afterItem(session.flow());
    std::string line;
    int number = 0;
    // A ReplayError from an item propagates out of runReplay, ending the run without the final
    // flush.
    while (!session.off() && std::getline(script, line)) {
        session.item(line, ++number);
        // afterItem is called after every line read, including blank and "#" lines.
        if (options.afterItem)
            options.afterItem(session.flow());
    }
    out.flush();
}

} // namespace velano::booth
