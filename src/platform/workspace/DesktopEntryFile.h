#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The main group ("[Desktop Entry]") of a desktop-entry file, with the string escapes of its values
// resolved. Other groups (desktop actions) are skipped.
class DesktopEntryFile
{
public:
    // Nothing unless the path is a readable regular file small enough to be a desktop entry.
    static std::optional<DesktopEntryFile> read(const QString& path);
    static DesktopEntryFile parse(const QString& contents);

    // The value as written, or empty when the key is absent.
    QString value(const QString& key) const;
    // The value of "key[name]" for the first language name that has one, else the value of the key:
    // how the desktop picks the translation of a localised string.
    QString localizedValue(const QString& key, const QStringList& languageNames) const;
    bool booleanValue(const QString& key) const;
    // The ';'-separated items of a list value, without empty items.
    QStringList listValue(const QString& key) const;

private:
    QHash<QString, QString> m_entries;
};
