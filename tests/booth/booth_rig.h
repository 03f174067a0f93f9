#pragma once

#include "booth_flow.h"
#include "flow_settings.h"
#include "pattern_catalog.h"
#include "replay.h"

#include "support/temp_home.h"

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace velano::booth::testing {

// Frames as the flow sees them, without pictures on disk: pattern i (from 1) is listed
// with the thumbnail FRAMES/thumb/img<i>.jpg.
class FakeCatalog final : public PatternCatalog {
public:
    struct Frame {
        int slots = 1;
        bool signature = false;
    };
    std::vector<Frame> frames{{1, false}, {1, false}};

    std::vector<std::string> listActivePatterns() override;
    int findPatternByThumb(const std::string &thumbnail) override;
    int countSlots(int entry) override;
    bool wantsSignature(int entry) override;
    static std::string thumbnail(int entry);
};

// A booth in a temporary installation, driven like a replay, with the settings and
// frames of a test.
class Rig {
public:
    Rig();

    velano::testing::TempHome home;
    FakeCatalog catalog;
    FlowSettings settings;
    ReplayOptions options;

    void start();
    void run(std::initializer_list<std::string> items);
    void run(const std::vector<std::string> &items);
    // Output lines since the last call.
    std::vector<std::string> take();
    // The last "navigate" target among the lines since the last take() (and takes them).
    std::string lastNavigation();
    BoothFlow &flow() { return m_session->flow(); }
    std::string trace() const { return m_trace.str(); }

private:
    std::ostringstream m_out;
    std::ostringstream m_trace;
    size_t m_taken = 0;
    std::unique_ptr<ReplaySession> m_session;
};

// "patterns/<page>.html#<fragment>"
std::string note(const std::string &page, const std::string &fragment);
// The navigation line to a page file: "navigate patterns/<page>.html".
std::string to(const std::string &page);

// Notifications that bring a default visit to a page.
std::vector<std::string> toSelectPattern();
std::vector<std::string> toPrepareToPhotos(); // the first pattern chosen
std::vector<std::string> toCountDown();
std::vector<std::string> toTakePhoto();
std::vector<std::string> afterShot();     // TakePhoto reported and the shot taken
std::vector<std::string> afterLastShot(); // ... and GoToNextPage from TakePhoto
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b);

} // namespace velano::booth::testing
