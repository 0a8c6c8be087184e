/*
 * Keeps the login registration as a single desktop entry file, whose presence is the whole state,
 * so nothing is cached between calls. Registering creates the folder if needed and replaces the
 * file; unregistering deletes it. The executable path passes through two layers of escaping on its
 * way into the entry, and their order matters because a session undoes them in reverse.
 */
#include "platform/autostart/XdgAutostartLoginItem.h"

#include "common/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString reservedInExec = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// The quoting of one Exec argument: inside double quotes, ", `, $ and \ take a backslash.
QString quoteArgument(const QString& argument)
{
    // An empty argument needs quotes too, or it would vanish from the command line.
    const bool needsQuotes = argument.isEmpty() || std::any_of(argument.begin(), argument.end(), [](QChar c) {
                                 return reservedInExec.contains(c);
                             });
    QString quoted;
    for (const QChar c : argument) {
        // A backslash escapes only inside double quotes, but any of these four characters forces
        // the quotes anyway, as all are in the reserved set.
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            quoted += u'\\';
        quoted += c;
        // A single percent sign would start a field code such as %f, so it is doubled, with or
        // without quotes: /opt/50% becomes /opt/50%%.
        if (c == u'%')
            quoted += u'%';
    }
    return needsQuotes ? u'"' + quoted + u'"' : quoted;
}

// The escapes that every string value of a desktop entry takes, applied after the Exec quoting.
QString escapeStringValue(const QString& value)
{
    // Built in one pass over the input, so backslashes added here are not escaped again.
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString configHome, QString executablePath)
    : m_configHome(std::move(configHome))
    , m_executablePath(std::move(executablePath))
{}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_configHome + QLatin1String("/autostart/bonkly.desktop");
}

// Quoting comes first, so its backslashes are themselves doubled by the string escapes. The path
// /opt/my $app is first quoted as "/opt/my \$app" and then stored as "/opt/my \\$app". TryExec
// holds a plain path rather than a command line, so registerItem gives it the string escapes
// alone.
QString XdgAutostartLoginItem::execValue(const QString& executablePath)
{
    return escapeStringValue(quoteArgument(executablePath));
}

bool XdgAutostartLoginItem::isEnabled() const
{
    // A folder of that name does not count as a registration.
    return QFileInfo(entryPath()).isFile();
}

std::optional<QString> XdgAutostartLoginItem::registerItem()
{
    const QString folder = QFileInfo(entryPath()).absolutePath();
    // mkpath also succeeds when the folder already exists, so registering again simply rewrites
    // the entry.
    if (!QDir().mkpath(folder))
        return QStringLiteral("could not create the folder %1").arg(folder);
    // Name and icon are those of the installed desktop entry, so the session lists it as the same program;
    // TryExec makes the session skip the entry once the program has been removed.
    const QByteArray contents = QStringLiteral("[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Name=" BONKLY_APP_NAME "\n"
                                               "Icon=" BONKLY_APP_ID "\n"
                                               "TryExec=%1\n"
                                               "Exec=%2\n"
                                               "Terminal=false\n"
                                               "X-GNOME-Autostart-enabled=true\n")
                                    .arg(escapeStringValue(m_executablePath), execValue(m_executablePath))
                                    .toUtf8();
    const std::optional<std::string> failure = AtomicFileWriter::writeFile(
        QFile::encodeName(entryPath()).toStdString(), std::string_view(contents.data(), contents.size()));
    if (failure)
        return QStringLiteral("could not write %1: %2").arg(entryPath(), QString::fromLocal8Bit(*failure));
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    // A missing entry is already the wanted result, so unregistering twice succeeds.
    if (!file.exists())
        return std::nullopt;
    if (!file.remove())
        return QStringLiteral("could not remove %1: %2").arg(entryPath(), file.errorString());
    return std::nullopt;
}
