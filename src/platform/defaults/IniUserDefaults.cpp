#include "platform/defaults/IniUserDefaults.h"

#include "common/Diagnostics.h"

IniUserDefaults::IniUserDefaults(const QString& configHome)
    : m_settings(configHome + QStringLiteral("/Bonkly/Bonkly.ini"), QSettings::IniFormat)
{}

QString IniUserDefaults::filePath() const
{
    return m_settings.fileName();
}

std::optional<QString> IniUserDefaults::textForKey(const QString& key) const
{
    const QVariant value = m_settings.value(key);
    // An unquoted list or an "@Variant" text edited in by hand is not plain text: it reads as absent.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void IniUserDefaults::setText(const QString& key, const QString& text)
{
    m_settings.setValue(key, text);
    m_settings.sync();
    if (m_settings.status() == QSettings::NoError || m_writeFailureLogged)
        return;
    m_writeFailureLogged = true;
    Diagnostics::log("Could not save settings to " + filePath().toStdString());
}
