// Composition, thumbnails, slot counts, chroma key and gadgets from the command line.
#include "tool_command.h"

#include "chroma_key.h"
#include "codecs.h"
#include "compose.h"
#include "gadgets.h"
#include "pattern_library.h"
#include "text.h"

#include <iostream>

namespace velano::tool {
namespace {

using namespace velano::imaging;

// Returns the fallback when the option is absent; otherwise the text must parse, and the sentinel
// passed to parseInt marks text that did not.
int intOption(Args &args, const std::string &name, int fallback)
{
    const std::optional<std::string> text = args.option(name);
    if (!text)
        return fallback;
    const int value = parseInt(*text, -2147483647);
    if (value == -2147483647)
        throw UsageError(name + " needs a whole number: " + *text);
    return value;
}

// Starts from the saved tuning, so each of --low, --upp and --soft overrides only its own field.
ChromaKeyTuning tuningOptions(Args &args)
{
    ChromaKeyTuning tuning = readChromaKeyTuning();
    tuning.low = intOption(args, "--low", tuning.low);
    tuning.upp = intOption(args, "--upp", tuning.upp);
    tuning.soft = intOption(args, "--soft", tuning.soft);
    return tuning;
}

// "WIDTHxHEIGHT" of the --screen option.
Size screenOption(Args &args)
{
    const std::optional<std::string> text = args.option("--screen");
    if (!text)
        return kReferenceScreen;
    // "1280x720" gives 1280 and 720. A missing lowercase x, such as in "1280X720", or any side
    // that is not positive, is a usage error.
    const size_t x = text->find('x');
    const int width = x == std::string::npos ? 0 : parseInt(text->substr(0, x), 0);
    const int height = x == std::string::npos ? 0 : parseInt(text->substr(x + 1), 0);
    if (width <= 0 || height <= 0)
        throw UsageError("--screen needs WIDTHxHEIGHT in pixels: " + *text);
    return {width, height};
}

Registration compose({"compose",
                      "compose --pattern THUMBPATH [--preview | --share] [--screen WxH] --shot FILE [--shot FILE ...] "
                      "--out FILE   (composes without printing at \"dpiprinter\", \"dpi_show\" with --preview or "
                      "\"dpi_share\" with --share; \"auto\" fits the photo box of a WxH screen, default 1920x1080; "
                      "prints WIDTHxHEIGHT)",
                      [](Args &args) {
                          // Every option is read before args.finish(), and --screen falls back to
                          // kReferenceScreen when it is absent.
                          const std::optional<std::string> pattern = args.option("--pattern");
                          const std::optional<std::string> out = args.option("--out");
                          const std::vector<std::string> shots = args.options("--shot");
                          const bool preview = args.flag("--preview");
                          const bool share = args.flag("--share");
                          const Size screen = screenOption(args);
                          args.finish();
                          if (!pattern || !out || shots.empty())
                              throw UsageError("compose needs --pattern, --shot and --out");
                          if (preview && share)
                              throw UsageError("compose takes --preview or --share, not both");
                          ComposeRequest request =
                              makeComposeRequest(*pattern, shots, preview || share, share, *out, false, screen);
                          request.noprint = true; // the page always goes to --out
                          const ComposeResult result = Compose(request);
                          // The failure message names only the first --shot, even when several
                          // were given.
                          if (!result.composed) {
                              std::cerr << "velano-tool: file not exists " << shots.front() << "\n";
                              return 1;
                          }
                          std::cout << result.page.width() << "x" << result.page.height() << "\n";
                          return 0;
                      }});

Registration thumbnail({"thumbnail", "thumbnail N   (makes the booth thumbnail of entry FRAMES + N, prints its path)",
                        [](Args &args) {
                            const std::string text = args.take("N");
                            args.finish();
                            // The fallback of 0 makes text that is not a number fail the range
                            // check as well.
                            const int n = parseInt(text, 0);
                            if (n < 1 || n > kMaxEntries)
                                throw UsageError("N must be an entry number from 1 to 1000: " + text);
                            // The entry must exist before a thumbnail is made, and its path is
                            // printed only after MakeThumbnail has run.
                            if (!PatternEntry::load(kFrames, n).exists())
                                throw std::runtime_error("no entry FRAMES" + text);
                            const std::string path = thumbnailPath(kFrames, n);
                            MakeThumbnail(n, path, kFrames);
                            std::cout << path << "\n";
                            return 0;
                        }});

Registration slots({"slots", "slots THUMBPATH   (prints the entry number and its slot count)", [](Args &args) {
                        const std::string thumb = args.take("THUMBPATH");
                        args.finish();
                        // The entry number found from the thumbnail path is printed together with
                        // the slot count of that same entry.
                        const int n = FindPatternByThumb(kFrames, thumb);
                        std::cout << n << " " << CountSlots(kFrames, n) << "\n";
                        return 0;
                    }});

Registration chromakey({"chromakey", "chromakey IN OUT.png [--low L] [--upp U] [--soft S]", [](Args &args) {
                            // The tuning options are read before the two positional arguments are
                            // taken.
                            const ChromaKeyTuning tuning = tuningOptions(args);
                            const std::string in = args.take("IN");
                            const std::string out = args.take("OUT.png");
                            args.finish();
                            const Image photo = loadPicture(in);
                            // Keying and the alpha conversion run in two steps; an empty result
                            // from the second step ends the command with an error.
                            const std::optional<Image> keyed = BitmapToAlphaPng(ChromaKeyToPng(photo, tuning));
                            if (!keyed)
                                throw std::runtime_error("cannot convert the keyed picture");
                            writePng(*keyed, out, 9);
                            return 0;
                        }});

Registration flatten({"flatten",
                      "flatten IN OUT.jpg [--colour C] [--low L] [--upp U] [--soft S]   (C: a colour "
                      "integer 0x00BBGGRR in decimal, default white)",
                      [](Args &args) {
                          // 16777215 is 0x00FFFFFF, the default white named in the usage text.
                          const int colour = intOption(args, "--colour", 16777215);
                          const ChromaKeyTuning tuning = tuningOptions(args);
                          const std::string in = args.take("IN");
                          const std::string out = args.take("OUT.jpg");
                          args.finish();
                          Image target;
                          // ChromaKeyToColour takes upp before low, which is the opposite of the
                          // order the options are read in.
                          ChromaKeyToColour(in, target, colour, tuning.upp, tuning.low, tuning.soft);
                          writeJpeg(target, out);
                          return 0;
                      }});

Registration gadgets({"gadgets", "gadgets SHOT LIST   (burns the gadget list into SHOT; prints the trace lines)",
                      [](Args &args) {
                          const std::string shot = args.take("SHOT");
                          const std::string list = args.take("LIST");
                          args.finish();
                          // Each trace line from ApplyGadgets goes to standard output as it is
                          // produced.
                          ApplyGadgets(shot, iconCategoryFolders(), list,
                                       [](const std::string &line) { std::cout << line << "\n"; });
                          return 0;
                      }});

} // namespace
} // namespace velano::tool
