#pragma once

namespace velano::booth {

// Status codes the booth shows on its fault panel (0 = no fault).
enum StatusCode : int {
    NoFault = 0,
    PaperOut = 1,
    CameraFailure = 2,
    PrinterFault = 4,
    NoActivePattern = 7,
    CanonFailure = 8,
    PrintLimitReached = 11,
    NoDefaultPrinter = 14,
    NoInternet = 20,
    WebCameraError = 21,
    EmailFailed = 22,
    SmsFailed = 23,
    FacebookFailed = 24,
    WwwFailed = 25,
};

// Sending faults clear themselves and return the guest to SelectAction.
bool isSendingFault(int code);

} // namespace velano::booth
