#include "fake_shot_camera.h"

#include "atomic_file.h"

#include <QMetaObject>
#include <QTimer>

namespace velano::testing {

void FakeShotCamera::shoot()
{
    const int shot = ++m_log->shots;
    if (shot != m_script->arriveOnShot || !m_script->connects)
        return;
    const std::string path = m_folder + m_name;
    auto script = m_script;
    auto progress = onProgress;
    QTimer::singleShot(10, &m_events, [script, path, progress] {
        if (script->writeFile)
            writeFileAtomically(path, "\xFF\xD8\xFF fake jpeg");
        if (progress) {
            progress(50);
            progress(script->finalPercent);
        }
    });
}

} // namespace velano::testing
