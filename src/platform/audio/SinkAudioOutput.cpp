#include "platform/audio/SinkAudioOutput.h"

#include "common/Diagnostics.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/MixerVoice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <cmath>
#include <string>

namespace {

// A voice started over a sounding one queues behind what is already written, so the buffer is kept short, but
// not shorter: the sound server takes a stream's buffer in bursts, and below about 15 ms a steady tone already
// breaks up on a null sink. The refill timer runs several times per buffer so a late wake-up still finds sound.
constexpr int bufferMilliseconds = 15;
constexpr int refillMilliseconds = 3;

QAudioFormat streamFormat(QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(AudioClip::sampleRate);
    format.setChannelCount(AudioClip::channelCount);
    format.setSampleFormat(sampleFormat);
    return format;
}

} // namespace

SinkAudioOutput::SinkAudioOutput()
    : m_mixer(std::make_shared<AudioMixer>())
{
    m_thread.setObjectName("bonkly.audio");
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start(QThread::HighestPriority);
    // The device list is read here, on the main thread; the stream itself belongs to the audio thread.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QMetaObject::invokeMethod(
        m_context, [this, device] { openStream(device); }, Qt::BlockingQueuedConnection);
}

SinkAudioOutput::~SinkAudioOutput()
{
    QMetaObject::invokeMethod(
        m_context, [this] { closeStream(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

std::shared_ptr<const AudioClip> SinkAudioOutput::decode(const QString& filePath, QString* errorDescription) const
{
    return AudioDecoder::decode(filePath, errorDescription);
}

std::shared_ptr<AudioVoice> SinkAudioOutput::voice(std::shared_ptr<const AudioClip> clip)
{
    return std::make_shared<MixerVoice>(m_mixer, std::move(clip), [this] { wake(); });
}

void SinkAudioOutput::openStream(const QAudioDevice& device)
{
    if (device.isNull()) {
        reportSilence("no output device");
        return;
    }
    QAudioFormat format = streamFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        format = streamFormat(QAudioFormat::Int16);
        m_int16 = true;
    }
    m_sink = new QAudioSink(device, format, m_context);
    m_sink->setBufferSize(format.bytesForDuration(bufferMilliseconds * 1000));
    QObject::connect(m_sink, &QAudioSink::stateChanged, m_context, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError)
            dropStream();
    });
    m_stream = m_sink->start();
    if (!m_stream || m_sink->error() != QAudio::NoError) {
        reportSilence("the stream did not open");
        m_stream = nullptr;
        return;
    }
    m_refill = new QTimer(m_context);
    m_refill->setTimerType(Qt::PreciseTimer);
    m_refill->setInterval(refillMilliseconds);
    QObject::connect(m_refill, &QTimer::timeout, m_context, [this] { feed(); });
}

void SinkAudioOutput::closeStream()
{
    delete m_refill;
    m_refill = nullptr;
    m_stream = nullptr;
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
}

void SinkAudioOutput::wake()
{
    if (m_wakePending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_wakePending = false;
            feed();
        },
        Qt::QueuedConnection);
}

void SinkAudioOutput::feed()
{
    if (!m_stream)
        return;
    const qsizetype bytesPerFrame = AudioClip::channelCount * (m_int16 ? sizeof(qint16) : sizeof(float));
    const qsizetype bytesFree = m_sink->bytesFree();
    // A stream the server has killed (its sink went away) reads as -1 here while the sink still claims to be active.
    if (bytesFree < 0) {
        dropStream();
        return;
    }
    const qsizetype frames = bytesFree / bytesPerFrame;
    bool sounding = true;
    if (frames > 0) {
        m_mixBuffer.resize(static_cast<std::size_t>(frames) * AudioClip::channelCount);
        sounding = m_mixer->render(m_mixBuffer.data(), static_cast<std::size_t>(frames));
        write();
    }
    if (!sounding)
        m_refill->stop();
    else if (!m_refill->isActive())
        m_refill->start();
}

void SinkAudioOutput::write()
{
    if (!m_int16) {
        m_stream->write(reinterpret_cast<const char*>(m_mixBuffer.data()),
                        static_cast<qint64>(m_mixBuffer.size() * sizeof(float)));
        return;
    }
    m_intBuffer.resize(m_mixBuffer.size());
    for (std::size_t i = 0; i < m_mixBuffer.size(); ++i)
        m_intBuffer[i] = static_cast<qint16>(std::lrint(m_mixBuffer[i] * 32767.0f));
    m_stream->write(reinterpret_cast<const char*>(m_intBuffer.data()),
                    static_cast<qint64>(m_intBuffer.size() * sizeof(qint16)));
}

// The stream is gone for good: voices play silently from now on, and no refill timer is left waking the thread
// for a stream that takes nothing.
void SinkAudioOutput::dropStream()
{
    m_stream = nullptr;
    if (m_refill)
        m_refill->stop();
    reportSilence("the stream failed");
}

void SinkAudioOutput::reportSilence(const char* reason)
{
    if (!m_silenceReported.exchange(true))
        Diagnostics::log(std::string("Audio output unavailable (") + reason + "); sounds play silently");
}
