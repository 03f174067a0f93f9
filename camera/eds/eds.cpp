/*
 * Implements the Eds* calls on a Backend that is chosen when the layer is first initialised. Every
 * reference is an EdsObject whose kind is checked with dynamic_cast. A camera list holds the
 * Device handles returned by Backend::detect, and each camera object wraps one of them, so camera
 * calls forward to its Device. Device events become jobs that hold only a weak reference to the
 * device; they are posted to the Dispatcher of the thread that last installed any handler, and
 * they read the current handler when they run. EdsDownload copies a HeldPicture's bytes into a
 * stream and reports progress on the calling thread.
 */
#include "eds.h"

#include "dispatcher.h"
#include "eds_backend.h"
#include "eds_objects.h"

#include "log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace velano::eds {
namespace detail {

// Gives back the stream reference that EdsCreateEvfImageRef retained.
EvfImageObject::~EvfImageObject()
{
    if (stream)
        EdsRelease(stream);
}

// ---- Device handlers and event delivery ----

void Device::setPropertyHandler(EdsPropertyEventHandler handler, EdsVoid *context)
{
    // The dispatcher is fetched before m_handlerMutex is taken, so that lock is never held while
    // the dispatcher map is locked. m_dispatcher is shared by all three handler kinds, so the
    // thread that set the most recent handler receives every kind of event.
    Dispatcher *dispatcher = Dispatcher::forCurrentThread();
    std::lock_guard lock(m_handlerMutex);
    m_propertyHandler = handler;
    m_propertyContext = context;
    m_dispatcher = dispatcher;
}

void Device::setObjectHandler(EdsObjectEventHandler handler, EdsVoid *context)
{
    Dispatcher *dispatcher = Dispatcher::forCurrentThread();
    std::lock_guard lock(m_handlerMutex);
    m_objectHandler = handler;
    m_objectContext = context;
    m_dispatcher = dispatcher;
}

void Device::setStateHandler(EdsStateEventHandler handler, EdsVoid *context)
{
    Dispatcher *dispatcher = Dispatcher::forCurrentThread();
    std::lock_guard lock(m_handlerMutex);
    m_stateHandler = handler;
    m_stateContext = context;
    m_dispatcher = dispatcher;
}

// Progress is not routed through a dispatcher, so this setter leaves m_dispatcher alone.
void Device::setProgress(EdsProgressCallback callback, EdsProgressOption option, EdsVoid *context)
{
    std::lock_guard lock(m_handlerMutex);
    m_progress = callback;
    m_progressOption = option;
    m_progressContext = context;
}

// The pointer is copied under the lock and the job is posted outside it. If no handler was ever
// set, there is no dispatcher and the event is dropped.
void Device::deliver(std::function<void()> job)
{
    Dispatcher *dispatcher;
    {
        std::lock_guard lock(m_handlerMutex);
        dispatcher = m_dispatcher;
    }
    if (dispatcher)
        dispatcher->post(std::move(job));
}

void Device::raisePropertyEvent(EdsPropertyEvent event, EdsPropertyID id, EdsUInt32 param)
{
    // Holding a weak reference means a queued event never keeps a released device alive; if the
    // device is gone when the job runs, the event is skipped. The handler is read when the job
    // runs, so the handler installed at that moment is the one that is called.
    std::weak_ptr<Device> self = weak_from_this();
    deliver([self, event, id, param] {
        auto device = self.lock();
        if (!device)
            return;
        EdsPropertyEventHandler handler;
        EdsVoid *context;
        {
            std::lock_guard lock(device->m_handlerMutex);
            handler = device->m_propertyHandler;
            context = device->m_propertyContext;
        }
        if (handler)
            handler(event, id, param, context);
    });
}

void Device::raiseObjectEvent(std::shared_ptr<HeldPicture> file)
{
    std::weak_ptr<Device> self = weak_from_this();
    deliver([self, file = std::move(file)] {
        auto device = self.lock();
        if (!device)
            return;
        EdsObjectEventHandler handler;
        EdsVoid *context;
        {
            std::lock_guard lock(device->m_handlerMutex);
            handler = device->m_objectHandler;
            context = device->m_objectContext;
        }
        // The item holds the device, so EdsDownloadComplete can still reach it after the handler
        // returns.
        auto *item = new ItemObject;
        item->device = device;
        item->file = file;
        // The handler owns the reference it is given.
        if (handler)
            handler(kEdsObjectEvent_DirItemRequestTransfer, item, context);
        else
            EdsRelease(item);
    });
}

void Device::raiseStateEvent(EdsStateEvent event, EdsUInt32 data)
{
    std::weak_ptr<Device> self = weak_from_this();
    deliver([self, event, data] {
        auto device = self.lock();
        if (!device)
            return;
        EdsStateEventHandler handler;
        EdsVoid *context;
        {
            std::lock_guard lock(device->m_handlerMutex);
            handler = device->m_stateHandler;
            context = device->m_stateContext;
        }
        if (handler)
            handler(event, data, context);
    });
}

} // namespace detail

using namespace detail;

namespace {

// g_sdkMutex guards both g_backend and g_initCount. Initialisation is counted, so nested
// Initialize/Terminate pairs share one backend.
std::mutex g_sdkMutex;
std::unique_ptr<Backend> g_backend;
int g_initCount = 0;

// A null reference or one of another kind gives nullptr, which the calls turn into
// EDS_ERR_INVALID_HANDLE.
template <class T> T *as(EdsBaseRef ref)
{
    return ref ? dynamic_cast<T *>(ref) : nullptr;
}

// Only camera objects yield a device; a camera list or a stream gives null.
Device *deviceOf(EdsBaseRef ref)
{
    auto *camera = as<CameraObject>(ref);
    return camera ? camera->device.get() : nullptr;
}

// An unset variable becomes an empty name, so the simulator is picked only by the exact value
// "simulator".
std::unique_ptr<Backend> chooseBackend()
{
    const char *choice = std::getenv("VELANO_CAMERA");
    const std::string_view name = choice ? choice : "";
    if (name == "simulator")
        return makeSimulatorBackend();
#ifdef VELANO_HAVE_GPHOTO2
    return makeGphoto2Backend();
#else
    addtolog("Camera: built without libgphoto2, no camera can be used (VELANO_CAMERA=simulator for the simulator)");
    return nullptr;
#endif
}

} // namespace

// Only the first call builds a backend. If it throws or returns null, the count stays 0 and a
// later call tries again.
EdsError EdsInitializeSDK()
{
    std::lock_guard lock(g_sdkMutex);
    if (g_initCount == 0) {
        try {
            g_backend = chooseBackend();
        } catch (const std::exception &error) {
            addtolog(std::string("Camera: the camera layer cannot start: ") + error.what());
            g_backend.reset();
        }
        if (!g_backend)
            return EDS_ERR_NOT_SUPPORTED;
    }
    ++g_initCount;
    return EDS_ERR_OK;
}

// old lives outside the locked block, so the backend is destroyed after g_sdkMutex is released.
EdsError EdsTerminateSDK()
{
    std::unique_ptr<Backend> old;
    {
        std::lock_guard lock(g_sdkMutex);
        // An unbalanced terminate is refused rather than driving the count below zero.
        if (g_initCount == 0)
            return EDS_ERR_NOT_INITIALIZED;
        if (--g_initCount == 0)
            old = std::move(g_backend);
    }
    return EDS_ERR_OK;
}

EdsUInt32 EdsRetain(EdsBaseRef ref)
{
    if (!ref)
        return 0xFFFFFFFF;
    return static_cast<EdsUInt32>(++ref->refs);
}

EdsUInt32 EdsRelease(EdsBaseRef ref)
{
    if (!ref)
        return 0xFFFFFFFF;
    // The object is deleted when the count reaches 0. A count that goes negative is still reported
    // as 0.
    const int left = --ref->refs;
    if (left == 0)
        delete ref;
    return static_cast<EdsUInt32>(std::max(left, 0));
}

EdsError EdsGetCameraList(EdsCameraListRef *list)
{
    if (!list)
        return EDS_ERR_INVALID_POINTER;
    *list = nullptr;
    // detect() runs under g_sdkMutex, so it cannot overlap initialisation, termination or another
    // detection.
    std::lock_guard lock(g_sdkMutex);
    if (!g_backend)
        return EDS_ERR_NOT_INITIALIZED;
    EdsError status = EDS_ERR_OK;
    auto cameras = g_backend->detect(status);
    // On a detection error *list stays null.
    if (status != EDS_ERR_OK)
        return status;
    auto *object = new CameraListObject;
    object->cameras = std::move(cameras);
    *list = object;
    return EDS_ERR_OK;
}

EdsError EdsGetChildCount(EdsBaseRef ref, EdsUInt32 *count)
{
    if (!count)
        return EDS_ERR_INVALID_POINTER;
    auto *list = as<CameraListObject>(ref);
    if (!list)
        return EDS_ERR_INVALID_HANDLE;
    *count = static_cast<EdsUInt32>(list->cameras.size());
    return EDS_ERR_OK;
}

EdsError EdsGetChildAtIndex(EdsBaseRef ref, EdsInt32 index, EdsBaseRef *child)
{
    if (!child)
        return EDS_ERR_INVALID_POINTER;
    *child = nullptr;
    auto *list = as<CameraListObject>(ref);
    if (!list)
        return EDS_ERR_INVALID_HANDLE;
    // Negative indexes and indexes past the end are both refused.
    if (index < 0 || static_cast<size_t>(index) >= list->cameras.size())
        return EDS_ERR_INVALID_INDEX;
    // Each call makes a new CameraObject. Two calls with the same index share one Device but are
    // two references, and each needs its own release.
    auto *camera = new CameraObject;
    camera->device = list->cameras[static_cast<size_t>(index)];
    *child = camera;
    return EDS_ERR_OK;
}

EdsError EdsGetDeviceInfo(EdsCameraRef camera, EdsDeviceInfo *info)
{
    if (!info)
        return EDS_ERR_INVALID_POINTER;
    Device *device = deviceOf(camera);
    if (!device)
        return EDS_ERR_INVALID_HANDLE;
    *info = EdsDeviceInfo{};
    std::strncpy(info->szPortName, device->portName().c_str(), sizeof info->szPortName - 1);
    std::strncpy(info->szDeviceDescription, device->description().c_str(), sizeof info->szDeviceDescription - 1);
    info->deviceSubType = device->deviceSubType();
    return EDS_ERR_OK;
}

EdsError EdsOpenSession(EdsCameraRef camera)
{
    Device *device = deviceOf(camera);
    return device ? device->openSession() : EDS_ERR_INVALID_HANDLE;
}

EdsError EdsCloseSession(EdsCameraRef camera)
{
    Device *device = deviceOf(camera);
    return device ? device->closeSession() : EDS_ERR_INVALID_HANDLE;
}

// The third argument is unnamed and never read.
EdsError EdsGetPropertySize(EdsBaseRef ref, EdsPropertyID id, EdsInt32, EdsDataType *type, EdsUInt32 *size)
{
    if (!type || !size)
        return EDS_ERR_INVALID_POINTER;
    Device *device = deviceOf(ref);
    return device ? device->propertyType(id, *type, *size) : EDS_ERR_INVALID_HANDLE;
}

EdsError EdsGetPropertyData(EdsBaseRef ref, EdsPropertyID id, EdsInt32, EdsUInt32 size, EdsVoid *data)
{
    if (!data)
        return EDS_ERR_INVALID_POINTER;
    Device *device = deviceOf(ref);
    if (!device)
        return EDS_ERR_INVALID_HANDLE;
    EdsDataType type = kEdsDataType_Unknown;
    EdsUInt32 needed = 0;
    // The type is asked for first, to choose between the text path and the integer path.
    EdsError status = device->propertyType(id, type, needed);
    if (status != EDS_ERR_OK)
        return status;
    if (type == kEdsDataType_String) {
        std::string text;
        status = device->getPropertyText(id, text);
        if (status != EDS_ERR_OK)
            return status;
        // A size of 0 leaves no room for the terminator.
        if (size == 0)
            return EDS_ERR_INVALID_PARAMETER;
        // The text is cut to fit: "EOS" with size 3 copies "EO" and then NUL.
        const size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(data, text.data(), n);
        static_cast<char *>(data)[n] = '\0';
        return EDS_ERR_OK;
    }
    // Non-text values always take exactly four bytes, whatever size propertyType reported.
    if (size < sizeof(EdsUInt32))
        return EDS_ERR_INVALID_PARAMETER;
    EdsUInt32 value = 0;
    status = device->getProperty(id, value);
    if (status == EDS_ERR_OK)
        std::memcpy(data, &value, sizeof value);
    return status;
}

EdsError EdsSetPropertyData(EdsBaseRef ref, EdsPropertyID id, EdsInt32, EdsUInt32 size, const EdsVoid *data)
{
    if (!data)
        return EDS_ERR_INVALID_POINTER;
    // Only four-byte values are accepted, so text properties cannot be set through this call.
    if (size != sizeof(EdsUInt32))
        return EDS_ERR_INVALID_PARAMETER;
    Device *device = deviceOf(ref);
    if (!device)
        return EDS_ERR_INVALID_HANDLE;
    EdsUInt32 value = 0;
    std::memcpy(&value, data, sizeof value);
    return device->setProperty(id, value);
}

EdsError EdsGetPropertyDesc(EdsBaseRef ref, EdsPropertyID id, EdsPropertyDesc *desc)
{
    if (!desc)
        return EDS_ERR_INVALID_POINTER;
    Device *device = deviceOf(ref);
    if (!device)
        return EDS_ERR_INVALID_HANDLE;
    // The result goes to a local first, so *desc is left unchanged on failure.
    EdsPropertyDesc result;
    const EdsError status = device->propertyDesc(id, result);
    if (status == EDS_ERR_OK)
        *desc = result;
    return status;
}

EdsError EdsSendCommand(EdsCameraRef camera, EdsCameraCommand command, EdsInt32 param)
{
    Device *device = deviceOf(camera);
    return device ? device->sendCommand(command, param) : EDS_ERR_INVALID_HANDLE;
}

EdsError EdsSendStatusCommand(EdsCameraRef camera, EdsCameraStatusCommand command, EdsInt32 param)
{
    Device *device = deviceOf(camera);
    return device ? device->sendStatusCommand(command, param) : EDS_ERR_INVALID_HANDLE;
}

EdsError EdsSetCapacity(EdsCameraRef camera, EdsCapacity capacity)
{
    Device *device = deviceOf(camera);
    return device ? device->setCapacity(capacity) : EDS_ERR_INVALID_HANDLE;
}

// The event-kind argument is ignored: one handler per kind receives every event of that kind, on
// the calling thread's dispatcher.
EdsError EdsSetPropertyEventHandler(EdsCameraRef camera, EdsPropertyEvent, EdsPropertyEventHandler handler,
                                    EdsVoid *context)
{
    Device *device = deviceOf(camera);
    if (!device)
        return EDS_ERR_INVALID_HANDLE;
    device->setPropertyHandler(handler, context);
    return EDS_ERR_OK;
}

EdsError EdsSetObjectEventHandler(EdsCameraRef camera, EdsObjectEvent, EdsObjectEventHandler handler, EdsVoid *context)
{
    Device *device = deviceOf(camera);
    if (!device)
        return EDS_ERR_INVALID_HANDLE;
    device->setObjectHandler(handler, context);
    return EDS_ERR_OK;
}

EdsError EdsSetCameraStateEventHandler(EdsCameraRef camera, EdsStateEvent, EdsStateEventHandler handler,
                                       EdsVoid *context)
{
    Device *device = deviceOf(camera);
    if (!device)
        return EDS_ERR_INVALID_HANDLE;
    device->setStateHandler(handler, context);
    return EDS_ERR_OK;
}

EdsError EdsSetProgressCallback(EdsBaseRef ref, EdsProgressCallback callback, EdsProgressOption option,
                                EdsVoid *context)
{
    // The stream is tried first. Its progress fields are written directly, while a camera stores
    // them under its handler lock.
    if (auto *stream = as<StreamObject>(ref)) {
        stream->progress = callback;
        stream->progressOption = option;
        stream->progressContext = context;
        return EDS_ERR_OK;
    }
    if (Device *device = deviceOf(ref)) {
        device->setProgress(callback, option, context);
        return EDS_ERR_OK;
    }
    return EDS_ERR_INVALID_HANDLE;
}

EdsError EdsGetDirectoryItemInfo(EdsDirectoryItemRef ref, EdsDirectoryItemInfo *info)
{
    if (!info)
        return EDS_ERR_INVALID_POINTER;
    auto *item = as<ItemObject>(ref);
    if (!item || !item->file)
        return EDS_ERR_INVALID_HANDLE;
    *info = EdsDirectoryItemInfo{};
    // The byte count is truncated to 32 bits.
    info->size = static_cast<EdsUInt32>(item->file->bytes.size());
    std::strncpy(info->szFileName, item->file->name.c_str(), sizeof info->szFileName - 1);
    return EDS_ERR_OK;
}

EdsError EdsDownload(EdsDirectoryItemRef ref, EdsUInt64 size, EdsStreamRef streamRef)
{
    auto *item = as<ItemObject>(ref);
    auto *stream = as<StreamObject>(streamRef);
    if (!item || !item->file || !stream)
        return EDS_ERR_INVALID_HANDLE;
    const HeldPicture &file = *item->file;
    // A fetch error is returned before anything is written.
    if (file.fetchError != EDS_ERR_OK)
        return file.fetchError;
    // The size argument caps total, and progressStop ends the copy early at that percentage. With
    // 1,000,000 bytes and stop 40, end is 400,000 and the step is max(50,000, 65,536) = 65,536, so
    // there are seven writes (six full, then 6,784 bytes) and progress ends at 40.
    const size_t total = std::min<size_t>(file.bytes.size(), size);
    const int stop = std::clamp(file.progressStop, 0, 100);
    const size_t end = stop >= 100 ? total : total * static_cast<size_t>(stop) / 100;
    // Written in steps so progress moves the way a transfer from the camera does.
    const size_t step = std::max<size_t>(total / 20, 64 * 1024);
    size_t done = 0;
    EdsUInt32 lastPercent = 0xFFFFFFFF;
    for (;;) {
        const size_t n = std::min(step, end - done);
        // The n > 0 guard lets an empty file skip writing and still reach the progress and finish
        // checks once.
        if (n > 0 && !stream->write(file.bytes.data() + done, n))
            return EDS_ERR_FILE_WRITE_ERROR;
        done += n;
        // An empty file has no ratio to compute, so its percent comes from stop alone.
        const EdsUInt32 percent = total == 0 ? (stop >= 100 ? 100 : static_cast<EdsUInt32>(stop))
                                             : static_cast<EdsUInt32>(done * 100 / total);
        const bool finished = done >= end;
        // A repeated percent is never reported. Periodically reports each change. Done reports
        // only once, at 100, so a copy stopped short reports nothing under Done.
        if (stream->progress && percent != lastPercent &&
            (stream->progressOption == kEdsProgressOption_Periodically ||
             (stream->progressOption == kEdsProgressOption_Done && finished && percent == 100))) {
            EdsBool cancel = 0;
            stream->progress(percent, stream->progressContext, &cancel);
            lastPercent = percent;
            // Bytes already written stay in the stream when the callback cancels.
            if (cancel)
                return EDS_ERR_OPERATION_CANCELLED;
        }
        if (finished)
            break;
    }
    return EDS_ERR_OK;
}

EdsError EdsDownloadComplete(EdsDirectoryItemRef ref)
{
    auto *item = as<ItemObject>(ref);
    if (!item || !item->file || !item->device)
        return EDS_ERR_INVALID_HANDLE;
    // The device held by the item decides what completion means.
    return item->device->downloadComplete(*item->file);
}

EdsError EdsDownloadCancel(EdsDirectoryItemRef ref)
{
    // Any item reference gets success, and the device is not contacted.
    return as<ItemObject>(ref) ? EDS_ERR_OK : EDS_ERR_INVALID_HANDLE;
}

EdsError EdsCreateFileStream(const char *fileName, EdsFileCreateDisposition disposition, EdsAccess access,
                             EdsStreamRef *stream)
{
    if (!fileName || !stream)
        return EDS_ERR_INVALID_POINTER;
    *stream = nullptr;
    const char *mode = nullptr;
    switch (disposition) {
    case kEdsFileCreateDisposition_CreateAlways:
        // CreateAlways truncates. Read-only access leaves mode null, which is refused below.
        mode = access == kEdsAccess_Read ? nullptr : (access == kEdsAccess_ReadWrite ? "w+b" : "wb");
        break;
    case kEdsFileCreateDisposition_CreateNew:
        // The "x" flag makes fopen fail when the file already exists.
        mode = access == kEdsAccess_ReadWrite ? "w+bx" : "wbx";
        break;
    case kEdsFileCreateDisposition_OpenExisting:
        // "r+b" requires the file to exist, just as "rb" does.
        mode = access == kEdsAccess_Read ? "rb" : "r+b";
        break;
    default:
        return EDS_ERR_INVALID_PARAMETER;
    }
    if (!mode)
        return EDS_ERR_INVALID_PARAMETER;
    std::FILE *file = std::fopen(fileName, mode);
    if (!file)
        return EDS_ERR_FILE_OPEN_ERROR;
    auto *object = new FileStreamObject;
    object->file = file;
    *stream = object;
    return EDS_ERR_OK;
}

EdsError EdsCreateMemoryStream(EdsUInt64 size, EdsStreamRef *stream)
{
    if (!stream)
        return EDS_ERR_INVALID_POINTER;
    auto *object = new MemoryStreamObject;
    // Reserving sets capacity only, so the length stays 0 until data is stored.
    object->bytes.reserve(static_cast<size_t>(size));
    *stream = object;
    return EDS_ERR_OK;
}

EdsError EdsGetPointer(EdsStreamRef ref, EdsVoid **pointer)
{
    if (!pointer)
        return EDS_ERR_INVALID_POINTER;
    auto *stream = as<MemoryStreamObject>(ref);
    if (!stream)
        return EDS_ERR_INVALID_HANDLE;
    *pointer = stream->bytes.data();
    return EDS_ERR_OK;
}

EdsError EdsGetLength(EdsStreamRef ref, EdsUInt64 *length)
{
    if (!length)
        return EDS_ERR_INVALID_POINTER;
    if (auto *memory = as<MemoryStreamObject>(ref)) {
        *length = memory->bytes.size();
        return EDS_ERR_OK;
    }
    if (auto *file = as<FileStreamObject>(ref)) {
        // ftell gives the current position, which equals the length only when the position is at
        // the end, as after writing from the start.
        const long here = std::ftell(file->file);
        if (here < 0)
            return EDS_ERR_FILE_IO_ERROR;
        *length = static_cast<EdsUInt64>(here);
        return EDS_ERR_OK;
    }
    return EDS_ERR_INVALID_HANDLE;
}

EdsError EdsCreateEvfImageRef(EdsStreamRef ref, EdsEvfImageRef *image)
{
    if (!image)
        return EDS_ERR_INVALID_POINTER;
    *image = nullptr;
    auto *stream = as<MemoryStreamObject>(ref);
    if (!stream)
        return EDS_ERR_INVALID_HANDLE;
    auto *object = new EvfImageObject;
    // The retain keeps the stream alive for as long as the image exists; the image's destructor
    // releases it.
    EdsRetain(stream);
    object->stream = stream;
    *image = object;
    return EDS_ERR_OK;
}

EdsError EdsDownloadEvfImage(EdsCameraRef camera, EdsEvfImageRef ref)
{
    Device *device = deviceOf(camera);
    auto *image = as<EvfImageObject>(ref);
    if (!device || !image)
        return EDS_ERR_INVALID_HANDLE;
    std::string jpeg;
    const EdsError status = device->liveViewFrame(jpeg);
    // On failure the stream keeps the previous frame.
    if (status == EDS_ERR_OK)
        image->stream->bytes = std::move(jpeg);
    return status;
}

} // namespace velano::eds
