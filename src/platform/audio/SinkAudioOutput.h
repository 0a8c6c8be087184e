#pragma once

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"

#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

class QAudioDevice;
class QAudioSink;
class QIODevice;
class QTimer;

// The Linux sound output: one stream on the default device, opened at construction and kept open, fed from
// a mixer on the "bonkly.audio" thread. Created and called on the main thread.
//
// Latency: while nothing sounds the stream is left to run dry and no timer runs, so a voice started from
// silence is rendered and written the moment the audio thread wakes, without queued silence ahead of it.
// While voices sound, a short timer keeps the small buffer full.
// Without an output device it logs one line and every voice plays silently.
// Voices must not outlive the output that loaded them.
class SinkAudioOutput final : public AudioOutput
{
public:
    SinkAudioOutput();
    ~SinkAudioOutput() override;
    SinkAudioOutput(const SinkAudioOutput&) = delete;
    SinkAudioOutput& operator=(const SinkAudioOutput&) = delete;

    std::shared_ptr<const AudioClip> decode(const QString& filePath, QString* errorDescription) const override;
    std::shared_ptr<AudioVoice> voice(std::shared_ptr<const AudioClip> clip) override;

private:
    void openStream(const QAudioDevice& device);
    void closeStream();
    void wake();
    void feed();
    void write();
    void dropStream();
    void reportSilence(const char* reason);

    std::shared_ptr<AudioMixer> m_mixer;
    QThread m_thread;
    QObject* m_context = nullptr;
    // Audio thread only:
    QAudioSink* m_sink = nullptr;
    QIODevice* m_stream = nullptr;
    QTimer* m_refill = nullptr;
    bool m_int16 = false;
    std::vector<float> m_mixBuffer;
    std::vector<qint16> m_intBuffer;
    // Set when a wake-up is already queued, so rapid plays post one event.
    std::atomic<bool> m_wakePending = false;
    std::atomic<bool> m_silenceReported = false;
};
