/*
 * Queues writes in call order and applies them in one IniFile update of "config.ini". A setCount
 * with edited false becomes a conditional write that only fills a missing key.
 */
#include "settings_batch.h"

#include "inifile.h"
#include "paths.h"

namespace velano::admin {

void SettingsBatch::set(const std::string &section, const std::string &key, const std::string &value)
{
    m_writes.push_back({section, key, value, true});
}

void SettingsBatch::setCount(const std::string &section, const std::string &key, const std::string &value, bool edited)
{
    m_writes.push_back({section, key, value, edited});
}

void SettingsBatch::apply() const
{
    // With nothing queued, the file is neither opened nor rewritten.
    if (m_writes.empty())
        return;
    IniFile(resolvePath("config.ini")).update([this](IniDocument &doc) {
        for (const Write &write : m_writes)
            if (write.always || !doc.value(write.section, write.key))
                doc.setValue(write.section, write.key, write.value);
    });
}

} // namespace velano::admin
