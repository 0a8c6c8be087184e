/*
 * Turns a slap-action rule into JSON and back, and derives a readable application name from its
 * path. Reading is all or nothing: a caller gets a complete rule or none.
 */
#include "engine/settings/SlapActionRule.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

namespace {

// These names are part of the stored format, shared by toJson and fromJson; changing one makes
// existing rules unreadable.
const QString kindKey = QStringLiteral("kind");
const QString applicationPathKey = QStringLiteral("applicationPath");
const QString websiteURLKey = QStringLiteral("websiteURL");

QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    // Stopping at one character keeps the root path: "//" is cut to "/", while "/opt/tool/"
    // becomes "/opt/tool" and gives "tool".
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole name.
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString withoutExtension(const QString& name)
{
    // Only the last extension goes: "org.app.desktop" becomes "org.app", while "name." stays
    // whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    return dot > 0 && dot < name.size() - 1 ? name.left(dot) : name;
}

} // namespace

QString SlapActionRule::applicationDisplayName() const
{
    if (applicationPath.isEmpty())
        return QStringLiteral("Choose app");
    return withoutExtension(lastPathComponent(applicationPath));
}

QByteArray SlapActionRule::toJson() const
{
    const QJsonObject object{
        {kindKey, QString::fromLatin1(rawValue(kind))},
        {applicationPathKey, applicationPath},
        {websiteURLKey, websiteURL},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SlapActionRule> SlapActionRule::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue kind = object.value(kindKey);
    const QJsonValue applicationPath = object.value(applicationPathKey);
    const QJsonValue websiteURL = object.value(websiteURLKey);
    if (!kind.isString() || !applicationPath.isString() || !websiteURL.isString())
        return std::nullopt;
    // The text needs a named variable, since the string_view passed to fromRawValue only points
    // into it.
    const std::string kindText = kind.toString().toStdString();
    const std::optional<SlapActionKind> parsedKind = fromRawValue<SlapActionKind>(std::string_view(kindText));
    if (!parsedKind)
        return std::nullopt;
    return SlapActionRule{*parsedKind, applicationPath.toString(), websiteURL.toString()};
}

size_t qHash(const SlapActionRule& rule, size_t seed)
{
    // Covers the same three members as operator==, so equal rules hash alike; a new member belongs
    // here too.
    return qHashMulti(seed, static_cast<int>(rule.kind), rule.applicationPath, rule.websiteURL);
}
