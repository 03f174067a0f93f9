/*
 * Opens the default card's mixer, finds its "Master" playback control and reads that control's
 * volume range. Levels map linearly onto that range, with 0 at its minimum and 1 at its maximum.
 * Each call on the returned Audio builds a fresh Mixer for a single read or write, then closes it
 * before returning, so no mixer handle is kept between calls.
 */
#include "audio.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace velano {
namespace {

// The default card's mixer, open for one operation.
class Mixer {
public:
    Mixer()
    {
        // A failed open leaves the handle null, so neither the destructor nor ok() touches it.
        if (snd_mixer_open(&m_handle, 0) < 0) {
            m_handle = nullptr;
            return;
        }
        // Attach, register and load must all succeed; otherwise the half-made mixer is closed and
        // nulled, and every later query fails.
        if (snd_mixer_attach(m_handle, "default") < 0 || snd_mixer_selem_register(m_handle, nullptr, nullptr) < 0 ||
            snd_mixer_load(m_handle) < 0) {
            snd_mixer_close(m_handle);
            m_handle = nullptr;
            return;
        }
        snd_mixer_selem_id_t *id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, "Master");
        m_master = snd_mixer_find_selem(m_handle, id);
        if (m_master)
            snd_mixer_selem_get_playback_volume_range(m_master, &m_min, &m_max);
    }
    ~Mixer()
    {
        if (m_handle)
            snd_mixer_close(m_handle);
    }
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

    // Also requires a non-empty range, which keeps level() from dividing by zero.
    bool ok() const { return m_master && m_max > m_min; }

    std::optional<double> level() const
    {
        long value = 0;
        if (!ok() || snd_mixer_selem_get_playback_volume(m_master, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
            return std::nullopt;
        // Reads only the front-left channel. With a range of 0 to 87 and a value of 58, the level
        // is 58/87 ≈ 0.67.
        return double(value - m_min) / double(m_max - m_min);
    }

    bool setLevel(double level)
    {
        if (!ok())
            return false;
        // With a range of 0 to 87 and a level of 0.5, the raw value is 43.5, rounded to 44.
        // Out-of-range levels are clamped first, and all channels are set.
        const long value = m_min + std::lround(std::clamp(level, 0.0, 1.0) * double(m_max - m_min));
        return snd_mixer_selem_set_playback_volume_all(m_master, value) >= 0;
    }

private:
    snd_mixer_t *m_handle = nullptr;
    snd_mixer_elem_t *m_master = nullptr;
    long m_min = 0;
    long m_max = 0;
};

class AlsaAudio final : public Audio {
public:
    // The temporary Mixer opens, answers and closes within this one expression.
    std::optional<double> masterLevel() override { return Mixer().level(); }
    bool setMasterLevel(double level) override { return Mixer().setLevel(level); }
};

} // namespace

std::unique_ptr<Audio> makeAudio()
{
    return std::make_unique<AlsaAudio>();
}

} // namespace velano
