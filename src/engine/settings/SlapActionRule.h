#pragma once

#include "engine/settings/SlapActionKind.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The action run for one force level. Both texts stay whatever the kind, so switching the kind back in
// the editor restores them.
struct SlapActionRule
{
    SlapActionKind kind = SlapActionKind::none;
    QString applicationPath; // a .desktop file or an executable; empty when none was chosen
    QString websiteURL;      // exactly as typed

    // "Choose app" for an empty path, else the path's last component without its extension.
    QString applicationDisplayName() const;

    // A compact JSON object with the members "kind", "applicationPath" and "websiteURL", all strings.
    QByteArray toJson() const;
    // Nothing unless the data is such an object with all three members as strings and a known kind;
    // further members are ignored.
    static std::optional<SlapActionRule> fromJson(const QByteArray& json);

    friend bool operator==(const SlapActionRule&, const SlapActionRule&) = default;
};

size_t qHash(const SlapActionRule& rule, size_t seed = 0);
