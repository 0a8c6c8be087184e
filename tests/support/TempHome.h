#pragma once

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>
#include <string>

// A temporary HOME with its own XDG folders, set in the environment while it lives and removed afterwards,
// so no test ever touches the real home folder.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const;       // HOME
    QString configHome() const; // XDG_CONFIG_HOME
    QString dataHome() const;   // XDG_DATA_HOME
    QString filePath(const QString& relative) const;

    // Creates the file (and its folders) below HOME with the given contents.
    QString writeFile(const QString& relative, const QByteArray& contents) const;

private:
    void setVariable(const char* name, const QString& value);

    QTemporaryDir m_dir;
    std::map<std::string, std::optional<std::string>> m_saved;
};
