// Keyboard layouts on X11 through setxkbmap. The tool is started with an argument vector,
// never through a shell, so a layout name cannot change the command. On Wayland the
// compositor owns the keyboard and offers clients no way to switch it.
#include "keyboard_layout.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <optional>

namespace velano {
namespace {

// Each setxkbmap run may take this long before it is killed; a killed run gets up to one more
// second to end.
constexpr int kToolTimeoutMs = 5000;

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string trimmed(const QString &text)
{
    return text.trimmed().toStdString();
}

class XkbKeyboardLayout final : public KeyboardLayout {
public:
    // Checks that switching is possible, saves the operator's layout on the first call only, then
    // sets the requested layout.
    LayoutChange switchTo(const std::string &layout) override
    {
        const std::string why = unavailable();
        if (!why.empty())
            return {false, "keyboard layout " + layout + " not set: " + why};
        // Only the first switch queries. After switching to "pl" and then "ru", the saved layout
        // is still the one the operator had before "pl".
        if (!m_saved) {
            QString output;
            if (const std::string error = run({"-query"}, &output); !error.empty())
                return {false, "keyboard layout " + layout + " not set: " + error};
            Saved saved;
            // A query line such as "layout:     pl,ru" gives the name "layout" and the value
            // "pl,ru". Lines without a colon and other names such as "rules" or "model" are
            // skipped.
            for (const QString &line : output.split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon < 0)
                    continue;
                const std::string name = trimmed(line.left(colon));
                if (name == "layout")
                    saved.layout = trimmed(line.mid(colon + 1));
                else if (name == "variant")
                    saved.variant = trimmed(line.mid(colon + 1));
            }
            // Without a known layout, nothing could be put back, so nothing is saved and the
            // keyboard is not touched.
            if (saved.layout.empty())
                return {false, "keyboard layout " + layout + " not set: the current layout is unknown"};
            m_saved = saved;
        }
        // If this fails, the saved layout stays, so a later restore still returns to the
        // operator's.
        if (const std::string error = run({"-layout", QString::fromStdString(layout)}); !error.empty())
            return {false, "keyboard layout " + layout + " not set: " + error};
        return {true, "keyboard layout " + layout};
    }

    LayoutChange restore() override
    {
        if (!m_saved)
            return {};
        // Copied because m_saved is reset before the message that names the layout is built.
        const Saved saved = *m_saved;
        QStringList arguments = {"-layout", QString::fromStdString(saved.layout)};
        // The variant is passed only when the query reported one.
        if (!saved.variant.empty())
            arguments << "-variant" << QString::fromStdString(saved.variant);
        if (const std::string error = run(arguments); !error.empty())
            return {false, "keyboard layout " + saved.layout + " not restored: " + error};
        // Cleared only after success, so a failed restore can be retried. The next switch then
        // saves the current layout afresh.
        m_saved.reset();
        return {true, "keyboard layout " + saved.layout + " restored"};
    }

private:
    struct Saved {
        std::string layout;
        std::string variant;
    };

    // Why the layout cannot be switched here ("" when it can).
    std::string unavailable() const
    {
        // Wayland is checked before DISPLAY, because a Wayland session can also set DISPLAY for
        // its X11 clients.
        if (!env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland")
            return "a Wayland session";
        if (env("DISPLAY").empty())
            return "no X11 display";
        if (QStandardPaths::findExecutable("setxkbmap").isEmpty())
            return "setxkbmap is not installed";
        return {};
    }

    // Runs the tool; the error ("" on success) names what went wrong.
    std::string run(const QStringList &arguments, QString *output = nullptr) const
    {
        QProcess tool;
        tool.start(QStandardPaths::findExecutable("setxkbmap"), arguments);
        // On a timeout the tool is killed and waited for briefly, so it has ended before the
        // QProcess goes away.
        if (!tool.waitForFinished(kToolTimeoutMs)) {
            tool.kill();
            tool.waitForFinished(1000);
            return "setxkbmap did not finish";
        }
        // A crash or a non-zero exit counts as failure; the tool's trimmed stderr becomes the
        // message.
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return "setxkbmap failed: " + trimmed(QString::fromLocal8Bit(tool.readAllStandardError()));
        if (output)
            *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
        return {};
    }

    std::optional<Saved> m_saved;
};

} // namespace

std::unique_ptr<KeyboardLayout> makeKeyboardLayout()
{
    return std::make_unique<XkbKeyboardLayout>();
}

} // namespace velano
