#pragma once

#include <memory>
#include <optional>

namespace velano {

// The master volume of the default sound output: the booth mutes it while it runs
// (unless sound is switched on) and puts it back when it closes.
class Audio {
public:
    virtual ~Audio() = default;
    // The current level, 0 to 1; nullopt when there is no mixer.
    virtual std::optional<double> masterLevel() = 0;
    virtual bool setMasterLevel(double level) = 0;
};

// The ALSA mixer's "Master" control of the default card (PulseAudio and PipeWire
// expose theirs there too).
std::unique_ptr<Audio> makeAudio();

} // namespace velano
