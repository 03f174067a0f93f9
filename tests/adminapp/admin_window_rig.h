#pragma once

#include "admin_window.h"

#include "support/temp_home.h"
#include "widgets/modal_answers.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velano::testing {

// Records what the window would open with the desktop's viewers.
class RecordingOpener final : public admin::UrlOpener {
public:
    explicit RecordingOpener(std::vector<QUrl> &opened) : m_opened(opened) {}
    bool open(const QUrl &url) override
    {
        m_opened.push_back(url);
        return true;
    }

private:
    std::vector<QUrl> &m_opened;
};

// A settings window on a temporary installation, 1280 x 800, with its modal windows
// answered.
class AdminWindowRig {
public:
    // Creates and shows the window; the gate is answered with code (if not empty).
    void start(const std::string &title, const std::string &code);
    // Waits (processing events) until the condition holds or ms pass.
    static bool waitUntil(const std::function<bool()> &condition, int ms = 8000);
    bool pagesShown() const;

    TempHome home;
    ModalAnswers answers;
    std::vector<QUrl> opened;
    std::unique_ptr<admin::AdminWindow> window;
};

} // namespace velano::testing
