#pragma once

// The camera SDK layer: the Eds* calls, status codes, references, property and event ids
// the camera driver uses. Written for this system from what the driver needs; the codes
// the driver compares with or writes are the ones it names, the rest are this layer's own.
//
// Backends: libgphoto2 (real Canon EOS bodies over USB/PTP) and a scriptable simulator
// (eds_simulator.h), chosen when the layer is first initialised: the environment variable
// VELANO_CAMERA=simulator picks the simulator, anything else libgphoto2.
//
// Threading: every device call of one camera runs on that camera's own thread, one at a
// time; the calling thread waits for calls that return data. Events (property, object,
// camera state) reach their handler on the thread that installed it, through a Qt queued
// signal, so that thread must run a Qt event loop. Download progress is reported on the
// thread that calls EdsDownload, while it runs.

#include <cstdint>

namespace velano::eds {

using EdsError = uint32_t;
using EdsUInt32 = uint32_t;
using EdsInt32 = int32_t;
using EdsUInt64 = uint64_t;
using EdsBool = int32_t;
using EdsVoid = void;

// ---- Status codes (0 = success) -------------------------------------------------------
inline constexpr EdsError EDS_ERR_OK = 0x00000000;
inline constexpr EdsError EDS_ERR_UNIMPLEMENTED = 0x00000001;
inline constexpr EdsError EDS_ERR_INTERNAL_ERROR = 0x00000002;
inline constexpr EdsError EDS_ERR_OPERATION_CANCELLED = 0x00000005;
inline constexpr EdsError EDS_ERR_NOT_SUPPORTED = 0x00000007;
inline constexpr EdsError EDS_ERR_FILE_IO_ERROR = 0x00000020;
inline constexpr EdsError EDS_ERR_FILE_OPEN_ERROR = 0x00000021;
inline constexpr EdsError EDS_ERR_FILE_WRITE_ERROR = 0x00000025;
inline constexpr EdsError EDS_ERR_INVALID_PARAMETER = 0x00000060;
inline constexpr EdsError EDS_ERR_INVALID_HANDLE = 0x00000061;
inline constexpr EdsError EDS_ERR_INVALID_POINTER = 0x00000062;
inline constexpr EdsError EDS_ERR_INVALID_INDEX = 0x00000063;
inline constexpr EdsError EDS_ERR_DEVICE_NOT_FOUND = 0x00000080;
inline constexpr EdsError EDS_ERR_DEVICE_BUSY = 0x00000081;
inline constexpr EdsError EDS_ERR_DEVICE_INVALID = 0x00000082;
inline constexpr EdsError EDS_ERR_COMM_PORT_IS_IN_USE = 0x000000C0;
inline constexpr EdsError EDS_ERR_COMM_DISCONNECTED = 0x000000C1;
inline constexpr EdsError EDS_ERR_TAKE_PICTURE_FAILED = 0x00008D01;
inline constexpr EdsError EDS_ERR_SESSION_NOT_OPEN = 0x00002003;
inline constexpr EdsError EDS_ERR_NOT_INITIALIZED = 0x00002100;
inline constexpr EdsError EDS_ERR_OBJECT_NOTREADY = 0x0000A102;

// ---- References ------------------------------------------------------------------------
// Every reference is counted: the call that hands one out retains it for the caller, and
// EdsRelease gives it back. A null reference is "none".
struct EdsObject;
using EdsBaseRef = EdsObject *;
using EdsCameraListRef = EdsBaseRef;
using EdsCameraRef = EdsBaseRef;
using EdsDirectoryItemRef = EdsBaseRef;
using EdsStreamRef = EdsBaseRef;
using EdsEvfImageRef = EdsBaseRef;

// ---- Property ids, data types ----------------------------------------------------------
using EdsPropertyID = uint32_t;
inline constexpr EdsPropertyID kEdsPropID_BatteryLevel = 0x00000008;
inline constexpr EdsPropertyID kEdsPropID_SaveTo = 0x0000000B;
inline constexpr EdsPropertyID kEdsPropID_ImageQuality = 0x00000100;
inline constexpr EdsPropertyID kEdsPropID_JpegQuality = 0x00000101;
inline constexpr EdsPropertyID kEdsPropID_WhiteBalance = 0x00000106;
inline constexpr EdsPropertyID kEdsPropID_AEMode = 0x00000400;
inline constexpr EdsPropertyID kEdsPropID_ISOSpeed = 0x00000402;
inline constexpr EdsPropertyID kEdsPropID_Av = 0x00000405;
inline constexpr EdsPropertyID kEdsPropID_Tv = 0x00000406;
inline constexpr EdsPropertyID kEdsPropID_Evf_OutputDevice = 0x00000500;

inline constexpr EdsUInt32 kEdsSaveTo_Camera = 1;
inline constexpr EdsUInt32 kEdsSaveTo_Host = 2;
inline constexpr EdsUInt32 kEdsEvfOutputDevice_PC = 2;

using EdsDataType = uint32_t;
inline constexpr EdsDataType kEdsDataType_Unknown = 0;
inline constexpr EdsDataType kEdsDataType_Bool = 1;
inline constexpr EdsDataType kEdsDataType_String = 2;
inline constexpr EdsDataType kEdsDataType_Int32 = 8;
inline constexpr EdsDataType kEdsDataType_UInt32 = 9;
// The integer types are the codes 3 to 11.
inline constexpr bool isIntegerDataType(EdsDataType type)
{
    return type >= 3 && type <= 11;
}

// The allowed values of a property.
struct EdsPropertyDesc {
    EdsInt32 form = 0;
    EdsInt32 access = 0;
    EdsInt32 numElements = 0;
    EdsInt32 propDesc[128] = {};
};

// ---- Commands ----------------------------------------------------------------------------
using EdsCameraCommand = uint32_t;
inline constexpr EdsCameraCommand kEdsCameraCommand_TakePicture = 0x00000000;
inline constexpr EdsCameraCommand kEdsCameraCommand_PressShutterButton = 0x00000004;
inline constexpr EdsInt32 kEdsCameraCommand_ShutterButton_OFF = 0x00000000;
inline constexpr EdsInt32 kEdsCameraCommand_ShutterButton_Completely_NonAF = 0x00010003;

using EdsCameraStatusCommand = uint32_t;
inline constexpr EdsCameraStatusCommand kEdsCameraStatusCommand_UILock = 0;
inline constexpr EdsCameraStatusCommand kEdsCameraStatusCommand_UIUnLock = 1;

struct EdsCapacity {
    EdsInt32 numberOfFreeClusters = 0;
    EdsInt32 bytesPerSector = 0;
    EdsBool reset = 0;
};

// ---- Events --------------------------------------------------------------------------------
using EdsPropertyEvent = uint32_t;
inline constexpr EdsPropertyEvent kEdsPropertyEvent_All = 0x00000100;
inline constexpr EdsPropertyEvent kEdsPropertyEvent_PropertyChanged = 0x00000101;
inline constexpr EdsPropertyEvent kEdsPropertyEvent_PropertyDescChanged = 0x00000102;

using EdsObjectEvent = uint32_t;
inline constexpr EdsObjectEvent kEdsObjectEvent_All = 0x00000200;
inline constexpr EdsObjectEvent kEdsObjectEvent_DirItemRequestTransfer = 0x00000208;

using EdsStateEvent = uint32_t;
inline constexpr EdsStateEvent kEdsStateEvent_All = 0x00000300;
inline constexpr EdsStateEvent kEdsStateEvent_Shutdown = 0x00000301;
inline constexpr EdsStateEvent kEdsStateEvent_JobStatusChanged = 0x00000302;
inline constexpr EdsStateEvent kEdsStateEvent_WillSoonShutDown = 0x00000303;
inline constexpr EdsStateEvent kEdsStateEvent_ShutDownTimerUpdate = 0x00000304;
inline constexpr EdsStateEvent kEdsStateEvent_CaptureError = 0x00000305;
inline constexpr EdsStateEvent kEdsStateEvent_InternalError = 0x00000306;

using EdsProgressOption = uint32_t;
inline constexpr EdsProgressOption kEdsProgressOption_NoReport = 0;
inline constexpr EdsProgressOption kEdsProgressOption_Done = 1;
inline constexpr EdsProgressOption kEdsProgressOption_Periodically = 2;

using EdsPropertyEventHandler = EdsError (*)(EdsPropertyEvent event, EdsPropertyID property, EdsUInt32 param,
                                             EdsVoid *context);
using EdsObjectEventHandler = EdsError (*)(EdsObjectEvent event, EdsBaseRef object, EdsVoid *context);
using EdsStateEventHandler = EdsError (*)(EdsStateEvent event, EdsUInt32 eventData, EdsVoid *context);
using EdsProgressCallback = EdsError (*)(EdsUInt32 percent, EdsVoid *context, EdsBool *cancel);

// ---- Records ---------------------------------------------------------------------------------
struct EdsDeviceInfo {
    char szPortName[256] = {};
    char szDeviceDescription[256] = {};
    EdsUInt32 deviceSubType = 0; // 0 = legacy protocol
};

struct EdsDirectoryItemInfo {
    EdsUInt32 size = 0; // bytes
    EdsBool isFolder = 0;
    EdsUInt32 groupID = 0;
    EdsUInt32 option = 0;
    char szFileName[256] = {};
};

// ---- Streams -----------------------------------------------------------------------------------
using EdsFileCreateDisposition = uint32_t;
inline constexpr EdsFileCreateDisposition kEdsFileCreateDisposition_CreateNew = 0;
inline constexpr EdsFileCreateDisposition kEdsFileCreateDisposition_CreateAlways = 1;
inline constexpr EdsFileCreateDisposition kEdsFileCreateDisposition_OpenExisting = 2;
using EdsAccess = uint32_t;
inline constexpr EdsAccess kEdsAccess_Read = 0;
inline constexpr EdsAccess kEdsAccess_Write = 1;
inline constexpr EdsAccess kEdsAccess_ReadWrite = 2;

// ---- Calls ---------------------------------------------------------------------------------------
EdsError EdsInitializeSDK();
EdsError EdsTerminateSDK();

EdsUInt32 EdsRetain(EdsBaseRef ref);
EdsUInt32 EdsRelease(EdsBaseRef ref); // the remaining count; 0xFFFFFFFF for a bad reference

EdsError EdsGetCameraList(EdsCameraListRef *list);
EdsError EdsGetChildCount(EdsBaseRef ref, EdsUInt32 *count);
EdsError EdsGetChildAtIndex(EdsBaseRef ref, EdsInt32 index, EdsBaseRef *child);
EdsError EdsGetDeviceInfo(EdsCameraRef camera, EdsDeviceInfo *info);

EdsError EdsOpenSession(EdsCameraRef camera);
EdsError EdsCloseSession(EdsCameraRef camera);

EdsError EdsGetPropertySize(EdsBaseRef ref, EdsPropertyID id, EdsInt32 param, EdsDataType *type, EdsUInt32 *size);
EdsError EdsGetPropertyData(EdsBaseRef ref, EdsPropertyID id, EdsInt32 param, EdsUInt32 size, EdsVoid *data);
EdsError EdsSetPropertyData(EdsBaseRef ref, EdsPropertyID id, EdsInt32 param, EdsUInt32 size, const EdsVoid *data);
EdsError EdsGetPropertyDesc(EdsBaseRef ref, EdsPropertyID id, EdsPropertyDesc *desc);

EdsError EdsSendCommand(EdsCameraRef camera, EdsCameraCommand command, EdsInt32 param);
EdsError EdsSendStatusCommand(EdsCameraRef camera, EdsCameraStatusCommand command, EdsInt32 param);
EdsError EdsSetCapacity(EdsCameraRef camera, EdsCapacity capacity);

EdsError EdsSetPropertyEventHandler(EdsCameraRef camera, EdsPropertyEvent event, EdsPropertyEventHandler handler,
                                    EdsVoid *context);
EdsError EdsSetObjectEventHandler(EdsCameraRef camera, EdsObjectEvent event, EdsObjectEventHandler handler,
                                  EdsVoid *context);
EdsError EdsSetCameraStateEventHandler(EdsCameraRef camera, EdsStateEvent event, EdsStateEventHandler handler,
                                       EdsVoid *context);
// On a camera: the default for its downloads; on a stream: reported while EdsDownload writes it.
EdsError EdsSetProgressCallback(EdsBaseRef ref, EdsProgressCallback callback, EdsProgressOption option,
                                EdsVoid *context);

EdsError EdsGetDirectoryItemInfo(EdsDirectoryItemRef item, EdsDirectoryItemInfo *info);
EdsError EdsDownload(EdsDirectoryItemRef item, EdsUInt64 size, EdsStreamRef stream);
EdsError EdsDownloadComplete(EdsDirectoryItemRef item);
EdsError EdsDownloadCancel(EdsDirectoryItemRef item);

EdsError EdsCreateFileStream(const char *fileName, EdsFileCreateDisposition disposition, EdsAccess access,
                             EdsStreamRef *stream);
EdsError EdsCreateMemoryStream(EdsUInt64 size, EdsStreamRef *stream);
EdsError EdsGetPointer(EdsStreamRef stream, EdsVoid **pointer);
EdsError EdsGetLength(EdsStreamRef stream, EdsUInt64 *length);

EdsError EdsCreateEvfImageRef(EdsStreamRef stream, EdsEvfImageRef *image);
EdsError EdsDownloadEvfImage(EdsCameraRef camera, EdsEvfImageRef image);

} // namespace velano::eds
