#pragma once

// What a backend provides under the Eds* calls: the cameras present and, for each body,
// a Device whose calls run on the camera's own thread. Internal to camera/eds.

#include "eds.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velano::eds::detail {

class Dispatcher;

// A picture the camera holds for the host. The camera thread fetches its bytes before it
// announces it, so EdsDownload on the owner thread only writes them out.
struct HeldPicture {
    std::string name;   // as the camera spells it, e.g. "IMG_0001.JPG"
    std::string folder; // where the camera keeps it (gphoto2), empty otherwise
    std::string bytes;
    EdsError fetchError = EDS_ERR_OK; // set: EdsDownload fails with this status
    int progressStop = 100;           // progress reports stop at this percent (simulated fault)
};

class Device : public std::enable_shared_from_this<Device> {
public:
    virtual ~Device() = default;

    virtual std::string portName() const = 0;
    virtual std::string description() const = 0;
    virtual EdsUInt32 deviceSubType() const { return 1; }

    virtual EdsError openSession() = 0;
    virtual EdsError closeSession() = 0;

    virtual EdsError propertyType(EdsPropertyID id, EdsDataType &type, EdsUInt32 &size) = 0;
    virtual EdsError getProperty(EdsPropertyID id, EdsUInt32 &value) = 0;
    virtual EdsError getPropertyText(EdsPropertyID, std::string &) { return EDS_ERR_NOT_SUPPORTED; }
    virtual EdsError setProperty(EdsPropertyID id, EdsUInt32 value) = 0;
    virtual EdsError propertyDesc(EdsPropertyID id, EdsPropertyDesc &desc) = 0;

    virtual EdsError sendCommand(EdsCameraCommand command, EdsInt32 param) = 0;
    virtual EdsError sendStatusCommand(EdsCameraStatusCommand command, EdsInt32 param) = 0;
    virtual EdsError setCapacity(const EdsCapacity &capacity) = 0;

    virtual EdsError liveViewFrame(std::string &jpeg) = 0;
    // The host has the file: the camera may forget it.
    virtual EdsError downloadComplete(const HeldPicture &file) = 0;

    // Handlers, kept here so every reference to one body shares them.
    void setPropertyHandler(EdsPropertyEventHandler handler, EdsVoid *context);
    void setObjectHandler(EdsObjectEventHandler handler, EdsVoid *context);
    void setStateHandler(EdsStateEventHandler handler, EdsVoid *context);
    void setProgress(EdsProgressCallback callback, EdsProgressOption option, EdsVoid *context);

protected:
    // Called by backends from any thread; the handler runs on the thread that installed it.
    void raisePropertyEvent(EdsPropertyEvent event, EdsPropertyID id, EdsUInt32 param);
    void raiseObjectEvent(std::shared_ptr<HeldPicture> file);
    void raiseStateEvent(EdsStateEvent event, EdsUInt32 data);

private:
    void deliver(std::function<void()> job);

    std::mutex m_handlerMutex;
    EdsPropertyEventHandler m_propertyHandler = nullptr;
    EdsVoid *m_propertyContext = nullptr;
    EdsObjectEventHandler m_objectHandler = nullptr;
    EdsVoid *m_objectContext = nullptr;
    EdsStateEventHandler m_stateHandler = nullptr;
    EdsVoid *m_stateContext = nullptr;
    EdsProgressCallback m_progress = nullptr;
    EdsProgressOption m_progressOption = kEdsProgressOption_NoReport;
    EdsVoid *m_progressContext = nullptr;
    Dispatcher *m_dispatcher = nullptr; // of the thread that installed the handlers
};

class Backend {
public:
    virtual ~Backend() = default;
    // The cameras present now. A body still present is returned as the same Device.
    virtual std::vector<std::shared_ptr<Device>> detect(EdsError &status) = 0;
};

std::unique_ptr<Backend> makeSimulatorBackend();
#ifdef VELANO_HAVE_GPHOTO2
std::unique_ptr<Backend> makeGphoto2Backend();
#endif

} // namespace velano::eds::detail
