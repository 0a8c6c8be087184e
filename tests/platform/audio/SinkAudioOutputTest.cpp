#include "platform/audio/SinkAudioOutput.h"

#include "support/DiagnosticsCapture.h"
#include "support/PulseNullSink.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

// The sound server is chosen when the first audio client of a process starts, so each of these tests needs a
// process of its own, which is how CTest runs them.

namespace {

const QString clip = QStringLiteral(BONKLY_RESOURCES) + "/audio/pain/01.wav";

double steadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

TEST(SinkAudioOutput, WithoutASoundServerLogsOnceAndPlaysSilently)
{
    QTemporaryDir nowhere;
    const QByteArray server = "unix:" + nowhere.filePath("no-server").toUtf8();
    ::setenv("PULSE_SERVER", server.constData(), 1);
    DiagnosticsCapture capture;
    {
        SinkAudioOutput output;
        QString error;
        const auto voice = output.load(clip, &error);
        ASSERT_TRUE(voice) << error.toStdString();
        voice->play(1.0f);
        voice->play(0.5f);
    }
    ::unsetenv("PULSE_SERVER");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind("Audio output unavailable (", 0), 0u) << capture.lines()[0];
}

TEST(SinkAudioOutput, PlayedClipReachesTheNullSinkMonitorAndNothingBefore)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.isRunning()) << sink.failure();
    ASSERT_TRUE(sink.startRecording()) << sink.failure();
    DiagnosticsCapture capture;
    SinkAudioOutput output;
    QString error;
    const auto voice = output.load(clip, &error);
    ASSERT_TRUE(voice) << error.toStdString();

    EXPECT_FALSE(sink.waitForSound(steadyNow(), 0.5)) << "the open stream is silent until a voice plays";
    EXPECT_EQ(sink.loudFrames(), 0u);

    const double played = steadyNow();
    voice->play(1.0f);
    const auto heard = sink.waitForSound(played, 10.0);
    ASSERT_TRUE(heard);
    EXPECT_GE(*heard, played - 0.005);
    EXPECT_TRUE(capture.lines().empty()) << capture.raw();
}

namespace {

// Times the "bonkly.audio" thread has gone to sleep so far (each wake-up ends in one), or -1 without it.
long audioThreadSleeps()
{
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "bonkly.audio")
            continue;
        QFile status("/proc/self/task/" + task + "/status");
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return -1;
}

} // namespace

TEST(SinkAudioOutput, LosingTheSinkLogsOnceAndLeavesTheAudioThreadAtRest)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.isRunning()) << sink.failure();
    DiagnosticsCapture capture;
    SinkAudioOutput output;
    QString error;
    const auto voice = output.load(clip, &error);
    ASSERT_TRUE(voice) << error.toStdString();
    voice->play(1.0f);

    ASSERT_EQ(QProcess::execute("pactl", {"unload-module", "module-null-sink"}), 0);
    const double unloaded = steadyNow();
    while (capture.lines().empty() && steadyNow() - unloaded < 10.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "Audio output unavailable (the stream failed); sounds play silently");

    voice->play(1.0f);
    const long before = audioThreadSleeps();
    ASSERT_GE(before, 0);
    // A window to count wake-ups in: the sink's own timer wakes the thread about every 20 ms, a refill timer left
    // running would add one every 5 ms.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(audioThreadSleeps() - before, 125);
    EXPECT_EQ(capture.lines().size(), 1u);
}
