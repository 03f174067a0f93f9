/*
 * Simulates camera bodies behind the Device and Backend interfaces of the Eds layer. A
 * process-wide World, guarded by its mutex, holds the script, the cameras now present and weak
 * references to every camera made; it is loaded from VELANO_CAMERA_SIM on first use. Each
 * SimDevice runs its calls one at a time on m_thread and makes pictures on m_sensor, so a shutter
 * command answers before its picture event is raised. The simulator functions let tests replace
 * the script, unplug and plug cameras, and push events into open sessions.
 */
#include "eds_simulator.h"

#include "exposure_tables.h"
#include "device_thread.h"
#include "eds_backend.h"
#include "sim_jpeg.h"

#include "log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velano::eds {
namespace detail {
namespace {

class SimDevice;

// Every field is read and written under mutex. nextPort and nextPicture only grow, so a replugged
// camera gets a new port name and picture numbers are not reused before the wrap in shoot().
struct World {
    std::mutex mutex;
    bool loaded = false;
    simulator::Script script;
    std::vector<std::shared_ptr<SimDevice>> present;
    std::vector<std::weak_ptr<SimDevice>> all; // every body made, for events to open sessions
    int nextPort = 1;
    int nextPicture = 1;
    int shots = 0;
};

// A function-local static: built on the first call, in a thread-safe way, and shared by every
// caller.
World &world()
{
    static World w;
    return w;
}

void plugLocked(World &w);

// Reads VELANO_CAMERA_SIM the first time the simulator is used.
void loadLocked(World &w)
{
    if (w.loaded)
        return;
    w.loaded = true;
    if (const char *text = std::getenv("VELANO_CAMERA_SIM")) {
        try {
            w.script = simulator::parseScript(text);
        } catch (const std::exception &error) {
            addtolog(std::string("Camera simulator: ") + error.what() + ", using the defaults");
        }
    }
    for (int i = 0; i < w.script.cameras; ++i)
        plugLocked(w);
}

// Widens a brace list of unsigned codes to the signed element type used by m_allowed and propDesc.
std::vector<EdsInt32> codes(std::initializer_list<EdsUInt32> list)
{
    return std::vector<EdsInt32>(list.begin(), list.end());
}

// Keeps the codes from 0x10 to 0xA0 whose low three bits are 0, 3 or 5. For example, 0x68 (low
// bits 0) and 0x6B (3) pass, while 0x6C (4) does not.
std::vector<EdsInt32> thirdStopTvCodes()
{
    std::vector<EdsInt32> result;
    for (const TPropList &row : TvNames) {
        const EdsUInt32 eighths = row.Code & 7;
        if (row.Code >= 0x10 && row.Code <= 0xA0 && (eighths == 0 || eighths == 3 || eighths == 5))
            result.push_back(static_cast<EdsInt32>(row.Code));
    }
    return result;
}

// Property, session and live-view calls run on m_thread, so m_values and m_frames are touched only
// there. m_alive and m_session are atomics because the sensor thread and unplugNow also use them.
class SimDevice final : public Device {
public:
    SimDevice(std::string port, std::string model) : m_port(std::move(port)), m_model(std::move(model))
    {
        // Only properties in this map exist. Any other id gets EDS_ERR_NOT_SUPPORTED from the
        // getters, the setter and propertyDesc.
        m_values = {{kEdsPropID_BatteryLevel, 100},
                    {kEdsPropID_SaveTo, kEdsSaveTo_Camera},
                    {kEdsPropID_ImageQuality, 0x0013FF0F},
                    {kEdsPropID_JpegQuality, 8},
                    {kEdsPropID_WhiteBalance, 0},
                    {kEdsPropID_AEMode, 3},
                    {kEdsPropID_ISOSpeed, 0x48},
                    {kEdsPropID_Av, 0x28},
                    {kEdsPropID_Tv, 0x68},
                    {kEdsPropID_Evf_OutputDevice, 1}};
        // Properties without a list here accept any value, except BatteryLevel, which setProperty
        // refuses outright.
        m_allowed = {{kEdsPropID_SaveTo, codes({1, 2, 3})},
                     {kEdsPropID_WhiteBalance, codes({0, 1, 2, 3, 4, 5})},
                     {kEdsPropID_AEMode, codes({0, 1, 2, 3})},
                     {kEdsPropID_ISOSpeed, codes({0x48, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78})},
                     {kEdsPropID_Av, codes({0x20, 0x23, 0x25, 0x28, 0x2B, 0x2D, 0x30})},
                     {kEdsPropID_Tv, thirdStopTvCodes()}};
    }

    std::string portName() const override { return m_port; }
    std::string description() const override { return m_model; }

    // After this, every call that checks readiness fails with EDS_ERR_COMM_DISCONNECTED. Shutdown
    // is raised only when a session was open. configure() and unplug() call this after releasing
    // the World lock.
    void unplugNow()
    {
        m_alive = false;
        if (m_session)
            raiseStateEvent(kEdsStateEvent_Shutdown, 0);
    }
    bool sessionOpen() const { return m_alive && m_session; }
    void raiseState(EdsStateEvent event, EdsUInt32 data) { raiseStateEvent(event, data); }
    // The value is written on the camera thread. The event is then raised from the calling thread
    // with no readiness check; the only callers are for cameras openSessions() found open.
    void changeProperty(EdsPropertyID id, EdsUInt32 value)
    {
        m_thread.call([&] { m_values[id] = value; });
        raisePropertyEvent(kEdsPropertyEvent_PropertyChanged, id, value);
    }

    // The script is read before entering m_thread because script() takes the World lock. The wait
    // polls every 10 ms so a stopping thread cuts it short, and other calls queue behind it
    // meanwhile. m_alive is checked after the wait, so an unplug during the wait fails the open.
    EdsError openSession() override
    {
        const int openMs = simulator::script().openMs;
        return m_thread.call([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(openMs);
            while (std::chrono::steady_clock::now() < until && !m_thread.stopping())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!m_alive)
                return EDS_ERR_DEVICE_NOT_FOUND;
            if (simulator::script().fault == simulator::Fault::Busy)
                return EDS_ERR_COMM_PORT_IS_IN_USE;
            m_session = true;
            return EDS_ERR_OK;
        });
    }

    // An unplugged body reports a disconnect even if its session was still marked open.
    EdsError closeSession() override
    {
        return m_thread.call([&] {
            if (!m_alive)
                return EDS_ERR_COMM_DISCONNECTED;
            if (!m_session)
                return EDS_ERR_SESSION_NOT_OPEN;
            m_session = false;
            return EDS_ERR_OK;
        });
    }

    EdsError propertyType(EdsPropertyID id, EdsDataType &type, EdsUInt32 &size) override
    {
        return m_thread.call([&] {
            const EdsError ready = readyStatus();
            if (ready != EDS_ERR_OK)
                return ready;
            if (!m_values.count(id))
                return EDS_ERR_NOT_SUPPORTED;
            type = kEdsDataType_UInt32;
            size = sizeof(EdsUInt32);
            return EDS_ERR_OK;
        });
    }

    EdsError getProperty(EdsPropertyID id, EdsUInt32 &value) override
    {
        return m_thread.call([&] {
            const EdsError ready = readyStatus();
            if (ready != EDS_ERR_OK)
                return ready;
            auto found = m_values.find(id);
            if (found == m_values.end())
                return EDS_ERR_NOT_SUPPORTED;
            value = found->second;
            return EDS_ERR_OK;
        });
    }

    // The event is raised only after the call on m_thread succeeds, and outside it. A refused
    // value raises nothing: for example, Av 0x29 is not in its list and gives
    // EDS_ERR_INVALID_PARAMETER.
    EdsError setProperty(EdsPropertyID id, EdsUInt32 value) override
    {
        const EdsError status = m_thread.call([&] {
            const EdsError ready = readyStatus();
            if (ready != EDS_ERR_OK)
                return ready;
            if (!m_values.count(id) || id == kEdsPropID_BatteryLevel)
                return EDS_ERR_NOT_SUPPORTED;
            auto allowed = m_allowed.find(id);
            if (allowed != m_allowed.end() && std::find(allowed->second.begin(), allowed->second.end(),
                                                        static_cast<EdsInt32>(value)) == allowed->second.end())
                return EDS_ERR_INVALID_PARAMETER;
            if (id == kEdsPropID_Evf_OutputDevice)
                m_evfSince = std::chrono::steady_clock::now(); // the body's live-view clock starts again
            m_values[id] = value;
            return EDS_ERR_OK;
        });
        if (status == EDS_ERR_OK)
            raisePropertyEvent(kEdsPropertyEvent_PropertyChanged, id, value);
        return status;
    }

    // Properties without a list get an all-zero description. Listed ones copy at most 128 codes.
    EdsError propertyDesc(EdsPropertyID id, EdsPropertyDesc &desc) override
    {
        return m_thread.call([&] {
            const EdsError ready = readyStatus();
            if (ready != EDS_ERR_OK)
                return ready;
            if (!m_values.count(id))
                return EDS_ERR_NOT_SUPPORTED;
            desc = EdsPropertyDesc{};
            auto allowed = m_allowed.find(id);
            if (allowed != m_allowed.end()) {
                desc.form = 1;
                desc.access = 1;
                desc.numElements = static_cast<EdsInt32>(std::min<size_t>(allowed->second.size(), 128));
                std::copy_n(allowed->second.begin(), desc.numElements, desc.propDesc);
            }
            return EDS_ERR_OK;
        });
    }

    // Only TakePicture and a shutter press other than OFF count as shots. Releasing the button
    // only reports readiness, and every other command is unsupported.
    EdsError sendCommand(EdsCameraCommand command, EdsInt32 param) override
    {
        const bool shutter =
            command == kEdsCameraCommand_TakePicture ||
            (command == kEdsCameraCommand_PressShutterButton && param != kEdsCameraCommand_ShutterButton_OFF);
        if (command == kEdsCameraCommand_PressShutterButton && param == kEdsCameraCommand_ShutterButton_OFF)
            return m_thread.call([&] { return readyStatus(); });
        if (!shutter)
            return EDS_ERR_NOT_SUPPORTED;
        // Read before entering m_thread for the same locking reason as in openSession.
        const int answerMs = simulator::script().shutterMs;
        const EdsError ready = m_thread.call([&] {
            // A body slow to take the shutter keeps its host waiting for the answer.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerMs);
            while (std::chrono::steady_clock::now() < until && !m_thread.stopping())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return readyStatus();
        });
        if (ready != EDS_ERR_OK)
            return ready;
        // The shot is counted and the script copied under the World lock, so the picture uses the
        // script of this moment even if configure() runs later. With misses=2, presses 0 and 1
        // give nothing and the third gives a picture. shots counts missed presses too.
        simulator::Script script;
        int picture;
        bool missed;
        {
            World &w = world();
            std::lock_guard lock(w.mutex);
            missed = w.shots < w.script.misses;
            ++w.shots;
            script = w.script;
            picture = w.nextPicture++;
        }
        if (missed)
            return EDS_ERR_OK; // the body took the command and made no picture
        // The picture is made meanwhile, as a body works after the shutter while it still
        // answers the host.
        auto self = std::static_pointer_cast<SimDevice>(shared_from_this());
        std::weak_ptr<SimDevice> weak = self;
        m_sensor.post([weak, script, picture] {
            if (auto device = weak.lock())
                device->shoot(script, picture);
        });
        return EDS_ERR_OK;
    }

    // Of the status commands, only UI lock and unlock are accepted; the parameter is ignored.
    EdsError sendStatusCommand(EdsCameraStatusCommand command, EdsInt32) override
    {
        return m_thread.call([&] {
            const EdsError ready = readyStatus();
            if (ready != EDS_ERR_OK)
                return ready;
            if (command != kEdsCameraStatusCommand_UILock && command != kEdsCameraStatusCommand_UIUnLock)
                return EDS_ERR_NOT_SUPPORTED;
            return EDS_ERR_OK;
        });
    }

    EdsError setCapacity(const EdsCapacity &) override
    {
        return m_thread.call([&] { return readyStatus(); });
    }

    // Frames come only while the output value has the PC bit. With evflimit=5000, frames fail once
    // 5 s have passed since Evf_OutputDevice was last set, or since construction. Each frame
    // passes the next frame count to the JPEG maker.
    EdsError liveViewFrame(std::string &jpeg) override
    {
        return m_thread.call([&] {
            const EdsError ready = readyStatus();
            if (ready != EDS_ERR_OK)
                return ready;
            if (!(m_values[kEdsPropID_Evf_OutputDevice] & kEdsEvfOutputDevice_PC))
                return EDS_ERR_OBJECT_NOTREADY;
            const int limitMs = simulator::script().liveViewLimitMs;
            if (limitMs > 0 && std::chrono::steady_clock::now() - m_evfSince > std::chrono::milliseconds(limitMs))
                return EDS_ERR_OBJECT_NOTREADY; // the body ended live view by itself
            try {
                jpeg = makePhotoLikeJpeg(960, 640, static_cast<unsigned>(++m_frames), 75);
            } catch (const std::exception &) {
                return EDS_ERR_INTERNAL_ERROR;
            }
            return EDS_ERR_OK;
        });
    }

    // This needs only a present body, not an open session, so a download completed after a dropped
    // session still succeeds.
    EdsError downloadComplete(const HeldPicture &) override
    {
        return m_thread.call([&] { return m_alive ? EDS_ERR_OK : EDS_ERR_COMM_DISCONNECTED; });
    }

private:
    // Disconnection is checked first, so an unplugged body reports EDS_ERR_COMM_DISCONNECTED even
    // when no session was open.
    EdsError readyStatus() const
    {
        if (!m_alive)
            return EDS_ERR_COMM_DISCONNECTED;
        if (!m_session)
            return EDS_ERR_SESSION_NOT_OPEN;
        return EDS_ERR_OK;
    }

    // Runs on the sensor's thread.
    void shoot(const simulator::Script &script, int picture)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(script.delayMs);
        while (std::chrono::steady_clock::now() < until) {
            if (m_sensor.stopping())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!m_alive)
            return;
        switch (script.fault) {
        case simulator::Fault::NoShot:
            return;
        case simulator::Fault::UnplugOnShot:
            // simulator::unplug() removes the first present camera, which is not necessarily this
            // one.
            simulator::unplug();
            return;
        default:
            break;
        }
        auto file = std::make_shared<HeldPicture>();
        char name[32];
        // Names wrap at 10000: picture 10001 becomes IMG_0001.JPG.
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", picture % 10000);
        file->name = name;
        try {
            file->bytes = makePhotoLikeJpeg(script.width, script.height, static_cast<unsigned>(picture));
        } catch (const std::exception &) {
            raiseStateEvent(kEdsStateEvent_InternalError, 0);
            return;
        }
        if (script.fault == simulator::Fault::DownloadError)
            file->fetchError = EDS_ERR_COMM_DISCONNECTED;
        if (script.fault == simulator::Fault::DropMidTransfer) {
            // As over libgphoto2: the transfer fails with a general error and the session
            // is lost; the camera itself stays present, so the host may connect again.
            file->fetchError = EDS_ERR_INTERNAL_ERROR;
            // m_session is cleared here, off m_thread, which relies on it being atomic.
            m_session = false;
            raiseStateEvent(kEdsStateEvent_Shutdown, 0);
            World &w = world();
            std::lock_guard lock(w.mutex);
            w.script.fault = simulator::Fault::None; // one transfer drops, the next work
        }
        // progressStop is 60 unless the script gave progress:P; parseScript caps P at 99.
        if (script.fault == simulator::Fault::ShortProgress)
            file->progressStop = script.progressStop;
        // The picture goes out with the object event, carrying any fetch error and progress stop
        // set above.
        raiseObjectEvent(std::move(file));
    }

    const std::string m_port;
    const std::string m_model;
    // m_alive never returns to true. A plugged-back camera is a new SimDevice.
    std::atomic<bool> m_alive{true};
    std::atomic<bool> m_session{false};
    std::map<EdsPropertyID, EdsUInt32> m_values;              // on the camera's thread
    std::map<EdsPropertyID, std::vector<EdsInt32>> m_allowed; // fixed after construction
    int m_frames = 0;
    std::chrono::steady_clock::time_point m_evfSince = std::chrono::steady_clock::now();
    DeviceThread m_thread; // the calls, one at a time; stops before the state above goes away
    DeviceThread m_sensor; // exposure and picture making
};

// The caller holds w.mutex. Ports run sim:1, sim:2 and so on and are never reused, so after
// unplug() and plug() the camera appears on a new port. all keeps only a weak reference.
void plugLocked(World &w)
{
    auto device = std::make_shared<SimDevice>("sim:" + std::to_string(w.nextPort++), w.script.model);
    w.present.push_back(device);
    w.all.push_back(device);
}

// Strong pointers are copied under the lock so events can be raised after it is released. Entries
// for destroyed cameras are skipped, not removed, so all only grows.
std::vector<std::shared_ptr<SimDevice>> openSessions()
{
    World &w = world();
    std::lock_guard lock(w.mutex);
    std::vector<std::shared_ptr<SimDevice>> result;
    for (const auto &weak : w.all)
        if (auto device = weak.lock(); device && device->sessionOpen())
            result.push_back(device);
    return result;
}

class SimulatorBackend final : public Backend {
public:
    // Always reports success. It returns the present list, which is empty with cameras=0.
    std::vector<std::shared_ptr<Device>> detect(EdsError &status) override
    {
        World &w = world();
        std::lock_guard lock(w.mutex);
        loadLocked(w);
        status = EDS_ERR_OK;
        return {w.present.begin(), w.present.end()};
    }
};

} // namespace

std::unique_ptr<Backend> makeSimulatorBackend()
{
    return std::make_unique<SimulatorBackend>();
}

} // namespace detail

namespace simulator {

using detail::World;
using detail::world;

// Commas become semicolons first, so either separator works, and empty items from doubled
// separators are skipped. number() rejects trailing text and negatives: "12ms" and "-1" both
// throw. A later item overrides an earlier one; for example, "size=800x600;fail=progress:150"
// gives 800x600 and a progress stop of 99.
Script parseScript(const std::string &text)
{
    Script script;
    std::string item;
    std::string normalised = text;
    std::replace(normalised.begin(), normalised.end(), ',', ';');
    std::istringstream items(normalised);
    auto number = [](const std::string &value, const std::string &what) {
        size_t used = 0;
        int n = 0;
        try {
            n = std::stoi(value, &used);
        } catch (const std::exception &) {
            used = 0;
        }
        if (used != value.size() || n < 0)
            throw std::invalid_argument("bad " + what + " \"" + value + "\"");
        return n;
    };
    while (std::getline(items, item, ';')) {
        if (item.empty())
            continue;
        const auto eq = item.find('=');
        if (eq == std::string::npos)
            throw std::invalid_argument("bad simulator item \"" + item + "\"");
        const std::string key = item.substr(0, eq);
        const std::string value = item.substr(eq + 1);
        if (key == "cameras") {
            script.cameras = number(value, "camera count");
        } else if (key == "size") {
            const auto x = value.find('x');
            if (x == std::string::npos)
                throw std::invalid_argument("bad size \"" + value + "\"");
            script.width = number(value.substr(0, x), "width");
            script.height = number(value.substr(x + 1), "height");
            if (script.width == 0 || script.height == 0)
                throw std::invalid_argument("bad size \"" + value + "\"");
        } else if (key == "delay") {
            script.delayMs = number(value, "delay");
        } else if (key == "shutter") {
            script.shutterMs = number(value, "shutter time");
        } else if (key == "open") {
            script.openMs = number(value, "session open time");
        } else if (key == "misses") {
            script.misses = number(value, "missed shots");
        } else if (key == "evflimit") {
            script.liveViewLimitMs = number(value, "live-view limit");
        } else if (key == "model") {
            script.model = value;
        } else if (key == "fail") {
            if (value == "none")
                script.fault = Fault::None;
            else if (value == "noshot")
                script.fault = Fault::NoShot;
            else if (value == "download")
                script.fault = Fault::DownloadError;
            else if (value == "unplug")
                script.fault = Fault::UnplugOnShot;
            else if (value == "busy")
                script.fault = Fault::Busy;
            else if (value == "drop")
                script.fault = Fault::DropMidTransfer;
            else if (value.rfind("progress", 0) == 0) {
                script.fault = Fault::ShortProgress;
                if (value.size() > 8) {
                    if (value[8] != ':')
                        throw std::invalid_argument("bad fault \"" + value + "\"");
                    script.progressStop = std::min(number(value.substr(9), "progress stop"), 99);
                }
            } else {
                throw std::invalid_argument("bad fault \"" + value + "\"");
            }
        } else {
            throw std::invalid_argument("unknown simulator item \"" + key + "\"");
        }
    }
    return script;
}

// New cameras are plugged under the lock, so detect() never sees old and new together. The old
// ones are unplugged after the lock is released, because unplugNow raises events. Setting loaded
// keeps a later first use from reading the environment over this script, and resetting shots makes
// misses count again from zero.
void configure(const Script &newScript)
{
    std::vector<std::shared_ptr<detail::SimDevice>> gone;
    {
        World &w = world();
        std::lock_guard lock(w.mutex);
        w.loaded = true;
        w.script = newScript;
        w.shots = 0;
        gone.swap(w.present);
        for (int i = 0; i < newScript.cameras; ++i)
            detail::plugLocked(w);
    }
    for (const auto &device : gone)
        device->unplugNow();
}

Script script()
{
    World &w = world();
    std::lock_guard lock(w.mutex);
    detail::loadLocked(w);
    return w.script;
}

// The removed camera lives on wherever a shared_ptr still holds it, but its calls now fail.
void unplug()
{
    std::shared_ptr<detail::SimDevice> device;
    {
        World &w = world();
        std::lock_guard lock(w.mutex);
        detail::loadLocked(w);
        if (w.present.empty())
            return;
        device = w.present.front();
        w.present.erase(w.present.begin());
    }
    device->unplugNow();
}

// Adds one camera on a fresh port and leaves the others as they are.
void plug()
{
    World &w = world();
    std::lock_guard lock(w.mutex);
    detail::loadLocked(w);
    detail::plugLocked(w);
}

// The events are raised on the caller's thread after the World lock is released.
void raiseStateEvent(EdsStateEvent event, EdsUInt32 data)
{
    for (const auto &device : detail::openSessions())
        device->raiseState(event, data);
}

void raisePropertyChanged(EdsPropertyID id, EdsUInt32 value)
{
    for (const auto &device : detail::openSessions())
        device->changeProperty(id, value);
}

// Counts since the last configure(), or since start if configure() was never called.
int shotsTaken()
{
    World &w = world();
    std::lock_guard lock(w.mutex);
    return w.shots;
}

} // namespace simulator
} // namespace velano::eds
