/*
 * Reads desktop entries from fixture folders and temporary homes and checks which applications a
 * menu would show. It goes from the single entry, with its translated name, over the folders
 * derived from the environment, to the merged and sorted list. Earlier folders win over later ones
 * when both have an entry with the same ID.
 */
#include "platform/workspace/InstalledApplications.h"

#include "platform/workspace/DesktopLocale.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The fixture path is a string literal set by the build, joined here with the rest. The editor
// path below is built from this constant, so it must stay defined after it.
const QString dataHomeApplications = QStringLiteral(BONKLY_TEST_FIXTURES "/workspace/data-home/applications");
const QString dataDirApplications = QStringLiteral(BONKLY_TEST_FIXTURES "/workspace/data-dir/applications");
const QString editor = dataHomeApplications + "/org.example.Editor.desktop";

QStringList names(const QList<DesktopApplication>& applications)
{
    QStringList result;
    for (const DesktopApplication& application : applications)
        result << application.name;
    return result;
}

} // namespace

TEST(DesktopApplication, NameIsTranslatedForTheFirstLanguageThatHasIt)
{
    struct Case
    {
        const char* locale;
        QString name;
    };
    // de_CH has no translation of its own and falls back to de. The two sr_RS rows differ only in
    // @latin, and only the one with the modifier gets a translation.
    const Case cases[] = {
        {"de_AT.UTF-8", "Texteditor für Österreich"},
        {"de_CH.UTF-8", "Texteditor"},
        {"de_DE.UTF-8@euro", "Texteditor"},
        {"sr_RS.UTF-8@latin", "Uređivač teksta"},
        {"sr_RS.UTF-8", "Text Editor"},
        {"fr_FR.UTF-8", "Text Editor"}, // an empty translation
        {"ja_JP.UTF-8", "Text Editor"},
        {"C.UTF-8", "Text Editor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Holds nothing but LANG, so the language settings of the machine cannot change the
        // result.
        QProcessEnvironment environment;
        environment.insert("LANG", c.locale);
        const std::optional<DesktopApplication> application =
            DesktopApplication::read(editor, DesktopLocale::languageNames(environment));
        ASSERT_TRUE(application);
        EXPECT_EQ(application->name, c.name);
        EXPECT_EQ(application->iconName, "accessories-text-editor");
        EXPECT_EQ(application->path, editor);
    }
}

TEST(DesktopApplication, NothingWithoutANameOrAReadableEntry)
{
    TempHome home;
    // Writing a file inside it creates a directory whose name ends in .desktop.
    const QString directory = home.writeFile("apps/folder.desktop/x", "");
    // The contents would do; what rules this file out is the name without .desktop.
    const QString notAnEntry = home.writeFile("apps/tool", "[Desktop Entry]\nType=Application\nName=Tool\nExec=t\n");
    // The name comes first, followed by a comment line of 2 MiB.
    const QString huge =
        home.writeFile("apps/huge.desktop", "[Desktop Entry]\nName=Huge\n" + QByteArray(2 * 1024 * 1024, '#') + "\n");
    const QString paths[] = {
        dataHomeApplications + "/nameless.desktop",
        dataHomeApplications + "/missing.desktop",
        home.filePath("apps/folder.desktop"),
        notAnEntry,
        huge,
        "",
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(DesktopApplication::read(path, {"de"}));
    }
}

TEST(InstalledApplications, FoldersRunFromTheUserFolderThroughTheDataDirsToTheFlatpakExports)
{
    struct Case
    {
        const char* name;
        QList<std::pair<QString, QString>> variables;
        QStringList folders;
    };
    // The Flatpak exports go to the end unless XDG_DATA_DIRS already names them, in which case
    // they keep that place and are not repeated; trailing slashes do not hide the match. In the
    // last row "rel" gives way to the default under HOME, and of "share::/opt/share" only the
    // absolute part survives.
    const Case cases[] = {
        {"defaults",
         {{"HOME", "/home/u"}},
         {"/home/u/.local/share/applications",
          "/usr/local/share/applications",
          "/usr/share/applications",
          "/home/u/.local/share/flatpak/exports/share/applications",
          "/var/lib/flatpak/exports/share/applications"}},
        {"set by the session with flatpak's exports first",
         {{"HOME", "/home/u"},
          {"XDG_DATA_HOME", "/data/u/"},
          {"XDG_DATA_DIRS", "/data/u/flatpak/exports/share:/var/lib/flatpak/exports/share/:/usr/share"}},
         {"/data/u/applications",
          "/data/u/flatpak/exports/share/applications",
          "/var/lib/flatpak/exports/share/applications",
          "/usr/share/applications"}},
        {"relative folders ignored",
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel"}, {"XDG_DATA_DIRS", "share::/opt/share"}},
         {"/home/u/.local/share/applications",
          "/opt/share/applications",
          "/home/u/.local/share/flatpak/exports/share/applications",
          "/var/lib/flatpak/exports/share/applications"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.insert(name, value);
        EXPECT_EQ(InstalledApplications::applicationFolders(environment), c.folders);
    }
}

TEST(InstalledApplications, ListsWhatTheMenuShowsOncePerIDSortedByName)
{
    // The user's folder comes first, so its entries replace or remove those of the data folder.
    const QList<DesktopApplication> applications =
        InstalledApplications::list({dataHomeApplications, dataDirApplications}, {"de_AT", "de"}, {"KDE"});
    // Left out: the user's hidden entry and the system entry it removes, the shadowed editor and viewer,
    // the entry without a name, NoDisplay, OnlyShowIn=GNOME, NotShowIn=KDE, no Exec, a link and a cache.
    EXPECT_EQ(names(applications), QStringList({"Game 9", "game 10", "Texteditor für Österreich", "Viewer"}));
    // The paths show that the user's copies won over the system ones with the same ID.
    EXPECT_EQ(applications[2].path, editor);
    EXPECT_EQ(applications[3].path, dataHomeApplications + "/kde4/viewer.desktop");
}

TEST(InstalledApplications, CurrentDesktopDecidesShowIn)
{
    // One matching desktop name is enough: GNOME comes second in the list and still admits the
    // entry meant only for it. With the user's folder left out, the entries it shadowed or removed
    // appear again, and without languages the names stay untranslated.
    const QList<DesktopApplication> applications =
        InstalledApplications::list({dataDirApplications}, {}, {"ubuntu", "GNOME"});
    EXPECT_EQ(names(applications),
              QStringList({"Game 9",
                           "game 10",
                           "GNOME Only",
                           "Not In KDE",
                           "Shadowed Viewer",
                           "System Application The User Removed",
                           "System Editor"}));
}

TEST(InstalledApplications, SessionListReadsTheUserFolderOfTheEnvironment)
{
    TempHome home;
    home.writeFile(".local/share/applications/mine.desktop", "[Desktop Entry]\nType=Application\nName=Mine\nExec=m\n");
    const QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
    // The variable names the parent folder, since "/applications" is added to each data folder.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(QDir(dataDirApplications + "/..").absolutePath()));
    const QList<DesktopApplication> applications = InstalledApplications::ofSession();
    // Put back before the checks, so the fixture folder does not stay set for later tests.
    qputenv("XDG_DATA_DIRS", savedDataDirs);
    // Looks for single names because folders outside the test, such as the Flatpak exports, may
    // add others.
    EXPECT_TRUE(names(applications).contains("Mine"));
    EXPECT_TRUE(names(applications).contains("System Editor"));
}
