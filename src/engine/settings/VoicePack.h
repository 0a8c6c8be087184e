#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A voice-pack identifier: a built-in name or an imported pack's folder name. A pure value; equality and
// hashing use the stored text exactly, while `id` folds the alias forms of one pack together.
class VoicePack
{
public:
    // "sexy", the default pack.
    VoicePack();
    // The empty text gives "sexy"; any other text is kept as it stands.
    explicit VoicePack(const QString& rawValue);

    const QString& rawValue() const { return m_rawValue; }

    // The key for every loose comparison of pack, folder and file names: lower-cased, without spaces,
    // "_" and "-".
    static QString normalizedKey(QStringView text);

    // The pack's canonical identifier: the combo and gentleman aliases folded, anything else unchanged.
    QString canonicalName() const;
    QString id() const { return canonicalName(); }
    // The built-in title, else titleCasedName.
    QString displayName() const;
    // The stored text with "_" and "-" as spaces and each word's first character upper-cased.
    QString titleCasedName() const;
    // Lower-case folder names that hold this pack's clips.
    QStringList folderCandidates() const;

    // The twelve built-in packs, in the order in which clip discovery probes them.
    static const QList<VoicePack>& builtIn();

    bool operator==(const VoicePack&) const = default;

private:
    QString m_rawValue;
};

inline size_t qHash(const VoicePack& pack, size_t seed = 0) noexcept
{
    return qHash(pack.rawValue(), seed);
}
