/*
 * Stores registry-style string values in INI files under per-hive roots. fileFor maps a backslash
 * key path to one file, and IniRegistry reads and writes each named value in the "values" group of
 * that file through QSettings. Reading a missing file creates its folder and yields an empty
 * string. Writing creates the file with mode 0600 before QSettings fills it. registry() hands out
 * one process-wide Registry made on first use, setRegistry swaps it, and both hold the same mutex.
 */
#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace velano {
namespace {

QString rootFor(RegistryHive hive)
{
    // VELANO_REGISTRY_DIR, when set and non-empty, overrides both hives: "/tmp/r" gives
    // "/tmp/r/user" for CurrentUser and "/tmp/r/machine" for every other hive.
    if (const char *dir = std::getenv("VELANO_REGISTRY_DIR"); dir && *dir)
        return QString::fromLocal8Bit(dir) + (hive == RegistryHive::CurrentUser ? "/user" : "/machine");
    if (hive == RegistryHive::LocalMachine)
        return QStringLiteral("/etc/xdg");
    // The current user's root follows XDG_CONFIG_HOME and falls back to ~/.config when that is
    // unset or empty.
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + "/.config";
}

// "\Software\Corvel\Velano" -> "<root>/Corvel/Velano.ini". Keys outside "\Software\"
// keep their whole path. Empty components and ".." are dropped so a key never
// leaves its root.
QString fileFor(RegistryHive hive, const std::string &key)
{
    QString path = QString::fromStdString(key);
    path.replace('\\', '/');
    QStringList parts;
    for (const QString &part : path.split('/', Qt::SkipEmptyParts))
        if (part != "." && part != "..")
            parts << part;
    // Only a leading "Software" of any case is stripped, after "." and ".." are dropped. So
    // "\SOFTWARE\..\A" becomes "<root>/A.ini".
    if (!parts.isEmpty() && parts.first().compare("Software", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // A key that is empty, or is only "\Software\", maps to "<root>/root.ini".
    if (parts.isEmpty())
        parts << "root";
    return rootFor(hive) + '/' + parts.join('/') + ".ini";
}

class IniRegistry final : public Registry {
public:
    std::optional<std::string> readString(RegistryHive hive, const std::string &key, const std::string &name) override
    {
        const QString file = fileFor(hive, key);
        if (!QFileInfo::exists(file)) {
            // Opening a key creates it; a hive we cannot write to cannot be opened.
            if (!QDir().mkpath(QFileInfo(file).path()))
                return std::nullopt;
            // Once its folder exists, a missing file reads as an empty string rather than nullopt;
            // the file itself is made only by a write.
            return std::string();
        }
        QSettings settings(file, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return std::nullopt;
        // A value that was never written reads as an empty string, because an absent QSettings
        // value converts to an empty QString.
        return settings.value(valueKey(name)).toString().toStdString();
    }

    bool writeString(RegistryHive hive, const std::string &key, const std::string &name,
                     const std::string &value) override
    {
        const QString file = fileFor(hive, key);
        if (!QDir().mkpath(QFileInfo(file).path()))
            return false;
        // QSettings replaces the file keeping the mode it finds, so a new one is made
        // private first.
        if (const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            fd >= 0)
            ::close(fd);
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(valueKey(name), QString::fromStdString(value));
        // sync writes the file now, so the status checked next reflects this write and not a later
        // flush at destruction.
        settings.sync();
        return settings.status() == QSettings::NoError;
    }

private:
    // Every value lives in the "values" group, so name "x" is stored as key "x" under [values].
    static QString valueKey(const std::string &name) { return "values/" + QString::fromStdString(name); }
};

std::mutex g_registryMutex;
std::unique_ptr<Registry> g_registry;

} // namespace

std::string registryFile(RegistryHive hive, const std::string &key)
{
    // Returns the INI path in the local 8-bit file-name encoding, the same bytes that open()
    // receives in writeString.
    return QFile::encodeName(fileFor(hive, key)).toStdString();
}

std::unique_ptr<Registry> makeRegistry()
{
    return std::make_unique<IniRegistry>();
}

Registry &registry()
{
    std::lock_guard lock(g_registryMutex);
    // Made lazily on the first call. The returned reference stays valid only until setRegistry
    // replaces the instance.
    if (!g_registry)
        g_registry = makeRegistry();
    return *g_registry;
}

void setRegistry(std::unique_ptr<Registry> replacement)
{
    std::lock_guard lock(g_registryMutex);
    g_registry = std::move(replacement);
}

} // namespace velano
