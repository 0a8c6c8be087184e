/*
 * Plays the part of the audio output in tests: decoding is real, but sound is replaced by lists a
 * test can read. decode() remembers each clip's file name under the clip's address, and voice()
 * looks that name up to label the voice. Voices write their plays to a list they share with the
 * output, so it stays alive as long as either does. writeClip() makes the input files.
 */
#include "RecordingOutput.h"

#include "platform/audio/AudioDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

class RecordingVoice final : public AudioVoice
{
public:
    RecordingVoice(QString file, std::shared_ptr<std::vector<RecordingOutput::Play>> plays)
        : m_file(std::move(file))
        , m_plays(std::move(plays))
    {}

    void play(float volume) override { m_plays->push_back({m_file, volume}); }

private:
    QString m_file;
    std::shared_ptr<std::vector<RecordingOutput::Play>> m_plays;
};

QByteArray littleEndian(quint32 value, int bytes)
{
    // After the conversion the low-order bytes come first in memory, so taking the first 2 or 4
    // gives the field. `bytes` must not exceed 4. For example, 196 in 4 bytes is C4 00 00 00.
    value = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&value), bytes);
}

} // namespace

std::shared_ptr<const AudioClip> RecordingOutput::decode(const QString& filePath, QString* errorDescription) const
{
    // Decoding stays outside the lock, so parallel decodes hold each other up only while recording
    // names.
    std::shared_ptr<const AudioClip> clip = AudioDecoder::decode(filePath, errorDescription);
    std::lock_guard lock(m_mutex);
    m_decoded.push_back(QFileInfo(filePath).fileName());
    if (clip)
        m_names[clip.get()] = QFileInfo(filePath).fileName();
    return clip;
}

std::shared_ptr<AudioVoice> RecordingOutput::voice(std::shared_ptr<const AudioClip> clip)
{
    QString name;
    {
        std::lock_guard lock(m_mutex);
        // A clip that decode() did not return gets an empty name here.
        name = m_names[clip.get()];
    }
    loaded.push_back(name);
    return std::make_shared<RecordingVoice>(name, plays);
}

std::vector<QString> RecordingOutput::decoded() const
{
    std::lock_guard lock(m_mutex);
    return m_decoded;
}

void RecordingOutput::clearDecoded()
{
    std::lock_guard lock(m_mutex);
    m_decoded.clear();
}

QString writeClip(const QString& path)
{
    // 160 bytes are 80 mono 16-bit samples, 10 ms at 8000 Hz.
    const QByteArray samples(160, '\x40');
    const QByteArray wav = "RIFF" + littleEndian(36 + samples.size(), 4) + "WAVEfmt " + littleEndian(16, 4) +
                           littleEndian(1, 2) + littleEndian(1, 2) + littleEndian(8000, 4) + littleEndian(16000, 4) +
                           littleEndian(2, 2) + littleEndian(16, 2) + "data" + littleEndian(samples.size(), 4) +
                           samples;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(wav);
    return path;
}
