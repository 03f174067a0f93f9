#include "pad_startup.h"

#include "error_handler.h"
#include "pad_arguments.h"
#include "pen_style.h"

#include "paths.h"
#include "log.h"
#include "settings.h"
#include "text.h"

#include "shell.h"

#include <filesystem>

namespace velano::signpad {
namespace fs = std::filesystem;
namespace {

unsigned readColour(const char *key, const char *defaultText, unsigned defaultColour)
{
    return parseWindowsColour(getfieldbyini(key, defaultText)).value_or(defaultColour);
}

fs::path pictureFile(const std::string &languageFolder, const std::string &value)
{
    return resolvePath(languageFolder + "/patterns/" + value);
}

std::string padPlacementText(const PadLayout &layout)
{
    return std::to_string(layout.windowWidth()) + "x" + std::to_string(layout.windowHeight()) + "+" +
           std::to_string(layout.left) + "+" + std::to_string(layout.top);
}

// The signature page's own signing area when the booth passed one; otherwise the stored
// fractions. Either way the window is kept on the screen, and the log says when it had to be moved.
PadLayout placePad(const PadArguments &args, const SignatureKeys &keys, ScreenSize screen)
{
    if (!args.unreadArea.empty())
        addtolog("kvsign: signing area not understood: " + args.unreadArea);
    const PadLayout wanted =
        args.area
            ? fitIntoArea({args.area->left, args.area->top, args.area->width, args.area->height}, keys.ppw, keys.pph)
            : computePadLayout(screen, keys.ppw, keys.pph, args.count);
    bool clamped = false;
    const PadLayout placed = clampToScreen(wanted, screen, keys.ppw, keys.pph, &clamped);
    if (clamped)
        addtolog("kvsign: window " + padPlacementText(wanted) + " is off the screen, placed at " +
                 padPlacementText(placed));
    return placed;
}

} // namespace

QString buttonPicture(const std::string &languageFolder, const std::string &key, const std::string &defaultValue)
{
    std::error_code ec;
    fs::path file = pictureFile(languageFolder, getfieldbyini(key, defaultValue));
    if (fs::is_regular_file(file, ec))
        return QString::fromStdString(file.string());
    try {
        setfieldbyini(key, defaultValue, false);
    } catch (const std::exception &error) {
        logUnhandled(error); // a read-only settings file must not keep the guest from signing
    }
    file = pictureFile(languageFolder, defaultValue);
    if (fs::is_regular_file(file, ec))
        return QString::fromStdString(file.string());
    return {};
}

std::unique_ptr<PadWindow> startPad(Shell &shell, const std::vector<std::string> &params, ScreenSize screen)
{
    auto window = std::make_unique<PadWindow>(shell);
    shell.prepareWindow(*window, ShellWindowKind::ToolWindow);
    shell.hidePanels();
    if (params.empty()) {
        shell.showPanels();
        return nullptr;
    }

    // Read for the settings file's sake; the pattern's own values are the ones used.
    getfieldbyini("colorpen", std::to_string(kWhite));
    getfieldbyini("sizepen", "1");
    PadSetup setup;
    setup.tmpFolder = resolvePath("tmp");
    try {
        ensureFolder(setup.tmpFolder);
        fs::remove(setup.tmpFolder / "podpis.bmp");
    } catch (const std::exception &error) {
        // The guest can still sign; saving will report what is wrong with the folder.
        logUnhandled(error);
    }

    setup.args = parsePadArguments(params);
    setup.keys = readSignatureKeys(setup.args.section());
    setup.layout = placePad(setup.args, setup.keys, screen);

    // White paper by default: the ink is the print's colour, often dark.
    setup.background = readColour("SignBacgroundColor", std::to_string(kWhite).c_str(), kWhite);
    setup.lineWidth = parseInt(getfieldbyini("SignLiniaWidth", "2"));
    const unsigned storedLine = readColour("SignLiniaColor", "$ffffff", kWhite);
    // The frame must show, or the guest does not see where to sign (white on the white
    // default paper did not).
    setup.lineColour = visibleLineColour(storedLine, setup.background);
    if (setup.lineColour != storedLine)
        addtolog("kvsign: frame colour " + std::to_string(storedLine) + " does not show on background " +
                 std::to_string(setup.background) + ", drawn in " + std::to_string(setup.lineColour));
    setup.clearPicture = buttonPicture(setup.args.languageFolder, "buttonclear", kDefaultClearButton);
    setup.closePicture = buttonPicture(setup.args.languageFolder, "buttonclose", kDefaultCloseButton);

    window->build(setup);
    return window;
}

} // namespace velano::signpad
