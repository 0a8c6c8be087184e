/*
 * Points HOME and three XDG variables at a temporary folder and puts the old values back on
 * destruction. setVariable() notes the earlier value in m_saved before overwriting it, and the
 * path methods build on the same folder.
 */
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

TempHome::TempHome()
{
    setVariable("HOME", m_dir.path());
    setVariable("XDG_CONFIG_HOME", m_dir.path() + "/.config");
    setVariable("XDG_DATA_HOME", m_dir.path() + "/.local/share");
    setVariable("XDG_CACHE_HOME", m_dir.path() + "/.cache");
    // The cache folder is only named in the environment, not created.
    QDir().mkpath(configHome());
    QDir().mkpath(dataHome());
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void TempHome::setVariable(const char* name, const QString& value)
{
    const char* old = std::getenv(name);
    // Copied before setenv() can invalidate the pointer. nullopt marks a variable that was unset,
    // which the destructor unsets again instead of leaving it empty.
    m_saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}

QString TempHome::path() const
{
    return m_dir.path();
}

QString TempHome::configHome() const
{
    return m_dir.path() + "/.config";
}

QString TempHome::dataHome() const
{
    return m_dir.path() + "/.local/share";
}

QString TempHome::filePath(const QString& relative) const
{
    return m_dir.path() + "/" + relative;
}

QString TempHome::writeFile(const QString& relative, const QByteArray& contents) const
{
    const QString full = filePath(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    // The path comes back even when the file could not be opened.
    return full;
}
