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
    const PadLayout stored = computePadLayout(screen, setup.keys.ppw, setup.keys.pph, setup.args.count);
    bool clamped = false;
    setup.layout = clampToSigningBand(stored, screen, setup.keys.ppw, setup.keys.pph, &clamped);
    if (clamped)
        addtolog("kvsign: window " + padPlacementText(stored) + " lies outside the signing band, placed at " +
                 padPlacementText(setup.layout));

    // White paper by default: the ink is the print's colour, often dark.
    setup.background = readColour("SignBacgroundColor", std::to_string(kWhite).c_str(), kWhite);
    setup.lineWidth = parseInt(getfieldbyini("SignLiniaWidth", "2"));
    setup.lineColour = readColour("SignLiniaColor", "$ffffff", kWhite);
    setup.clearPicture = buttonPicture(setup.args.languageFolder, "buttonclear", kDefaultClearButton);
    setup.closePicture = buttonPicture(setup.args.languageFolder, "buttonclose", kDefaultCloseButton);

    window->build(setup);
    return window;
}

} // namespace velano::signpad
