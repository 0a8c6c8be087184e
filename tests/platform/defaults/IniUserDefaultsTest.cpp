/*
 * Tests IniUserDefaults, a typed key-value store kept in an INI file, from parsing to saving.
 * Setters change the value in memory at once and the file follows later, so tests that look at the
 * disk call flush() or destroy the object first. Round trips copy the saved file to a second
 * folder and read it there, so that the values come from the text and not from memory shared
 * within the process. The last tests make saving fail and check that the old file, the new values
 * and a single log line survive.
 */
#include "platform/defaults/IniUserDefaults.h"

#include "platform/defaults/IniFileWriter.h"
#include "support/DiagnosticsCapture.h"
#include "support/PrivateMountNamespace.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

// A config folder whose INI file a test writes by hand or copies, so reads come from the disk and not
// from the cache QSettings keeps per file inside one process.
class ConfigFolder
{
public:
    QString path() const { return m_dir.path(); }
    QString iniPath() const { return m_dir.path() + "/Bonkly/Bonkly.ini"; }

    // A failed ASSERT_TRUE ends this helper and not the calling test, which runs on with the
    // failure recorded. The file is closed, and its contents written out, when the QFile goes out
    // of scope.
    void writeIni(const QByteArray& contents) const
    {
        QDir().mkpath(m_dir.path() + "/Bonkly");
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // QFile::copy() does not overwrite, so this folder must not have an INI file yet.
    void copyIniFrom(const ConfigFolder& other) const
    {
        QDir().mkpath(m_dir.path() + "/Bonkly");
        ASSERT_TRUE(QFile::copy(other.iniPath(), iniPath()));
    }

private:
    QTemporaryDir m_dir;
};

// Compares the bytes because == would accept 0.0 for -0.0, which differ in the sign bit.
template <class T> bool sameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(IniUserDefaults, TypedReadersParseTheStoredText)
{
    // Integers too large for 64 bits are clamped, not refused: 99999999999999999999 is above
    // 9223372036854775807 and reads as that limit, and its negative reads as the lower limit.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    struct Case
    {
        const char* stored;
        // An empty optional means the reader must report no value. As a bool, "true", "false", "1"
        // and "0" count, while "yes" and "-7" do not.
        std::optional<bool> asBool;
        // The whole text must be a finite number: "0.5x", "inf" and "nan" are refused, and so is
        // "1e400", which is beyond the range of a double.
        std::optional<double> asDouble;
        // The range is that of a float, whose largest value is about 3.4e38, so "1e39" reads as a
        // double but not as a float.
        std::optional<float> asFloat;
        std::optional<qint64> asInteger;
    };
    // clang-format off
    const Case cases[] = {
        {"true",                  true,         {},     {},     {}},
        {"false",                 false,        {},     {},     {}},
        {"1",                     true,         1.0,    1.0f,   1},
        {"0",                     false,        0.0,    0.0f,   0},
        {"yes",                   {},           {},     {},     {}},
        {"0.5",                   {},           0.5,    0.5f,   {}},
        {"-7",                    {},           -7.0,   -7.0f,  -7},
        {"1e39",                  {},           1e39,   {},     {}},
        {"1e400",                 {},           {},     {},     {}},
        {"inf",                   {},           {},     {},     {}},
        {"-inf",                  {},           {},     {},     {}},
        {"nan",                   {},           {},     {},     {}},
        {"0.5x",                  {},           {},     {},     {}},
        {"99999999999999999999",  {},           1e20,   1e20f,  largest},
        {"-99999999999999999999", {},           -1e20,  -1e20f, smallest},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ConfigFolder folder;
        // QSettings files keys without a group under [General], so "key" is found by its bare
        // name.
        folder.writeIni(QByteArray("[General]\nkey=") + c.stored + "\n");
        const IniUserDefaults defaults(folder.path());
        EXPECT_EQ(defaults.boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults.doubleForKey("key"), c.asDouble);
        EXPECT_EQ(defaults.floatForKey("key"), c.asFloat);
        EXPECT_EQ(defaults.integerForKey("key"), c.asInteger);
        EXPECT_EQ(defaults.textForKey("key"), QString::fromLatin1(c.stored));
    }
}

TEST(IniUserDefaults, AbsentKeysAndHandEditedListsReadAsAbsent)
{
    ConfigFolder folder;
    // An unquoted comma makes the value an INI list of two items. The text reader gives nothing
    // for it instead of joining the items or picking one.
    folder.writeIni("[General]\nlist=a, b\n");
    const IniUserDefaults defaults(folder.path());
    EXPECT_EQ(defaults.textForKey("list"), std::nullopt);
    EXPECT_EQ(defaults.textForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults.boolForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults.integerForKey("missing"), std::nullopt);
}

TEST(IniUserDefaults, NumbersReadBackBitForBitFromTheFile)
{
    // Values that a careless format would lose: 0.1 + 0.2 needs 17 significant digits, -0.0 its
    // sign, and 5e-324 is the smallest subnormal double.
    const double doubles[] = {0.1 + 0.2, 0.75, -0.0, 5e-324, DBL_MAX, 1.0 / 3.0};
    const float floats[] = {0.8f, FLT_MIN, FLT_MAX, 1.0f / 3.0f};
    ConfigFolder written;
    IniUserDefaults writer(written.path());
    for (size_t i = 0; i < std::size(doubles); ++i)
        writer.setDouble(QString("d%1").arg(i), doubles[i]);
    for (size_t i = 0; i < std::size(floats); ++i)
        writer.setFloat(QString("f%1").arg(i), floats[i]);
    writer.setInteger("count", std::numeric_limits<qint64>::min());

    // Copied while the writer still lives, once its writes are saved.
    writer.flush();
    // The other path matters: a reader on the first folder could be answered from memory without
    // parsing anything.
    ConfigFolder copy;
    copy.copyIniFrom(written);
    const IniUserDefaults reader(copy.path());
    for (size_t i = 0; i < std::size(doubles); ++i) {
        SCOPED_TRACE(i);
        const std::optional<double> read = reader.doubleForKey(QString("d%1").arg(i));
        // Stops here when the value is absent, as the next line dereferences it.
        ASSERT_TRUE(read);
        EXPECT_TRUE(sameBits(*read, doubles[i])) << *read;
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(i);
        const std::optional<float> read = reader.floatForKey(QString("f%1").arg(i));
        ASSERT_TRUE(read);
        EXPECT_TRUE(sameBits(*read, floats[i])) << *read;
    }
    EXPECT_EQ(reader.integerForKey("count"), std::numeric_limits<qint64>::min());
    // The shortest form, so the file stays readable: a float 0.8 is "0.8", not its double expansion.
    EXPECT_EQ(reader.textForKey("f0"), QString("0.8"));
}

TEST(IniUserDefaults, TextsWithIniSyntaxReadBackUnchanged)
{
    // Each text holds something the format could swallow or reinterpret: separators, outer spaces,
    // quotes, backslashes, line breaks, a leading @ that QSettings uses for typed values, or
    // control characters. The "0" after \x7f is a literal of its own because a \x escape takes in
    // all hex digits that follow it.
    const QString texts[] = {
        "",
        "a, b",
        "  padded  ",
        "key=value; # not a comment",
        "\"quoted\" \\ back\\slash",
        "two\nlines",
        "@Variant(not really)",
        "@@doubled",
        "\"starts with a quote",
        "bell\a then hex digits abc\x7f"
        "0",
        "tab\tand\rreturn",
        QString::fromUtf8("Moun (British) – ü 日本"),
        R"({"applicationPath":"","kind":"none","websiteURL":"https://example.com/?a=1,b=2"})",
    };
    ConfigFolder written;
    IniUserDefaults writer(written.path());
    for (size_t i = 0; i < std::size(texts); ++i)
        writer.setString(QString("t%1").arg(i), texts[i]);
    writer.flush();
    ConfigFolder copy;
    copy.copyIniFrom(written);
    const IniUserDefaults reader(copy.path());
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(reader.stringForKey(QString("t%1").arg(i)), texts[i]) << i;
}

TEST(IniUserDefaults, BooleansAreWrittenAsTrueAndFalse)
{
    ConfigFolder folder;
    IniUserDefaults defaults(folder.path());
    defaults.setBool("on", true);
    defaults.setBool("off", false);
    // Read as text, to pin the spelling and not just the meaning; "1" would also pass as a bool.
    EXPECT_EQ(defaults.textForKey("on"), QString("true"));
    EXPECT_EQ(defaults.boolForKey("off"), false);
    EXPECT_EQ(defaults.filePath(), folder.iniPath());
}

TEST(IniUserDefaults, AFailedWriteIsLoggedOnceAndKeptInMemory)
{
    ConfigFolder folder;
    // With a plain file at this path the folder cannot be created, and the save fails with "Not a
    // directory".
    QFile blocker(folder.path() + "/Bonkly"); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    DiagnosticsCapture diagnostics;
    IniUserDefaults defaults(folder.path());
    defaults.setInteger("totalSlapCount", 1);
    // Flushing after each setter forces two separate attempts to save. Without this call both
    // values might go out in one, and the single log line would prove nothing.
    defaults.flush();
    defaults.setInteger("totalSlapCount", 2);
    defaults.flush();
    ASSERT_EQ(diagnostics.lines().size(), 1u);
    EXPECT_EQ(diagnostics.lines().front(),
              "Could not save settings to " + folder.iniPath().toStdString() + ": Not a directory");
    // The failed saves must not roll the value back.
    EXPECT_EQ(defaults.integerForKey("totalSlapCount"), 2);
}

TEST(IniUserDefaults, AWriteReturnsBeforeItsSaveAndEveryLaterReaderSeesIt)
{
    ConfigFolder folder;
    IniUserDefaults writer(folder.path());
    // Many quick writes to one key, of which the last must win, both in this object and in the
    // file.
    for (int i = 0; i < 200; ++i)
        writer.setInteger("step", i);
    EXPECT_EQ(writer.integerForKey("step"), 199);
    // A second object over the same file, opened while the writes may still be on their way.
    const IniUserDefaults reader(folder.path());
    EXPECT_EQ(reader.integerForKey("step"), 199);
    writer.setString("voicePack", "yamete");
    writer.flush();
    // Reads the raw bytes, past both objects, to show that flush() has brought the values to the
    // disk.
    QFile file(folder.iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("step=199")) << saved.constData();
    EXPECT_TRUE(saved.contains("voicePack=yamete")) << saved.constData();
}

TEST(IniUserDefaults, KeysOfEveryShapeReadBackThroughQSettings)
{
    // The keys cover the places where the file's structure could be confused: no group, one group,
    // nested groups, a group named like the default section, and characters that are syntax in a
    // key.
    const std::map<QString, QString> texts = {
        {"plain", "text"},
        {"group/key", "in a section"},
        {"General/key", "in a group called General"},
        {"deep/er/key", "two levels"},
        {"odd key=with;syntax", "value"},
        {QString::fromUtf8("clé 日本"), "unicode key"},
    };
    ConfigFolder folder;
    folder.writeIni(IniFileWriter::iniText(texts));
    // Qt's own parser is the judge here, so the text from iniText() must be valid for QSettings
    // and not just for a matching reader.
    const QSettings reader(folder.iniPath(), QSettings::IniFormat);
    // The count catches keys that were split, merged or added, which the look-ups below would not
    // all notice.
    EXPECT_EQ(reader.allKeys().size(), qsizetype(texts.size()));
    for (const auto& [key, text] : texts)
        EXPECT_EQ(reader.value(key), text) << key.toStdString();
}

// A start and a quit with the settings' filesystem full: the program used to replace Bonkly.ini by an
// empty file and say nothing.
TEST(IniUserDefaults, ANearlyFullDiskKeepsTheOldFileAndRetriesTheValues)
{
    RERUN_IN_PRIVATE_MOUNT_NAMESPACE();
    struct Case
    {
        const char* name;
        long freeBytes;
    };
    // With no free block a new file can hold no data. With 4096 bytes free the first block of a
    // replacement fits and the rest, over 5000 bytes in all, does not, so the save fails halfway.
    for (const Case& c : {Case{"no free block", 0}, Case{"one free block", 4096}}) {
        SCOPED_TRACE(c.name);
        ConfigFolder folder;
        const QString settingsFolder = folder.path() + "/Bonkly";
        ASSERT_EQ(PrivateMountNamespace::mountTmpfs(settingsFolder, 64 * 1024), std::nullopt);
        // Larger than one block, like a file with a long web address in a slap rule.
        const QByteArray old = "[General]\nonboardingComplete=true\ntotalSlapCount=41\nhardSlapAction=\"{"
                               "\\\"websiteURL\\\":\\\"https://example.com/" +
                               QByteArray(5000, 'p') + "\\\"}\"\n";
        folder.writeIni(old);
        // Filled after the old file is written, so that file has its blocks and only later writes
        // run out of space.
        ASSERT_EQ(PrivateMountNamespace::fill(settingsFolder, c.freeBytes), std::nullopt);

        DiagnosticsCapture diagnostics;
        {
            // No flush() in this scope: the destructor stands for the program's quit, and by its
            // end the save must have been tried and its failure logged.
            IniUserDefaults defaults(folder.path());
            ASSERT_EQ(defaults.integerForKey("totalSlapCount"), 41);
            defaults.setBool("launchAtLogin", false);
            defaults.setInteger("totalSlapCount", 42);
        }
        EXPECT_EQ(QFile(folder.iniPath()).size(), old.size());
        ASSERT_TRUE(QFile::exists(folder.iniPath()));
        QFile saved(folder.iniPath());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), old);
        EXPECT_EQ(diagnostics.lines(),
                  std::vector<std::string>{"Could not save settings to " + folder.iniPath().toStdString() +
                                           ": No space left on device"});
        // No half-written temporary file may stay behind; QDir::Hidden makes one with a leading
        // dot show up too.
        EXPECT_EQ(QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden), (QStringList{"Bonkly.ini", "filler"}));

        ASSERT_TRUE(QFile::remove(settingsFolder + "/filler"));
        // A new object after the first is gone must still see 42, although the file just read says
        // 41, so unsaved values have to outlive the object that set them.
        const IniUserDefaults next(folder.path());
        EXPECT_EQ(next.integerForKey("totalSlapCount"), 42) << "the values kept in memory are saved once there is room";
        // This key comes from the old file and was not set again, so the kept values must be
        // merged with the file and not replace it.
        EXPECT_EQ(next.boolForKey("onboardingComplete"), true);
        EXPECT_EQ(next.boolForKey("launchAtLogin"), false);
        EXPECT_TRUE(next.stringForKey("hardSlapAction")->endsWith("ppp\"}"));
        EXPECT_EQ(diagnostics.lines().size(), 1u);
    }
}
