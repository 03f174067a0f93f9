// The Canon camera from the command line: list the cameras, take one picture, show and
// set ISO and shutter speed. VELANO_CAMERA=simulator runs the same on the simulated camera.
#include "tool_command.h"

#include "canon.h"
#include "eds/eds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace velano::tool {
namespace {

using namespace velano::eds;

// "status 0x00000081 EDS_ERR_DEVICE_BUSY": the camera layer's code with its name.
std::string statusWords(EdsError status)
{
    // A status matches at most one row of this table; any status not listed still gets its hex
    // code, followed by "(no name known)".
    static const std::pair<EdsError, const char *> kNames[] = {
        {EDS_ERR_UNIMPLEMENTED, "EDS_ERR_UNIMPLEMENTED"},
        {EDS_ERR_INTERNAL_ERROR, "EDS_ERR_INTERNAL_ERROR"},
        {EDS_ERR_OPERATION_CANCELLED, "EDS_ERR_OPERATION_CANCELLED"},
        {EDS_ERR_NOT_SUPPORTED, "EDS_ERR_NOT_SUPPORTED"},
        {EDS_ERR_FILE_IO_ERROR, "EDS_ERR_FILE_IO_ERROR"},
        {EDS_ERR_FILE_OPEN_ERROR, "EDS_ERR_FILE_OPEN_ERROR"},
        {EDS_ERR_FILE_WRITE_ERROR, "EDS_ERR_FILE_WRITE_ERROR"},
        {EDS_ERR_INVALID_PARAMETER, "EDS_ERR_INVALID_PARAMETER"},
        {EDS_ERR_INVALID_HANDLE, "EDS_ERR_INVALID_HANDLE"},
        {EDS_ERR_INVALID_POINTER, "EDS_ERR_INVALID_POINTER"},
        {EDS_ERR_INVALID_INDEX, "EDS_ERR_INVALID_INDEX"},
        {EDS_ERR_DEVICE_NOT_FOUND, "EDS_ERR_DEVICE_NOT_FOUND"},
        {EDS_ERR_DEVICE_BUSY, "EDS_ERR_DEVICE_BUSY"},
        {EDS_ERR_DEVICE_INVALID, "EDS_ERR_DEVICE_INVALID"},
        {EDS_ERR_COMM_PORT_IS_IN_USE, "EDS_ERR_COMM_PORT_IS_IN_USE"},
        {EDS_ERR_COMM_DISCONNECTED, "EDS_ERR_COMM_DISCONNECTED"},
        {EDS_ERR_TAKE_PICTURE_FAILED, "EDS_ERR_TAKE_PICTURE_FAILED"},
        {EDS_ERR_SESSION_NOT_OPEN, "EDS_ERR_SESSION_NOT_OPEN"},
        {EDS_ERR_NOT_INITIALIZED, "EDS_ERR_NOT_INITIALIZED"},
        {EDS_ERR_OBJECT_NOTREADY, "EDS_ERR_OBJECT_NOTREADY"},
    };
    // Sixteen bytes hold "0x", eight hex digits and the terminator, and %08X pads with zeros, so a
    // status of 0x81 prints as 0x00000081.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
    std::string text = std::string("status ") + hex;
    for (const auto &[code, name] : kNames)
        if (code == status)
            return text + " " + name;
    return text + " (no name known)";
}

// Starts the camera layer, prints one line per camera it lists, and shuts the layer down again
// before reporting. It exits 1 when the layer will not start, when the list cannot be read, or
// when no camera is connected.
int listCameras(Args &args)
{
    args.finish();
    if (EdsInitializeSDK() != EDS_ERR_OK) {
        std::cerr << "The camera layer cannot start (see the log)\n";
        return 1;
    }
    EdsCameraListRef list = nullptr;
    EdsUInt32 count = 0;
    // The count is read only once the list was obtained, and the loop below runs only while that
    // status is OK. A camera whose reference or info cannot be read is skipped without a line and
    // without changing the status.
    EdsError status = EdsGetCameraList(&list);
    if (status == EDS_ERR_OK)
        status = EdsGetChildCount(list, &count);
    for (EdsUInt32 i = 0; status == EDS_ERR_OK && i < count; ++i) {
        EdsCameraRef camera = nullptr;
        EdsDeviceInfo info;
        if (EdsGetChildAtIndex(list, static_cast<EdsInt32>(i), &camera) == EDS_ERR_OK &&
            EdsGetDeviceInfo(camera, &info) == EDS_ERR_OK)
            std::cout << i << "\t" << info.szDeviceDescription << "\t" << info.szPortName << "\n";
        // Each camera reference is released in every pass, whether or not its info was printed.
        EdsRelease(camera);
    }
    // The list is released and the layer terminated before the status is judged, so both the
    // failing and the succeeding exits leave the layer shut down.
    EdsRelease(list);
    EdsTerminateSDK();
    if (status != EDS_ERR_OK) {
        std::cerr << "The camera list cannot be read (" << statusWords(status) << ")\n";
        return 1;
    }
    // A readable but empty list is still a failure, so scripts can test the exit status alone.
    if (count == 0) {
        std::cerr << kNoCameraDetected << "\n";
        return 1;
    }
    return 0;
}

int shoot(Args &args)
{
    const std::string folder = args.take("FOLDER");
    args.finish();
    // With an error_code, create_directories reports failure instead of throwing; the is_directory
    // check decides, and a folder that already exists passes.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder)) {
        std::cerr << "The folder " << folder << " cannot be made\n";
        return 1;
    }
    // The application object is kept for the whole function because the QEventLoop and the QTimer
    // below run on it.
    auto app = coreApplication();
    TCanon canon(nullptr);
    if (!canon.ConnectCamera(0)) {
        std::cerr << kNoCameraDetected << "\n";
        return 1;
    }
    canon.SetFilePath(folder);

    // The result stays 1 unless a finished download sets it to 0. The first event among download,
    // disconnect and timeout decides, and finish ignores every later call.
    int result = 1;
    bool finished = false;
    uint32_t progress = 0;
    QEventLoop loop;
    auto finish = [&](int status, const std::string &text, bool toError) {
        if (finished)
            return;
        finished = true;
        result = status;
        (toError ? std::cerr : std::cout) << text << "\n";
        loop.quit();
    };
    // Only the last reported percentage is kept; the download handler compares it with 100.
    canon.OnProgress = [&](TCanon *, uint32_t percent) { progress = percent; };
    // Three outcomes: a NewFile equal to kDownloadError reports the download error; a download
    // whose last progress was, for example, 80 reports "stopped at 80%"; only a complete one
    // prints the file's path and exits 0.
    canon.OnAfterDownload = [&](TCanon *sender) {
        if (sender->NewFile() == kDownloadError)
            finish(1, kDownloadError, true);
        else if (progress != 100)
            finish(1, "The download of " + sender->NewFile() + " stopped at " + std::to_string(progress) + "%", true);
        else
            finish(0, sender->NewFile(), false);
    };
    // Only a loss of the connection ends the wait; a report of being connected is ignored.
    canon.OnConnect = [&](TCanon *, bool connected) {
        if (!connected)
            finish(1, "Camera disconnected.", true);
    };
    // When the shot itself fails, no event will come, so the function disconnects and returns
    // before entering the loop.
    const EdsError status = canon.TakePicture();
    if (status != EDS_ERR_OK) {
        std::cerr << "The camera did not take the picture (" << statusWords(status) << ")\n";
        canon.DisconnectCamera();
        return 1;
    }
    // The timer is tied to the loop object, so it cannot fire once the loop is gone; if a download
    // already called finish, the timeout changes nothing.
    QTimer::singleShot(10000, &loop, [&] { finish(1, "No picture arrived within 10 seconds", true); });
    loop.exec();
    // The handler is cleared before disconnecting so that the disconnect cannot reach a lambda
    // that refers to this function's locals.
    canon.OnConnect = nullptr;
    canon.DisconnectCamera();
    return result;
}

int exposure(Args &args, bool iso)
{
    const auto wanted = args.option("--set");
    args.finish();
    auto app = coreApplication();
    TCanon canon(nullptr);
    if (!canon.ConnectCamera(0)) {
        std::cerr << kNoCameraDetected << "\n";
        return 1;
    }
    int result = 0;
    // An unknown name is rejected against the table with EDS_ERR_INVALID_PARAMETER without asking
    // the camera. A refused setting makes the exit status 1, but the current value and the allowed
    // list are still printed.
    if (wanted) {
        const auto &table = iso ? IsoNames : TvNames;
        const EdsError status = codeByName(table, *wanted)
                                    ? (iso ? canon.SetIsoByName(*wanted) : canon.SetTvByName(*wanted))
                                    : EDS_ERR_INVALID_PARAMETER;
        if (status != EDS_ERR_OK) {
            std::cerr << "The camera did not take " << (iso ? "ISO " : "shutter speed ") << "\"" << *wanted << "\" ("
                      << statusWords(status) << ")\n";
            result = 1;
        }
    }
    // "Unknown" is printed as it stands whenever the getter does not write a name into it.
    std::string current = "Unknown";
    if (iso)
        canon.GetIsoName(current);
    else
        canon.GetTvName(current);
    std::cout << current << "\n";
    for (const TPropListItem &item : iso ? canon.GetIsoList() : canon.GetTvList())
        std::cout << item.Name << "\n";
    canon.DisconnectCamera();
    return result;
}

Registration listCommand({"camera list", "camera list   (index, description, port per line; status 1 when none)",
                          listCameras});
Registration shootCommand({"camera shoot", "camera shoot FOLDER   (takes one picture and prints its path)", shoot});
Registration isoCommand({"camera iso", "camera iso [--set NAME]   (the current ISO, then the allowed ones)",
                         [](Args &args) { return exposure(args, true); }});
Registration tvCommand({"camera tv", "camera tv [--set NAME]   (the current shutter speed, then the allowed ones)",
                        [](Args &args) { return exposure(args, false); }});

} // namespace
} // namespace velano::tool
