#pragma once

#include "platform/autostart/LoginItemService.h"

#include <QString>

// Launch at login through the XDG autostart folder: the program is registered exactly while
// "<configHome>/autostart/bonkly.desktop" exists, whoever wrote it. Main thread.
class XdgAutostartLoginItem final : public LoginItemService
{
public:
    // `configHome` is $XDG_CONFIG_HOME; `executablePath` the absolute path that the entry starts.
    XdgAutostartLoginItem(QString configHome, QString executablePath);

    QString entryPath() const;
    // The entry's Exec value: the path quoted and escaped so that a session reads back exactly that path.
    static QString execValue(const QString& executablePath);

    bool isEnabled() const override;
    // Writes the entry atomically, so a session reading it at the same moment never sees half a file.
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

private:
    QString m_configHome;
    QString m_executablePath;
};
