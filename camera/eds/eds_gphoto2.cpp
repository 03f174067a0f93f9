// The camera layer over libgphoto2: Canon EOS bodies over USB (PTP), or one camera at a
// PTP/IP address named by VELANO_CAMERA_PORT ("ptpip:HOST[:PORT]", e.g. a Wi-Fi body).
#include "camera_holder.h"
#include "device_thread.h"
#include "eds_backend.h"
#include "gphoto2_mapping.h"

#include "log.h"

#include <gphoto2/gphoto2.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace velano::eds::detail {
namespace {

using namespace velano::eds::gphoto2;

// ---- Owning wrappers for the libgphoto2 handles ----
struct ContextFree {
    void operator()(GPContext *c) const { gp_context_unref(c); }
};
struct CameraFree {
    void operator()(Camera *c) const { gp_camera_unref(c); }
};
struct ListFree {
    void operator()(CameraList *l) const { gp_list_free(l); }
};
struct FileFree {
    void operator()(CameraFile *f) const { gp_file_unref(f); }
};
struct WidgetFree {
    void operator()(CameraWidget *w) const { gp_widget_free(w); }
};
struct AbilitiesFree {
    void operator()(CameraAbilitiesList *a) const { gp_abilities_list_free(a); }
};
struct PortsFree {
    void operator()(GPPortInfoList *p) const { gp_port_info_list_free(p); }
};
using ContextPtr = std::unique_ptr<GPContext, ContextFree>;
using CameraPtr = std::unique_ptr<Camera, CameraFree>;
using ListPtr = std::unique_ptr<CameraList, ListFree>;
using FilePtr = std::unique_ptr<CameraFile, FileFree>;
using WidgetPtr = std::unique_ptr<CameraWidget, WidgetFree>;
using AbilitiesPtr = std::unique_ptr<CameraAbilitiesList, AbilitiesFree>;
using PortsPtr = std::unique_ptr<GPPortInfoList, PortsFree>;

ContextPtr newContext()
{
    ContextPtr context(gp_context_new());
    if (!context)
        throw std::runtime_error("libgphoto2: no context");
    return context;
}

ListPtr newList()
{
    CameraList *list = nullptr;
    if (gp_list_new(&list) < GP_OK)
        throw std::runtime_error("libgphoto2: no list");
    return ListPtr(list);
}

void logLine(const std::string &text)
{
    addtolog(text);
}

bool lostCamera(int result)
{
    const EdsError status = statusFromResult(result);
    return status == EDS_ERR_COMM_DISCONNECTED || status == EDS_ERR_DEVICE_NOT_FOUND;
}

// libgphoto2's PTP/IP driver closes descriptor 0 when it ends a connection (its unused
// third socket is 0, not -1): the process's standard input goes, and the next socket
// opened takes number 0 and is closed by the next ending. After every session ends, the
// standard input is put back from a copy taken when the layer started.
int savedStandardInput()
{
    static const int saved = [] {
        const int copy = fcntl(0, F_DUPFD_CLOEXEC, 3);
        return copy >= 0 ? copy : open("/dev/null", O_RDONLY | O_CLOEXEC);
    }();
    return saved;
}

void restoreStandardInput()
{
    if (fcntl(0, F_GETFD) != -1 || errno != EBADF || savedStandardInput() < 0)
        return;
    // The lowest free number is taken: 0, unless another thread took 0 in the meantime.
    const int fd = fcntl(savedStandardInput(), F_DUPFD, 0);
    if (fd > 0)
        close(fd);
}

bool isMappedProperty(EdsPropertyID id)
{
    return id == kEdsPropID_Evf_OutputDevice || !widgetNames(id).empty();
}

class GpDevice final : public Device {
public:
    GpDevice(std::string model, std::string port, CameraAbilities abilities)
        : m_model(std::move(model)),
          m_port(std::move(port)),
          m_abilities(abilities),
          m_network(m_port.rfind("ptpip:", 0) == 0)
    {
    }

    ~GpDevice() override
    {
        m_closing = true;
        m_thread.call([this] { closeNow(); });
    }

    std::string portName() const override { return m_port; }
    std::string description() const override { return m_model; }
    // The camera was lost: this body never opens again, a new one stands for it.
    bool dead() const { return m_dead; }

    EdsError openSession() override
    {
        // A reconnect of an open session must not wait behind a shot in progress.
        if (m_open)
            return EDS_ERR_OK;
        return m_thread.call([this] {
            if (m_camera)
                return EDS_ERR_OK;
            if (m_dead)
                return EDS_ERR_DEVICE_NOT_FOUND;
            m_context = newContext();
            Camera *raw = nullptr;
            if (gp_camera_new(&raw) < GP_OK)
                return EDS_ERR_INTERNAL_ERROR;
            CameraPtr camera(raw);
            int result = gp_camera_set_abilities(camera.get(), m_abilities);
            GPPortInfoList *rawPorts = nullptr;
            if (result >= GP_OK)
                result = gp_port_info_list_new(&rawPorts);
            PortsPtr ports(rawPorts);
            if (result >= GP_OK)
                result = gp_port_info_list_load(ports.get());
            if (result >= GP_OK) {
                const int index = gp_port_info_list_lookup_path(ports.get(), m_port.c_str());
                GPPortInfo info;
                result = index < GP_OK ? index : gp_port_info_list_get_info(ports.get(), index, &info);
                if (result >= GP_OK)
                    result = gp_camera_set_port_info(camera.get(), info);
            }
            if (result >= GP_OK)
                result = gp_camera_init(camera.get(), m_context.get());
            if (result < GP_OK) {
                camera.reset();
                restoreStandardInput();
                const EdsError status = statusFromResult(result);
                if (status == EDS_ERR_COMM_PORT_IS_IN_USE) {
                    const auto holder = desktopCameraHolder();
                    logLine("Camera " + m_model + " on " + m_port + " is held by another program (" +
                            gp_result_as_string(result) + "): " +
                            (holder ? cameraHolderAdvice(*holder)
                                    : std::string("close the program that uses the camera and unplug it once")));
                } else
                    logLine("Camera " + m_model + " on " + m_port +
                            " cannot be opened: " + gp_result_as_string(result));
                return status;
            }
            m_camera = std::move(camera);
            m_open = true;
            return EDS_ERR_OK;
        });
    }

    EdsError closeSession() override
    {
        m_closing = true; // a wait for a picture ends now
        return m_thread.call([this] {
            if (!m_camera)
                return EDS_ERR_SESSION_NOT_OPEN;
            closeNow();
            return EDS_ERR_OK;
        });
    }

    EdsError propertyType(EdsPropertyID id, EdsDataType &type, EdsUInt32 &size) override
    {
        return m_thread.call([&] {
            if (!m_camera)
                return EDS_ERR_SESSION_NOT_OPEN;
            if (!isMappedProperty(id))
                return EDS_ERR_NOT_SUPPORTED;
            type = kEdsDataType_UInt32;
            size = sizeof(EdsUInt32);
            return EDS_ERR_OK;
        });
    }

    EdsError getProperty(EdsPropertyID id, EdsUInt32 &value) override
    {
        return m_thread.call([&] {
            if (!m_camera)
                return EDS_ERR_SESSION_NOT_OPEN;
            if (id == kEdsPropID_Evf_OutputDevice) {
                value = m_evfOutput;
                return EDS_ERR_OK;
            }
            std::string current;
            std::vector<std::string> choices;
            const EdsError status = readWidget(id, current, choices);
            if (status != EDS_ERR_OK)
                return status;
            value = codeForChoice(id, current, choices).value_or(0xFFFFFFFF);
            return EDS_ERR_OK;
        });
    }

    EdsError setProperty(EdsPropertyID id, EdsUInt32 value) override
    {
        if (id == kEdsPropID_SaveTo && m_open && m_saveTo == value)
            return EDS_ERR_OK; // every connect writes it again; nothing to wait for
        return m_thread.call([&] {
            if (!m_camera)
                return EDS_ERR_SESSION_NOT_OPEN;
            if (id == kEdsPropID_Evf_OutputDevice) {
                m_evfOutput = value;
                // Preview capture switches the mirror up by itself; this only says when to stop.
                writeWidgetValue("viewfinder", (value & kEdsEvfOutputDevice_PC) ? 1 : 0);
                return EDS_ERR_OK;
            }
            if (id == kEdsPropID_BatteryLevel)
                return EDS_ERR_NOT_SUPPORTED;
            std::string current;
            std::vector<std::string> choices;
            std::string name;
            EdsError status = readWidget(id, current, choices, &name);
            if (id == kEdsPropID_SaveTo) {
                // Bodies without a capture target keep pictures in RAM, which is what the host wants.
                if (status == EDS_ERR_NOT_SUPPORTED && value == kEdsSaveTo_Host) {
                    m_saveTo = value;
                    return EDS_ERR_OK;
                }
                if (status != EDS_ERR_OK)
                    return status;
                const auto choice = captureTargetChoice(value, choices);
                status = choice ? writeWidgetText(name, *choice) : EDS_ERR_INVALID_PARAMETER;
                if (status == EDS_ERR_OK)
                    m_saveTo = value;
                return status;
            }
            if (status != EDS_ERR_OK)
                return status;
            const auto choice = choiceForCode(id, value, choices);
            if (!choice)
                return EDS_ERR_INVALID_PARAMETER;
            return writeWidgetText(name, *choice);
        });
    }

    EdsError propertyDesc(EdsPropertyID id, EdsPropertyDesc &desc) override
    {
        return m_thread.call([&] {
            if (!m_camera)
                return EDS_ERR_SESSION_NOT_OPEN;
            desc = EdsPropertyDesc{};
            if (id == kEdsPropID_Evf_OutputDevice)
                return EDS_ERR_OK;
            std::string current;
            std::vector<std::string> choices;
            const EdsError status = readWidget(id, current, choices);
            if (status != EDS_ERR_OK)
                return status;
            for (const std::string &choice : choices) {
                if (desc.numElements == 128)
                    break;
                if (auto code = codeForChoice(id, choice, choices))
                    desc.propDesc[desc.numElements++] = static_cast<EdsInt32>(*code);
            }
            desc.form = desc.numElements ? 1 : 0;
            desc.access = 1;
            return EDS_ERR_OK;
        });
    }

    EdsError sendCommand(EdsCameraCommand command, EdsInt32 param) override
    {
        const bool release =
            command == kEdsCameraCommand_PressShutterButton && param == kEdsCameraCommand_ShutterButton_OFF;
        const bool shutter =
            command == kEdsCameraCommand_TakePicture || (command == kEdsCameraCommand_PressShutterButton && !release);
        if (!shutter && !release)
            return EDS_ERR_NOT_SUPPORTED;
        // Answered without the camera's thread, which may be busy with an earlier shot.
        const EdsError ready = m_open ? EDS_ERR_OK : EDS_ERR_SESSION_NOT_OPEN;
        if (ready != EDS_ERR_OK || release)
            return ready;
        // Capturing and fetching take seconds: they run on the camera's thread, and the
        // picture is announced by the object event when it is on the host.
        std::weak_ptr<Device> weak = weak_from_this();
        const int ticket = ++m_shutterTickets;
        m_thread.post([weak, ticket] {
            if (auto self = weak.lock())
                static_cast<GpDevice &>(*self).captureNow(ticket);
        });
        return EDS_ERR_OK;
    }

    EdsError sendStatusCommand(EdsCameraStatusCommand command, EdsInt32) override
    {
        // gphoto2 holds the body's controls for the whole session; lock and unlock have
        // nothing to do, and must not wait behind a shot in progress.
        if (command != kEdsCameraStatusCommand_UILock && command != kEdsCameraStatusCommand_UIUnLock)
            return EDS_ERR_NOT_SUPPORTED;
        return m_open ? EDS_ERR_OK : EDS_ERR_SESSION_NOT_OPEN;
    }

    EdsError setCapacity(const EdsCapacity &) override { return m_open ? EDS_ERR_OK : EDS_ERR_SESSION_NOT_OPEN; }

    EdsError liveViewFrame(std::string &jpeg) override
    {
        return m_thread.call([&] {
            if (!m_camera)
                return EDS_ERR_SESSION_NOT_OPEN;
            CameraFile *raw = nullptr;
            if (gp_file_new(&raw) < GP_OK)
                return EDS_ERR_INTERNAL_ERROR;
            FilePtr file(raw);
            const int result = gp_camera_capture_preview(m_camera.get(), file.get(), m_context.get());
            if (result < GP_OK)
                return failed(result);
            const char *data = nullptr;
            unsigned long size = 0;
            if (gp_file_get_data_and_size(file.get(), &data, &size) < GP_OK)
                return EDS_ERR_INTERNAL_ERROR;
            jpeg.assign(data, size);
            return EDS_ERR_OK;
        });
    }

    EdsError downloadComplete(const HeldPicture &picture) override
    {
        if (picture.folder.empty())
            return EDS_ERR_OK;
        // The picture was taken for the host: it should not fill the camera's memory.
        std::weak_ptr<Device> weak = weak_from_this();
        const std::string folder = picture.folder, name = picture.name;
        m_thread.post([weak, folder, name] {
            if (auto self = weak.lock()) {
                auto &device = static_cast<GpDevice &>(*self);
                if (device.m_camera)
                    gp_camera_file_delete(device.m_camera.get(), folder.c_str(), name.c_str(), device.m_context.get());
            }
        });
        return EDS_ERR_OK;
    }

private:
    // ---- On the camera's thread ----

    void closeNow()
    {
        m_closing = false;
        m_open = false;
        m_saveTo = 0;
        if (m_camera)
            gp_camera_exit(m_camera.get(), m_context.get());
        m_camera.reset();
        m_context.reset();
        restoreStandardInput();
    }

    EdsError failed(int result)
    {
        // Over PTP/IP a connection that ended shows as a general error, not an I/O one.
        const bool lost = lostCamera(result) || (m_network && result == GP_ERROR);
        if (lost && !m_dead) {
            m_dead = true;
            closeNow();
            raiseStateEvent(kEdsStateEvent_Shutdown, 0);
        }
        return statusFromResult(result);
    }

    EdsError findWidget(EdsPropertyID id, WidgetPtr &widget, std::string &name)
    {
        for (const std::string &candidate : widgetNames(id)) {
            CameraWidget *raw = nullptr;
            const auto start = std::chrono::steady_clock::now();
            const int result = gp_camera_get_single_config(m_camera.get(), candidate.c_str(), &raw, m_context.get());
            if (result >= GP_OK && raw) {
                widget.reset(raw);
                name = candidate;
                return EDS_ERR_OK;
            }
            if (lostCamera(result))
                return failed(result);
            // libgphoto2 reports a property it could not read as one the camera lacks; on
            // the network, a "no" that took a whole read time-out is a camera gone silent.
            if (m_network && std::chrono::steady_clock::now() - start >= kNetworkReadTimeout)
                return failed(GP_ERROR_TIMEOUT);
        }
        return EDS_ERR_NOT_SUPPORTED;
    }

    EdsError readWidget(EdsPropertyID id, std::string &current, std::vector<std::string> &choices,
                        std::string *nameOut = nullptr)
    {
        WidgetPtr widget;
        std::string name;
        const EdsError status = findWidget(id, widget, name);
        if (status != EDS_ERR_OK)
            return status;
        if (nameOut)
            *nameOut = name;
        CameraWidgetType type;
        gp_widget_get_type(widget.get(), &type);
        if (type == GP_WIDGET_RADIO || type == GP_WIDGET_MENU || type == GP_WIDGET_TEXT) {
            const char *value = nullptr;
            if (gp_widget_get_value(widget.get(), &value) >= GP_OK && value)
                current = value;
        } else {
            return EDS_ERR_NOT_SUPPORTED;
        }
        if (type != GP_WIDGET_TEXT) {
            const int count = gp_widget_count_choices(widget.get());
            for (int i = 0; i < count; ++i) {
                const char *choice = nullptr;
                if (gp_widget_get_choice(widget.get(), i, &choice) >= GP_OK && choice)
                    choices.emplace_back(choice);
            }
        }
        return EDS_ERR_OK;
    }

    EdsError writeWidgetText(const std::string &name, const std::string &value)
    {
        CameraWidget *raw = nullptr;
        int result = gp_camera_get_single_config(m_camera.get(), name.c_str(), &raw, m_context.get());
        if (result < GP_OK)
            return failed(result);
        WidgetPtr widget(raw);
        result = gp_widget_set_value(widget.get(), value.c_str());
        if (result >= GP_OK)
            result = gp_camera_set_single_config(m_camera.get(), name.c_str(), widget.get(), m_context.get());
        return result < GP_OK ? failed(result) : EDS_ERR_OK;
    }

    void writeWidgetValue(const std::string &name, int value)
    {
        CameraWidget *raw = nullptr;
        if (gp_camera_get_single_config(m_camera.get(), name.c_str(), &raw, m_context.get()) < GP_OK)
            return;
        WidgetPtr widget(raw);
        if (gp_widget_set_value(widget.get(), &value) >= GP_OK)
            gp_camera_set_single_config(m_camera.get(), name.c_str(), widget.get(), m_context.get());
    }

    std::shared_ptr<HeldPicture> fetch(const CameraFilePath &path)
    {
        auto picture = std::make_shared<HeldPicture>();
        picture->folder = path.folder;
        picture->name = path.name;
        CameraFile *raw = nullptr;
        if (gp_file_new(&raw) < GP_OK) {
            picture->fetchError = EDS_ERR_INTERNAL_ERROR;
            return picture;
        }
        FilePtr file(raw);
        int result = gp_camera_file_get(m_camera.get(), path.folder, path.name, GP_FILE_TYPE_NORMAL, file.get(),
                                        m_context.get());
        const char *data = nullptr;
        unsigned long size = 0;
        if (result >= GP_OK)
            result = gp_file_get_data_and_size(file.get(), &data, &size);
        if (result < GP_OK) {
            picture->fetchError = failed(result);
            return picture;
        }
        picture->bytes.assign(data, size);
        return picture;
    }

    // Fires the shutter and waits for the picture with a limit of its own: libgphoto2's
    // own capture waits 90 s for an EOS body that did not release (over PTP/IP it cannot
    // see the release's answer) and without end for a plain PTP camera that never
    // announces a picture. A newer shutter command ends the wait at once: the booth has
    // given up on this picture and tries again.
    void captureNow(int ticket) // on the camera's thread
    {
        if (!m_camera)
            return;
        int result = gp_camera_trigger_capture(m_camera.get(), m_context.get());
        if (result < GP_OK) {
            // Only a lost link here means a lost camera.
            if (lostCamera(result) || (m_network && result == GP_ERROR_IO))
                failed(result);
            else
                raiseStateEvent(kEdsStateEvent_CaptureError, static_cast<EdsUInt32>(-result));
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        auto until = start + kPictureWait;
        bool pictures = false;
        while (m_camera && !m_thread.stopping() && std::chrono::steady_clock::now() < until) {
            if (m_closing || (!pictures && m_shutterTickets != ticket))
                return;
            CameraEventType type;
            void *data = nullptr;
            result = gp_camera_wait_for_event(m_camera.get(), 200, &type, &data, m_context.get());
            if (result < GP_OK) {
                // Lost while the picture was on its way: the shot was taken, its download failed.
                if (!pictures && (lostCamera(result) || m_network)) {
                    auto lost = std::make_shared<HeldPicture>();
                    lost->fetchError = failed(result);
                    raiseObjectEvent(std::move(lost));
                } else if (lostCamera(result)) {
                    failed(result);
                }
                return;
            }
            std::unique_ptr<void, decltype(&std::free)> owned(data, &std::free);
            if (type == GP_EVENT_FILE_ADDED && data) {
                raiseObjectEvent(fetch(*static_cast<CameraFilePath *>(data)));
                // A body set to RAW+JPEG announces the second file right after the first.
                pictures = true;
                until = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(1500));
            } else if (type == GP_EVENT_CAPTURE_COMPLETE && !pictures) {
                // The capture ended without a picture; a late announcement gets a moment.
                until = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
            } else if (type == GP_EVENT_TIMEOUT && pictures) {
                return;
            }
        }
        if (!pictures && m_camera)
            raiseStateEvent(kEdsStateEvent_CaptureError, static_cast<EdsUInt32>(-GP_ERROR_TIMEOUT));
    }

    // libgphoto2's PTP/IP driver gives up on a read after 2.5 s (fixed in the library).
    static constexpr std::chrono::milliseconds kNetworkReadTimeout{2400};
    // From the shutter to the picture announced, at most.
    static constexpr std::chrono::seconds kPictureWait{15};

    const std::string m_model;
    const std::string m_port;
    const CameraAbilities m_abilities;
    const bool m_network; // a PTP/IP camera
    ContextPtr m_context;
    CameraPtr m_camera;                 // open session
    std::atomic<bool> m_open{false};    // m_camera is set; readable from any thread
    std::atomic<EdsUInt32> m_saveTo{0}; // the save target written in this session, 0 = none yet
    std::atomic<bool> m_dead{false};
    std::atomic<int> m_shutterTickets{0}; // shutter commands taken, the newest one's number
    std::atomic<bool> m_closing{false};   // the session is to close: waits on the camera end
    EdsUInt32 m_evfOutput = 0;
    DeviceThread m_thread; // last: stops before the handles above are closed
};

// Looking for cameras loads libgphoto2's port drivers and walks the USB bus, which takes
// long enough to stall a screen. A monitor thread does it in the background; the camera
// list hands out its latest findings (the very first list waits for a fresh look).
class Gphoto2Backend final : public Backend {
public:
    Gphoto2Backend() : m_context(newContext())
    {
        savedStandardInput(); // the copy is taken before any session can end

        CameraAbilitiesList *abilities = nullptr;
        if (gp_abilities_list_new(&abilities) < GP_OK)
            throw std::runtime_error("libgphoto2: no abilities list");
        m_abilities.reset(abilities);
        // Loading the drivers' list is slow; it is done once.
        const int result = gp_abilities_list_load(m_abilities.get(), m_context.get());
        if (result < GP_OK)
            throw std::runtime_error(std::string("libgphoto2 cannot load its camera drivers: ") +
                                     gp_result_as_string(result));
        if (const char *port = std::getenv("VELANO_CAMERA_PORT"); port && *port)
            m_address = parseAddress(port);
        m_monitor = std::thread([this] { monitor(); });
    }

    ~Gphoto2Backend() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_monitor.join();
    }

    std::vector<std::shared_ptr<Device>> detect(EdsError &status) override
    {
        bool fresh;
        {
            std::lock_guard lock(m_mutex);
            fresh = m_haveSnapshot;
        }
        if (!fresh)
            store(scan());
        std::lock_guard lock(m_mutex);
        status = m_snapshot.status;
        std::vector<std::shared_ptr<Device>> found;
        std::map<std::string, std::weak_ptr<Device>> seen;
        for (const Found &camera : m_snapshot.cameras) {
            const std::string key = camera.port + "\n" + camera.model;
            std::shared_ptr<Device> device = m_devices[key].lock();
            // A body lost on a port that stays the same (PTP/IP) comes back as a new one.
            if (!device || static_cast<GpDevice &>(*device).dead())
                device = std::make_shared<GpDevice>(camera.model, camera.port, camera.abilities);
            seen[key] = device;
            found.push_back(std::move(device));
        }
        m_devices = std::move(seen);
        return found;
    }

private:
    struct Found {
        std::string model;
        std::string port;
        CameraAbilities abilities;
    };
    struct Snapshot {
        EdsError status = EDS_ERR_OK;
        std::vector<Found> cameras;
    };
    // The camera at a fixed PTP/IP address instead of the USB bus.
    struct Address {
        std::string port; // as libgphoto2 takes it: "ptpip:HOST:PORT:EVENTPORT"
        std::string host;
        std::string service;
    };

    static Address parseAddress(const std::string &text)
    {
        const std::string scheme = "ptpip:";
        if (text.rfind(scheme, 0) != 0 || text.size() == scheme.size())
            throw std::runtime_error("VELANO_CAMERA_PORT \"" + text + "\" is not a ptpip:HOST[:PORT] address");
        Address address;
        const std::string rest = text.substr(scheme.size());
        const auto colon = rest.find(':');
        address.host = rest.substr(0, colon);
        address.service = colon == std::string::npos ? "15740" : rest.substr(colon + 1);
        const auto second = address.service.find(':');
        const std::string events = second == std::string::npos ? address.service : address.service.substr(second + 1);
        address.service = address.service.substr(0, second);
        // libgphoto2 sends the events to 15740 unless told otherwise; a camera on another
        // port takes them on that port too.
        address.port = scheme + address.host + ":" + address.service + ":" + events;
        return address;
    }

    // Whether something accepts connections at the address, within a moment.
    static bool answers(const Address &address)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (getaddrinfo(address.host.c_str(), address.service.c_str(), &hints, &found) != 0)
            return false;
        std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, &freeaddrinfo);
        const int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        bool reached = connect(fd, found->ai_addr, found->ai_addrlen) == 0;
        if (!reached && errno == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            reached =
                poll(&waiting, 1, 300) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        close(fd);
        return reached;
    }

    Snapshot scanAddress()
    {
        Snapshot snapshot;
        const char *model = "PTP/IP Camera";
        // A camera that went away (or off the network) is told by its address not answering.
        if (!answers(*m_address))
            return snapshot;
        Found camera{model, m_address->port, {}};
        const int index = gp_abilities_list_lookup_model(m_abilities.get(), model);
        if (index < GP_OK || gp_abilities_list_get_abilities(m_abilities.get(), index, &camera.abilities) < GP_OK) {
            snapshot.status = EDS_ERR_DEVICE_NOT_FOUND;
            return snapshot;
        }
        snapshot.cameras.push_back(std::move(camera));
        return snapshot;
    }

    Snapshot scan()
    {
        std::lock_guard scanning(m_scanMutex);
        if (m_address)
            return scanAddress();
        Snapshot snapshot;
        GPPortInfoList *rawPorts = nullptr;
        int result = gp_port_info_list_new(&rawPorts);
        PortsPtr ports(rawPorts);
        if (result >= GP_OK)
            result = gp_port_info_list_load(ports.get());
        ListPtr list = newList();
        if (result >= GP_OK)
            result = gp_abilities_list_detect(m_abilities.get(), ports.get(), list.get(), m_context.get());
        if (result < GP_OK) {
            snapshot.status = statusFromResult(result);
            return snapshot;
        }
        for (int i = 0, n = gp_list_count(list.get()); i < n; ++i) {
            const char *model = nullptr, *port = nullptr;
            gp_list_get_name(list.get(), i, &model);
            gp_list_get_value(list.get(), i, &port);
            if (!model || !port || std::string(port) == "usb:")
                continue;
            Found camera{model, port, {}};
            const int index = gp_abilities_list_lookup_model(m_abilities.get(), model);
            if (index < GP_OK || gp_abilities_list_get_abilities(m_abilities.get(), index, &camera.abilities) < GP_OK)
                continue;
            snapshot.cameras.push_back(std::move(camera));
        }
        return snapshot;
    }

    void store(Snapshot snapshot)
    {
        std::lock_guard lock(m_mutex);
        m_snapshot = std::move(snapshot);
        m_haveSnapshot = true;
    }

    void monitor()
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_for(lock, std::chrono::milliseconds(700), [this] { return m_stop; }))
                    return;
            }
            store(scan());
        }
    }

    std::mutex m_scanMutex;           // one look at the bus at a time
    std::optional<Address> m_address; // set: the one camera is there, not on the bus
    ContextPtr m_context;
    AbilitiesPtr m_abilities;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_haveSnapshot = false;
    Snapshot m_snapshot;
    std::map<std::string, std::weak_ptr<Device>> m_devices;
    std::thread m_monitor; // last: starts when everything above is ready
};

} // namespace

std::unique_ptr<Backend> makeGphoto2Backend()
{
    return std::make_unique<Gphoto2Backend>();
}

} // namespace velano::eds::detail
