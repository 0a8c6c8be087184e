#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QSettings>

// The user defaults as an INI file, "<config home>/Bonkly/Bonkly.ini". Each write is synced at once, so a
// crash loses nothing; the file itself is replaced atomically by QSettings. Lives on the main thread.
class IniUserDefaults final : public UserDefaults
{
public:
    // configHome is $XDG_CONFIG_HOME (or ~/.config) for the program, a temporary folder in tests.
    explicit IniUserDefaults(const QString& configHome);

    QString filePath() const;

    std::optional<QString> textForKey(const QString& key) const override;
    // A failed write is logged once for the life of this object; the value stays in memory and is
    // written again with the next successful sync.
    void setText(const QString& key, const QString& text) override;

private:
    QSettings m_settings;
    bool m_writeFailureLogged = false;
};
