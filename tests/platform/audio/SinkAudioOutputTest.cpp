#include "platform/audio/SinkAudioOutput.h"

#include "support/DiagnosticsCapture.h"
#include "support/PulseNullSink.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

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
