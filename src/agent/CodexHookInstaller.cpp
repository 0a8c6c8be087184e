/*
 * Adds a marked block of hooks to the agent's configuration, takes it out again, and writes the
 * script that the block's commands run. Both edits follow one path: read the file, change the text
 * in memory, parse the result, and only then replace the file. The first failure ends the
 * operation and is returned, with the configuration still as it was. Nothing read from disk is
 * kept between calls, so each call sees the file as it is then.
 */
#include "agent/CodexHookInstaller.h"

#include "agent/CodexConfigToml.h"
#include "agent/CodexHookEvent.h"
#include "agent/CodexHookScript.h"
#include "agent/ManagedBlockEditor.h"
#include "common/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <sys/types.h>

namespace {

constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// Given on each write, so a script that lost its execute bit gets it back on the next install.
constexpr mode_t executableScript = 0755;

using Outcome = std::optional<CodexHookInstallerError>;

// The configuration as text: absent, present but not readable as UTF-8 text, or its text.
struct ConfigText
{
    enum class Status
    {
        missing,
        unreadable,
        read
    };
    // The status tells which member counts: the text is filled in only for read, the reason only
    // for unreadable. A missing file thus has empty text, which install takes as an empty
    // configuration.
    Status status;
    QString text;
    QString reason;
};

ConfigText readConfig(const QString& path)
{
    QFile file(path);
    // Checked before opening, so that a file that is not there yet is told apart from one that
    // cannot be opened.
    if (!QFileInfo::exists(path))
        return {ConfigText::Status::missing, {}, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {ConfigText::Status::unreadable, {}, file.errorString()};
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when it fails midway; without this check a cut-off text
    // could be edited and written back over the whole file.
    if (file.error() != QFileDevice::NoError)
        return {ConfigText::Status::unreadable, {}, file.errorString()};
    // A byte-order mark is kept as a character, so the bytes written back are the bytes read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // Invalid bytes decode to replacement characters, and writing those back would damage the
    // user's file.
    if (decoder.hasError())
        return {ConfigText::Status::unreadable, {}, QStringLiteral("the file is not UTF-8 text")};
    return {ConfigText::Status::read, std::move(text), {}};
}

Outcome unreadable(const QString& path, const ConfigText& config)
{
    return CodexHookInstallerError::fileOperationFailed(QStringLiteral("read"), path, config.reason);
}

// Creates the missing folders of `path` one by one, each readable by the user alone.
Outcome makeFolders(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Walks up to the nearest existing folder and collects the missing ones parent first. With
    // only /home/u/.local present, /home/u/.local/share/Bonkly gives share, then Bonkly, the order
    // mkdir needs.
    for (QString folder = absolute; !QFileInfo(folder).isDir(); folder = QFileInfo(folder).path()) {
        // The root is its own parent, so the walk must stop there.
        if (QFileInfo(folder).path() == folder)
            break;
        missing.prepend(folder);
    }
    for (const QString& folder : std::as_const(missing)) {
        // A failed mkdir is accepted when the folder exists by now, as when another process has
        // just made it. A plain file in the way is still an error.
        if (!QDir().mkdir(folder, ownerOnlyFolder) && !QFileInfo(folder).isDir())
            return CodexHookInstallerError::fileOperationFailed(
                QStringLiteral("create the folder"), folder, QStringLiteral("the folder could not be created"));
    }
    return std::nullopt;
}

// Replaces the file through a checked temporary one beside it, so a full disk keeps the old file whole.
// An existing file keeps its mode unless `mode` is given.
Outcome writeAtomically(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode = std::nullopt)
{
    const std::optional<std::string> failure = AtomicFileWriter::writeFile(
        QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()), mode);
    if (failure)
        return CodexHookInstallerError::fileOperationFailed(
            QStringLiteral("write"), path, QString::fromLocal8Bit(*failure));
    return std::nullopt;
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: o'brien becomes 'o'\''brien'.
QString shellQuoted(QString path)
{
    return u'\'' + path.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// Escapes for a TOML basic string: backslash, double quote and every control character.
QString tomlEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"') {
            escaped += u'\\';
            escaped += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            char code[7];
            std::snprintf(code, sizeof code, "\\u%04X", c.unicode());
            escaped += QLatin1String(code);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QStringView statusMessage(CodexHookEvent event)
{
    switch (event) {
    case CodexHookEvent::sessionStart:
        return u"Bonkly saw Codex wake up";
    case CodexHookEvent::userPromptSubmit:
        return u"Bonkly saw a new prompt";
    case CodexHookEvent::preToolUse:
        return u"Bonkly is watching Codex";
    case CodexHookEvent::permissionRequest:
        return u"Bonkly is watching permissions";
    case CodexHookEvent::postToolUse:
        return u"Bonkly is reacting";
    case CodexHookEvent::preCompact:
    case CodexHookEvent::postCompact:
        return u"Bonkly is watching context";
    case CodexHookEvent::stop:
        return u"Bonkly saw Codex stop";
    }
    return {};
}

// The agent reads a command hook's limit from `timeout` (seconds).
QString eventLine(CodexHookEvent event, const QString& command)
{
    // The command must arrive already escaped for TOML. The status message is inserted as it is,
    // so its texts must hold no double quote, backslash or control character.
    return rawValue(event).toString() +
           QStringLiteral(" = [{ matcher = \"*\", hooks = [{ type = \"command\", command = \"") + command +
           QStringLiteral("\", async = false, timeout = 2, statusMessage = \"") + statusMessage(event).toString() +
           QStringLiteral("\" }] }]\n");
}

// Both markers are required; a begin marker whose end was deleted does not count as installed.
bool hasManagedBlock(const QString& text)
{
    return text.contains(ManagedBlockEditor::beginMarker) && text.contains(ManagedBlockEditor::endMarker);
}

} // namespace

CodexHookInstaller::CodexHookInstaller(QString homePath, QString dataHomePath, quint16 port)
    : m_homePath(std::move(homePath))
    , m_dataHomePath(std::move(dataHomePath))
    , m_port(port)
{}

CodexHookInstaller::~CodexHookInstaller() = default;

QString CodexHookInstaller::configPath() const
{
    return m_homePath + QStringLiteral("/.codex/config.toml");
}

QString CodexHookInstaller::backupPath() const
{
    return m_homePath + QStringLiteral("/.codex/config.toml.bonkly-backup");
}

QString CodexHookInstaller::scriptFolderPath() const
{
    return m_dataHomePath + QStringLiteral("/Bonkly/Codex");
}

QString CodexHookInstaller::hookScriptPath() const
{
    // Made absolute because the path is written into the configuration, where a relative one would
    // depend on the folder the agent runs in.
    return QFileInfo(scriptFolderPath() + QStringLiteral("/bonkly-codex-hook")).absoluteFilePath();
}

CodexHookInstallState CodexHookInstaller::installState() const
{
    const ConfigText config = readConfig(configPath());
    // A missing and an unreadable file look the same here; install and uninstall are where the
    // read error is reported.
    if (config.status != ConfigText::Status::read)
        return CodexHookInstallState::notInstalled;
    // The markers are checked before the hooks because our own block defines hooks too and would
    // otherwise be reported as the user's.
    if (hasManagedBlock(config.text))
        return CodexHookInstallState::installed;
    // Text that does not parse reports no user hooks, so it ends as notInstalled.
    if (CodexConfigToml::read(config.text).hasUserHooks)
        return CodexHookInstallState::customHooksPresent;
    return CodexHookInstallState::notInstalled;
}

std::optional<CodexHookInstallerError> CodexHookInstaller::install() const
{
    const ConfigText config = readConfig(configPath());
    if (config.status == ConfigText::Status::unreadable)
        return unreadable(configPath(), config);
    // Parsed before any edit, so an error the user already had is not blamed on our change.
    if (const std::optional<QString> error = CodexConfigToml::read(config.text).error)
        return CodexHookInstallerError::configurationNotParseable(configPath(), *error);
    // The script is written before the configuration that names it, so the hooks do not point to a
    // missing file. A later failure leaves the script behind and the configuration untouched.
    if (Outcome failure = writeHookScript())
        return failure;
    if (Outcome failure = makeFolders(QFileInfo(configPath()).path()))
        return failure;
    const QString lineBreak = ManagedBlockEditor::lineBreakOf(config.text);
    QString text = config.text;
    // Installing again replaces the old block, which also brings in a changed port or script path.
    if (hasManagedBlock(text))
        text = ManagedBlockEditor::withoutManagedBlocks(text, lineBreak);
    // Looked for after our block is gone, so a second hooks table is never added.
    const CodexConfigToml::Reading rest = CodexConfigToml::read(text);
    if (rest.error)
        return CodexHookInstallerError::editWouldBreakConfiguration(configPath(), *rest.error);
    if (rest.hasUserHooks)
        return CodexHookInstallerError::existingHooksNeedManualMerge();
    // One line break and the block, nothing else, so that removing them gives the user's text back exactly.
    text += lineBreak + QString(hookBlock()).replace(u'\n', lineBreak);
    // Checks the exact text about to be written, with the block in place.
    if (const std::optional<QString> error = CodexConfigToml::read(text).error)
        return CodexHookInstallerError::editWouldBreakConfiguration(configPath(), *error);
    // Left until every check has passed, so a refused install makes no backup. A failed backup
    // stops the write.
    if (Outcome failure = backupConfigIfNeeded())
        return failure;
    return writeAtomically(configPath(), text.toUtf8());
}

std::optional<CodexHookInstallerError> CodexHookInstaller::uninstall() const
{
    const ConfigText config = readConfig(configPath());
    // With no configuration there is nothing to remove, which counts as success.
    if (config.status == ConfigText::Status::missing)
        return std::nullopt;
    // Reporting success over a file we could not read would leave the hook in place unnoticed.
    if (config.status == ConfigText::Status::unreadable)
        return unreadable(configPath(), config);
    if (const std::optional<QString> error = CodexConfigToml::read(config.text).error)
        return CodexHookInstallerError::configurationNotParseable(configPath(), *error);
    // Only the block is taken out; the script and the backup stay on disk.
    const QString text =
        ManagedBlockEditor::withoutManagedBlocks(config.text, ManagedBlockEditor::lineBreakOf(config.text));
    if (const std::optional<QString> error = CodexConfigToml::read(text).error)
        return CodexHookInstallerError::editWouldBreakConfiguration(configPath(), *error);
    return writeAtomically(configPath(), text.toUtf8());
}

std::optional<CodexHookInstallerError> CodexHookInstaller::writeHookScript() const
{
    if (Outcome failure = makeFolders(scriptFolderPath()))
        return failure;
    return writeAtomically(hookScriptPath(), CodexHookScript::text(m_port), executableScript);
}

std::optional<CodexHookInstallerError> CodexHookInstaller::backupConfigIfNeeded() const
{
    // An existing backup is kept, since on a second install the configuration already holds our
    // block and would replace the earlier copy.
    if (!QFileInfo::exists(configPath()) || QFileInfo::exists(backupPath()))
        return std::nullopt;
    const std::optional<std::string> failure = AtomicFileWriter::copyFile(
        QFile::encodeName(configPath()).toStdString(), QFile::encodeName(backupPath()).toStdString());
    if (failure)
        return CodexHookInstallerError::fileOperationFailed(
            QStringLiteral("back up"), configPath(), QString::fromLocal8Bit(*failure));
    return std::nullopt;
}

// The markers must be the same texts that hasManagedBlock looks for, or a later install would not
// recognise this block. Lines end in a plain line feed here, and install changes them to the
// file's own kind.
QString CodexHookInstaller::hookBlock() const
{
    // Quoted for the shell first and for TOML second, because the reader undoes them in the
    // opposite order. The '\'' made for a quote in the path therefore stands as '\\'' in the file.
    const QString script = shellQuoted(hookScriptPath());
    QString block = m_beginMarker + QStringLiteral("\n[hooks]\n");
    for (const CodexHookEvent event : allCases<CodexHookEvent>)
        block += eventLine(event, tomlEscaped(script + u' ' + rawValue(event).toString()));
    return block + m_endMarker;
}

// Returns before the answer arrives and reports no result, so a server that is not running goes
// unnoticed here.
void CodexHookInstaller::sendTestReaction()
{
    // Created on first use and kept as a member, because the request is still running when this
    // method returns.
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        // The server is on this machine; a configured proxy must never see the request.
        m_network->setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_port) + QStringLiteral("/reaction")));
    request.setTransferTimeout(500);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QJsonObject body{{QStringLiteral("event"), QStringLiteral("PostToolUse")},
                           {QStringLiteral("variant"), QStringLiteral("success")},
                           {QStringLiteral("level"), 2},
                           {QStringLiteral("hook"), QStringLiteral("PostToolUse")},
                           {QStringLiteral("summary"), QStringLiteral("Codex pack test")}};
    QNetworkReply* reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // finished is emitted after errors and timeouts too, so the reply is freed in each case;
    // deleteLater waits until its signal has been handled.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
