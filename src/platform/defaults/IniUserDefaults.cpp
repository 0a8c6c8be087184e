#include "platform/defaults/IniUserDefaults.h"

#include "platform/defaults/IniFileWriter.h"

#include <QSettings>
#include <map>

IniUserDefaults::IniUserDefaults(const QString& configHome)
    : m_filePath(configHome + QStringLiteral("/Bonkly/Bonkly.ini"))
{
    // Writes of another object over the same file, made before this one, are in it once saved.
    flush();
    // Only read here: QSettings is never asked to write, since its own save trusts a flush that may fail.
    const QSettings file(m_filePath, QSettings::IniFormat);
    std::map<QString, QString> texts;
    for (const QString& key : file.allKeys()) {
        const QVariant value = file.value(key);
        // An unquoted list or an "@Variant" text edited in by hand is not plain text: it reads as absent.
        if (value.typeId() == QMetaType::QString) {
            m_texts.insert(key, value.toString());
            texts.emplace(key, value.toString());
        }
    }
    IniFileWriter::shared().adopt(m_filePath, std::move(texts));
}

IniUserDefaults::~IniUserDefaults()
{
    flush();
}

std::optional<QString> IniUserDefaults::textForKey(const QString& key) const
{
    const auto found = m_texts.constFind(key);
    if (found == m_texts.constEnd())
        return std::nullopt;
    return *found;
}

void IniUserDefaults::setText(const QString& key, const QString& text)
{
    m_texts.insert(key, text);
    IniFileWriter::shared().write(m_filePath, key, text);
}

void IniUserDefaults::flush() const
{
    IniFileWriter::shared().flush();
}
