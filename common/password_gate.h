#pragma once

#include <chrono>
#include <string>

namespace velano {

// The decisions of the operator's keypad (the windows of the booth and the admin draw
// it): which stored code counts, the default-code hint, the service code, one attempt
// per showing and the idle time-outs.
class PasswordGate {
public:
    enum class Copy { Booth, Admin };
    struct Options {
        Copy copy = Copy::Booth;
        std::string product = "Velano";
        std::string languageFolder; // admin: the caller's language folder
        bool timerFlag = false;     // booth: close after 5 idle seconds
    };
    struct Outcome {
        bool accepted = false;
        // Non-empty when the stored code was damaged: the message the window shows.
        std::string damagedMessage;
        // The booth's copy, when the code was refused: what the window shows for a moment
        // before it closes ("no code entered" and "wrong code" read differently).
        std::string refusal;
    };

    static constexpr const char *kDefaultCode = "7259";
    static constexpr int kBoothTimerMs = 5000;
    static constexpr int kAdminTickMs = 1000;
    // How long the booth's window shows a refusal before it closes.
    static constexpr int kRefusalShownMs = 1200;

    explicit PasswordGate(Options options);

    // Reads the stored code (writing the default when missing), the hint and texts, and
    // arms the idle timer. Call once, when the window is shown.
    void show();

    // "" when not shown. The booth's copy, which a guest may see, never carries the code's
    // digits; the admin's copy on the operator's screen does.
    const std::string &hint() const { return m_hint; }
    int charset() const { return m_charset; }
    const std::string &fontName() const { return m_font; }
    // The timer interval the window runs, 0 when it waits without limit.
    int timerIntervalMs() const;

    void pressDigit(char digit);
    void backspace();
    const std::string &entered() const { return m_entered; }
    std::string masked() const { return std::string(m_entered.size(), '*'); }

    // "OK" or Enter: checks once and closes.
    Outcome ok(std::chrono::system_clock::time_point now);
    // One firing of the window's timer; true when the gate closes unaccepted.
    bool timerFired();
    // Whether a digit restarted the booth's timer since the last call (the window restarts it).
    bool takeTimerRestart();

    bool closed() const { return m_closed; }
    bool accepted() const { return m_accepted; }

    // Today's service code: "mmdd" + the two digits of the setting "servicecode".
    static std::string serviceCode(std::chrono::system_clock::time_point now);
    // A stored code counts when it is a non-zero integer.
    static bool isDamaged(const std::string &stored);

private:
    std::string readStoredCode();

    Options m_options;
    std::string m_entered;
    std::string m_hint;
    std::string m_font = "Arial";
    int m_charset = 238;
    int m_idleTicks = 0;
    int m_timeOutTicks = 10;
    bool m_timerRestart = false;
    bool m_closed = false;
    bool m_accepted = false;
};

} // namespace velano
