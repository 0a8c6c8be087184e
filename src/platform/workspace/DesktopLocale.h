#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Which translations of a desktop entry the desktop shows: the message locale's names from the most to
// the least specific, as the localised keys ("Name[de_AT]") are matched.
class DesktopLocale
{
public:
    // The languages of the LANGUAGE list, then the message locale (LC_ALL, else LC_MESSAGES, else LANG),
    // each expanded by localeNames. Empty for the C locale, where LANGUAGE is ignored as gettext does.
    static QStringList languageNames(const QProcessEnvironment& environment);
    // 'de_AT.UTF-8@euro' gives 'de_AT@euro', 'de_AT', 'de@euro', 'de'; the encoding never takes part.
    static QStringList localeNames(const QString& locale);
};
