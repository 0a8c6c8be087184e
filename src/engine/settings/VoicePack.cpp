/*
 * Resolves the spellings of a voice-pack name to an identifier, a title and folder names. Each of
 * these starts from canonicalName, which compares through normalizedKey, so an alias added there
 * must also be matched by the folder list. Names that match nothing fall back to the stored text.
 */
#include "engine/settings/VoicePack.h"

#include <QTextBoundaryFinder>
#include <utility>

namespace {

// A function, not a global, so packs made during another file's static initialisation see it.
QString defaultPack()
{
    return QStringLiteral("sexy");
}

// clang-format off
constexpr std::pair<QStringView, QStringView> builtInPacks[] = {
    {u"sexy",           u"Moun"},
    {u"pain",           u"Pain"},
    {u"halo",           u"Halo"},
    {u"lizard",         u"Lizard"},
    {u"comboHit",       u"Combo Hit"},
    {u"male",           u"Male"},
    {u"fart",           u"Fart"},
    {u"gentleman",      u"Gentleman"},
    {u"yamete",         u"Yamete"},
    {u"goat",           u"Goat"},
    {u"sexy - british", u"Moun (British)"},
    {u"sexy - indian",  u"Moun (Indian)"},
};
// clang-format on

// The first user-perceived character, so a base letter keeps its combining marks.
qsizetype firstCharacterLength(const QString& word)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    // The search starts at position 0, so the next boundary is the first character's length; an
    // empty word has none and gives its size, 0.
    const qsizetype next = graphemes.toNextBoundary();
    return next > 0 ? next : word.size();
}

QString withFirstCharacterUpperCased(const QString& word)
{
    // Measured before upper-casing, which can lengthen the text: "ß" becomes "SS", yet only one
    // unit of the original is skipped.
    const qsizetype length = firstCharacterLength(word);
    return word.left(length).toUpper() + word.mid(length);
}

} // namespace

VoicePack::VoicePack()
    : m_rawValue(defaultPack())
{}

VoicePack::VoicePack(const QString& rawValue)
    : m_rawValue(rawValue.isEmpty() ? defaultPack() : rawValue)
{}

QString VoicePack::normalizedKey(QStringView text)
{
    QString key = text.toString().toLower();
    // "Combo_Hit", "combo-hit" and "COMBO HIT" all become "combohit".
    key.removeIf([](QChar c) { return c == u' ' || c == u'_' || c == u'-'; });
    return key;
}

QString VoicePack::canonicalName() const
{
    const QString key = normalizedKey(m_rawValue);
    if (key == u"combohit" || key == u"combo" || key == u"punch")
        return QStringLiteral("comboHit");
    if (key == u"gentlemen")
        return QStringLiteral("gentleman");
    // Returns the stored text rather than the key, so case still counts here: "Goat" and "goat"
    // have different identifiers.
    return m_rawValue;
}

QString VoicePack::displayName() const
{
    const QString canonical = canonicalName();
    // The match is exact. "punch" is found as "comboHit" and shown as "Combo Hit", but "SEXY"
    // misses the table and is shown as "SEXY".
    for (const auto& [identifier, title] : builtInPacks) {
        if (identifier == canonical)
            return title.toString();
    }
    return titleCasedName();
}

QString VoicePack::titleCasedName() const
{
    QString spaced = m_rawValue;
    spaced.replace(u'_', u' ').replace(u'-', u' ');
    // Skipping empty parts stops doubled separators from leaving gaps: "my__pack-two" becomes "My
    // Pack Two".
    QStringList words = spaced.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words)
        word = withFirstCharacterUpperCased(word);
    return words.join(u' ');
}

QStringList VoicePack::folderCandidates() const
{
    const QString canonical = canonicalName();
    if (canonical == u"comboHit")
        return {QStringLiteral("combohit"),
                QStringLiteral("combo-hit"),
                QStringLiteral("combo_hit"),
                QStringLiteral("combo"),
                QStringLiteral("punch")};
    if (canonical == u"gentleman")
        return {QStringLiteral("gentleman"), QStringLiteral("gentlemen")};
    // Only the case is changed; spaces and hyphens stay, as in "sexy - british".
    return {m_rawValue.toLower()};
}

const QList<VoicePack>& VoicePack::builtIn()
{
    // Built once, on the first call, so the returned reference stays valid until the program
    // exits.
    static const QList<VoicePack> packs = [] {
        QList<VoicePack> list;
        for (const auto& pack : builtInPacks)
            list.append(VoicePack(pack.first.toString()));
        return list;
    }();
    return packs;
}
