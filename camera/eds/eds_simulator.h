#pragma once

// The simulated camera behind the Eds* calls (VELANO_CAMERA=simulator): real JPEG files
// and failures on demand, for the demo installation and the tests.
//
// Its script comes from VELANO_CAMERA_SIM when the camera layer starts, a list of
// key=value items separated by ";" or ",":
//   cameras=N        cameras present (default 1; 0 = no camera)
//   size=WxH         picture size (default 6000x4000)
//   delay=MS         from the shutter to the announced picture (default 300)
//   shutter=MS       how long the body takes to answer a shutter command (default 0)
//   open=MS          how long the body takes to open a session (default 0); its other
//                    calls wait meanwhile, as a body busy with the host does
//   misses=N         the first N shutter presses give no picture (default 0)
//   fail=KIND        none | noshot (the picture never arrives) | progress[:P] (progress
//                    stops at P percent, default 60) | download (the download fails) |
//                    unplug (the camera is unplugged when it is told to shoot) |
//                    busy (another program holds the camera: no session opens) |
//                    drop (the connection drops halfway through the next transfer: the
//                    download fails, the session is lost, the camera stays present; once)
//   evflimit=MS      live view ends by itself MS after it was last switched (the bodies'
//                    own limit is 30 minutes; default 0: never)
//   model=TEXT       the camera's description (default "Canon EOS Simulator")
// Tests change the script and drive the camera through the functions below.

#include "eds.h"

#include <string>

namespace velano::eds::simulator {

enum class Fault { None, NoShot, ShortProgress, DownloadError, UnplugOnShot, Busy, DropMidTransfer };

struct Script {
    int cameras = 1;
    int width = 6000;
    int height = 4000;
    int delayMs = 300;
    int shutterMs = 0;
    int openMs = 0;
    int misses = 0;
    Fault fault = Fault::None;
    int progressStop = 60;
    int liveViewLimitMs = 0;
    std::string model = "Canon EOS Simulator";
};

// Parses the text form above; throws std::invalid_argument naming the bad item.
Script parseScript(const std::string &text);

// Replaces the script and re-plugs the simulated cameras to match it.
void configure(const Script &script);
Script script();

// The first camera goes away (open sessions see the shut-down state event) / comes back
// on a new port, the way a USB camera re-enumerates.
void unplug();
void plug();

// Raises an event on every camera with an open session, as the body would.
void raiseStateEvent(EdsStateEvent event, EdsUInt32 data);
void raisePropertyChanged(EdsPropertyID id, EdsUInt32 value);

// Shutter commands the cameras accepted since the last configure().
int shotsTaken();

} // namespace velano::eds::simulator
