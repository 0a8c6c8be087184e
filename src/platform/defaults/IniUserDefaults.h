#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QHash>
#include <QString>

// The user defaults as an INI file, "<config home>/Bonkly/Bonkly.ini". A write is seen at once by this
// object's readers and saved on the process's INI writer thread, which replaces the whole file only once
// the new one is safely on the disk; opening the file, and this object's end, wait until every write made
// before is saved. Entries that are not plain text (hand-edited lists or stored types) are not kept when
// the file is next saved. Lives on the main thread.
class IniUserDefaults final : public UserDefaults
{
public:
    // configHome is $XDG_CONFIG_HOME (or ~/.config) for the program, a temporary folder in tests.
    explicit IniUserDefaults(const QString& configHome);
    ~IniUserDefaults() override;

    QString filePath() const { return m_filePath; }

    std::optional<QString> textForKey(const QString& key) const override;
    // A failed save is logged once, with its cause, until a save succeeds again; the value stays in memory
    // and is saved again with the next write or flush.
    void setText(const QString& key, const QString& text) override;
    // Returns once every write made so far is in the file.
    void flush() const;

private:
    QString m_filePath;
    QHash<QString, QString> m_texts;
};
