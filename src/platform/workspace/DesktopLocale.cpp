/*
 * Works out which translation suffixes to try for a localized key, and in which order.
 * languageNames finds the message locale, puts the LANGUAGE list before it and has localeNames
 * expand each entry from specific to general. The order of the result matters, because the lookup
 * takes the first name that has a translation.
 */
#include "platform/workspace/DesktopLocale.h"

namespace {

QString messageLocale(const QProcessEnvironment& environment)
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable set to an empty string counts as unset, and the next one is asked.
        if (const QString value = environment.value(QLatin1String(name)); !value.isEmpty())
            return value;
    }
    return {};
}

bool isCLocale(const QString& locale)
{
    return locale.isEmpty() || locale == QLatin1String("C") || locale.startsWith(QLatin1String("C.")) ||
           locale == QLatin1String("POSIX");
}

} // namespace

QStringList DesktopLocale::languageNames(const QProcessEnvironment& environment)
{
    const QString locale = messageLocale(environment);
    if (isCLocale(locale))
        return {};
    QStringList locales = environment.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts);
    // The message locale goes last, as the fallback: LANGUAGE=de:fr with LANG=en_US.UTF-8 gives
    // de, fr, en_US, en.
    locales << locale;
    QStringList names;
    for (const QString& each : locales) {
        for (const QString& name : localeNames(each)) {
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

QStringList DesktopLocale::localeNames(const QString& locale)
{
    QString rest = locale;
    QString modifier;
    // The modifier is cut off before the encoding, because truncating at the dot would otherwise
    // discard it too. It keeps its @, and the country its underscore, so the names below are plain
    // concatenations.
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0)
        rest.truncate(dot);
    QString language = rest;
    QString country;
    if (const qsizetype underscore = rest.indexOf(u'_'); underscore >= 0) {
        language = rest.left(underscore);
        country = rest.mid(underscore);
    }
    // A C entry inside LANGUAGE adds no names; the encoding is already gone, so C.UTF-8 is caught
    // as C.
    if (language.isEmpty() || isCLocale(language))
        return {};
    QStringList names;
    if (!country.isEmpty() && !modifier.isEmpty())
        names << language + country + modifier;
    if (!country.isEmpty())
        names << language + country;
    if (!modifier.isEmpty())
        names << language + modifier;
    names << language;
    return names;
}
