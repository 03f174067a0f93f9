// The web camera from the command line: devices, modes, one grabbed frame, "config.dat".
#include "tool_command.h"

#include "paths.h"
#include "video_bitmap.h"
#include "video_capture.h"
#include "video_config.h"

#include <QCoreApplication>

#include <chrono>
#include <fstream>
#include <iostream>

namespace velano::tool {
namespace {

// One QCoreApplication, built on the first call and kept for the rest of the run. argc and argv
// are static because Qt keeps references to them, so they must outlive the application. Only
// "video grab" calls it, since it waits on the capture's signals.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "velano-tool";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

std::string modeLine(const TVideoFormat &mode)
{
    // For a mode of width 640, height 480 and bitCount 24 this gives "640x480x24b " followed by
    // the subtype's name.
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" + std::to_string(mode.bitCount) + "b " +
           media::subtypeName(mode.subType);
}

// The device by display name; a clear error when there is none of that name.
void selectDevice(TVideoCapture &cap, const std::string &name)
{
    // The graph is built before the device is chosen. A false from SetVideoDevice becomes the
    // error, so callers need not check.
    cap.InitGraph();
    if (!cap.SetVideoDevice(name))
        throw std::runtime_error("no video device named \"" + name + "\"");
}

Registration list({"video list", "video list   (one video device per line)", [](Args &args) {
                       args.finish();
                       TVideoCapture cap;
                       for (const std::string &name : cap.VideoDeviceNames(true))
                           std::cout << name << "\n";
                       return 0;
                   }});

Registration modes({"video modes", "video modes NAME   (WIDTHxHEIGHTxBITSb SUBTYPE per mode)", [](Args &args) {
                        const std::string name = args.take("NAME");
                        args.finish();
                        TVideoCapture cap;
                        selectDevice(cap, name);
                        // An index whose format cannot be read is skipped without a line, so the
                        // output may have fewer lines than the count.
                        for (int i = 0; i < cap.GetVideoFormatCount(); ++i) {
                            TVideoFormat mode;
                            if (cap.GetVideoFormatAt(i, mode))
                                std::cout << modeLine(mode) << "\n";
                        }
                        return 0;
                    }});

Registration grab({"video grab", "video grab FILE [--device NAME]   (24-bit bitmap; prints WIDTHxHEIGHT)",
                   [](Args &args) {
                       const std::optional<std::string> device = args.option("--device");
                       const std::string file = args.take("FILE");
                       args.finish();
                       // The application must exist before the capture object's signals are
                       // connected and events are processed below.
                       application();
                       TVideoCapture cap;
                       std::string error;
                       // Each error signal overwrites the text, so the last one wins; its numeric
                       // code is ignored.
                       QObject::connect(&cap, &TVideoCapture::OnErrorEvent,
                                        [&](const std::string &text, long) { error = text; });
                       TCapturedBitmap frame;
                       // Each grabbed bitmap replaces the frame, and the wait below ends once it
                       // is non-empty.
                       QObject::connect(&cap, &TVideoCapture::OnBitmapGrabbed,
                                        [&](const TCapturedBitmap &bitmap) { frame = bitmap; });
                       // Audio and capture are switched off, so only a preview that delivers
                       // bitmaps is started.
                       cap.WantAudio = cap.WantAudioPreview = cap.WantDVAudio = false;
                       cap.WantCapture = false;
                       if (device) {
                           selectDevice(cap, *device);
                       } else {
                           // Without --device the saved set-up in config.dat picks the device and
                           // its settings. A file that cannot be opened or loaded in full is an
                           // error.
                           const auto path = resolvePath("config.dat");
                           std::ifstream in(path, std::ios::binary);
                           TGraphConfig config;
                           if (!in || !config.LoadFromStream(in))
                               throw std::runtime_error("cannot read a complete set-up from " + path.string());
                           cap.ApplyGraphConfig(config);
                           // An empty device after applying the set-up means the device it names
                           // was not found.
                           if (cap.VideoDevice().empty())
                               throw std::runtime_error("no video device named \"" + config.VCapSource + "\"");
                           cap.TearDownGraph();
                       }
                       cap.WantPreview = true;
                       cap.WantBitmaps = true;
                       cap.WantCapture = false;
                       // 24-bit pixels match the 24-bit bitmap that is written out.
                       cap.BitmapPixelFormat = TPixelFormat::pf24bit;
                       // Both the preview and the grab request must succeed. Any error text
                       // already reported by the signal is added to the message.
                       if (!cap.StartPreview() || !cap.GrabFrame())
                           throw std::runtime_error("the device did not start" + (error.empty() ? "" : ": " + error));
                       // Events are processed in slices of at most 20 ms for up to 10 seconds. The
                       // wait ends early on a frame or an error, and a frame that arrived
                       // alongside an error is still saved.
                       const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                       while (frame.empty() && error.empty() && std::chrono::steady_clock::now() < deadline)
                           QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                       // The preview is stopped before the result is judged, so it ends whether or
                       // not a frame came.
                       cap.StopPreview();
                       if (frame.empty())
                           throw std::runtime_error("no frame arrived" + (error.empty() ? "" : ": " + error));
                       saveBmpFile(frame, file);
                       std::cout << frame.width << "x" << frame.height << "\n";
                       return 0;
                   }});

Registration config({"video config", "video config FILE   (the items of a config.dat, Name=Value per line)",
                     [](Args &args) {
                         const std::string file = args.take("FILE");
                         args.finish();
                         // This reads the file given on the command line, not the resolved
                         // config.dat that "video grab" loads.
                         std::ifstream in(file, std::ios::binary);
                         if (!in)
                             throw std::runtime_error("cannot open " + file);
                         const GraphConfigItems read = readGraphConfigItems(in);
                         // Every item read is printed, even from a short file. The shortfall is
                         // reported afterwards on standard error with exit status 1.
                         for (const std::string &item : read.items)
                             std::cout << item << "\n";
                         if (!read.complete) {
                             std::cerr << "velano-tool: " << file << " is shorter than its byte count says\n";
                             return 1;
                         }
                         return 0;
                     }});

} // namespace
} // namespace velano::tool
