/*
 * Puts the port into the bundled hook script, which is read from the program's resources at the
 * first call and kept in memory afterwards.
 */
#include "agent/CodexHookScript.h"

#include <QFile>

QByteArray CodexHookScript::text(quint16 port)
{
    static const QByteArray resource = [] {
        QFile file(QStringLiteral(":/agent/bonkly-codex-hook.zsh"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    static constexpr QByteArrayView placeholder = "@PORT@";
    const qsizetype at = resource.indexOf(placeholder);
    return resource.left(at) + QByteArray::number(port) + resource.mid(at + placeholder.size());
}
