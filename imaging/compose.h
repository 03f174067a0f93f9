#pragma once

#include "chroma_key.h"
#include "image.h"
#include "pattern_library.h"
#include "screen_resolution.h"

#include <optional>
#include <string>
#include <vector>

namespace velano::imaging {

// Errors that abandon a composition (an unreadable shot, a malformed signature file).
struct ComposeError : ImageError {
    using ImageError::ImageError;
};

// The settings a composition reads each time it runs.
struct ComposeSettings {
    bool chngetowhite = false; // apply the green-screen key
    ChromaKeyTuning key;       // "CHROMEKEY_LOW", "CHROMEKEY_UPP", "CHROMEKEY_SOFT"
    int pageColour = 16777215; // section "BACKGROUND" key "COLOR"
    int charset = 1;           // "Charsettxt" (the caption is Unicode text here already)
    bool rotateShow = false;   // "Rotate_SHOW": turn portrait previews
    // "wyb_color_tlo" "1": a black-and-white page is grey all over (background, frame,
    // logo, caption, signature); else only its shots are.
    bool greyEverything = false;
};
ComposeSettings readComposeSettings();

// The print resolution ("dpiprinter", 300).
int readPrintDpi();

// Everything one composition needs, as plain data, so the booth, the print helper and
// velano-tool call the same function with their own variations.
struct ComposeRequest {
    PatternEntry pattern;           // FindPatternByThumb + PatternEntry::load, prefix "FRAMES"
    std::vector<std::string> shots; // slot k shows shots[k - 1]; a slot without a shot stays empty
    int dpi = 300;
    bool preview = false; // enables the "Rotate_SHOW" turn
    bool noprint = false; // also write the page to outputPath
    std::string outputPath;
    bool deleteFinish = false; // delete "patterns/tmp/finishphoto.jpg" first
    ComposeSettings settings;
    // The print helper reads millimetres with the system separator only.
    DecimalRule decimals = DecimalRule::EitherSeparator;
    // The signature layer's background, never a pen colour: pure red in the booth, black
    // in the print helper.
    Rgb signatureBackground{255, 0, 0};
    // The signature record file; defaults to "tmp/podpis.dat" of the program folder.
    std::optional<std::string> signatureFile;
    bool archiveShots = true; // copy each shot to "arc/"
    bool greyscale = false;   // the guest chose black-and-white (see settings.greyEverything)
    int threads = 0;          // shots decoded in parallel; 0: the machine's cores (at most 4)
};

struct ComposeResult {
    bool composed = false; // false: shot 1 was missing and nothing was done
    Image page;            // the finished page, for the print stage to lay out
    std::string tmpJpeg;   // where the page was saved ("tmp/tmp.jpg")
    std::string jpeg;      // the page as saved there
};

// Composes the page: background, shots in their slots (scaled, cropped, turned, keyed),
// frame overlay, preview turn, logo, caption, signature; saves "tmp/tmp.jpg" and, with
// noprint, the output path. It does not print: when preview is false the caller hands
// result.page to the print stage, which continues from here.
ComposeResult Compose(const ComposeRequest &request);

// Starts, on worker threads, what Compose(request) will do first: each shot that exists
// scaled into its slot (decoded at the slot's DCT scale, or scaled from the whole shot
// when the booth's look at it decoded that), the frame overlay, and the shots' archive
// copies. The booth calls it as each shot arrives and the print helper while it waits to
// start; Compose then finds the slots ready, or waits for those still being made.
void prefetchComposition(const ComposeRequest &request);

// A shot scaled to fit within boxWidth x boxHeight (never enlarged), for the booth to show
// the guest the shot just taken. It is decoded through the same cache as composition, at
// the smallest DCT scale that covers the box; asked for (or prefetched) before the
// composition's prefetch, that one decode serves both.
Image shotFitting(const std::string &path, int boxWidth, int boxHeight);
void prefetchShotFitting(const std::string &path, int boxWidth, int boxHeight);

// A request as the booth builds it from the pattern's thumbnail path. A print is composed
// at "dpiprinter"; a preview at "dpi_show" and a preview with noprint (a photo to send
// away) at "dpi_share", either of which may be "auto": matched to the pages' photo box on
// a screen of that size.
ComposeRequest makeComposeRequest(const std::string &thumbnail, std::vector<std::string> shots, bool preview,
                                  bool noprint, const std::string &outputPath, bool deleteFinish,
                                  Size screen = kReferenceScreen);
// The resolution of a preview or shared request (its pattern, noprint and settings read).
int screenDpi(const ComposeRequest &request, Size screen);

// Where composition archives a shot: "arc/" + the shot's file name with ".jpg". Only
// the name: the folder is made when the copy is written.
std::string archivePathForShot(const std::string &shot);
// Keeps a shot in the archive (at archivePathForShot, making "arc" when missing): a JPEG is copied unless an
// identical copy is there, any other picture is stored as JPEG. Throws on failure.
void archiveShot(const std::string &shot);

// Turn of slot k from its "R" value: none for R <= 0, else 360 - R (720 - R when negative).
int slotTurn(int r);

// Forgets the decoded shots and frame overlays kept between compositions.
void clearDecodeCache();

} // namespace velano::imaging
