/*
 * Feeds the decoder small sound files, most of them built byte by byte in memory, and checks the
 * 16-bit stereo clip that comes back. The helpers at the top make WAV and MPEG data, and writeFile
 * puts it into a temporary folder because decode takes a path. The tests cover accepted
 * containers, error texts, the length cap, odd input and files cut short. A failed decode gives an
 * empty result and fills the error string, which the assertions print.
 */
#include "platform/audio/AudioDecoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <vector>

namespace {

// A mono WAV file around `data`: format tag 1 is integer PCM, 3 is float.
QByteArray monoWavFile(quint16 formatTag, int sampleRate, quint16 bitsPerSample, const QByteArray& data)
{
    // WAV number fields are little-endian whatever the host, so the value is swapped if needed
    // before its bytes are copied.
    const auto le32 = [](quint32 value) {
        value = qToLittleEndian(value);
        return QByteArray(reinterpret_cast<const char*>(&value), 4);
    };
    const auto le16 = [](quint16 value) {
        value = qToLittleEndian(value);
        return QByteArray(reinterpret_cast<const char*>(&value), 2);
    };
    const quint16 blockAlign = bitsPerSample / 8;
    // The 36 counts what follows the RIFF size field ahead of the samples: 4 bytes of WAVE, 24 of
    // format chunk and 8 of data chunk header. With the first 8 bytes the header is 44 long, and
    // the cut-file test patches fields at fixed offsets in it, so the layout must not shift.
    return "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(formatTag) + le16(1) + le32(sampleRate) +
           le32(sampleRate * blockAlign) + le16(blockAlign) + le16(bitsPerSample) + "data" + le32(data.size()) + data;
}

// A 16-bit mono PCM WAV file of `frames` samples of a 200 Hz sine at half scale.
QByteArray wavFile(int sampleRate, int frames)
{
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        // A peak of 16384 out of 32768 is the 0.5 that the container test expects back.
        const auto sample = static_cast<qint16>(16384 * std::sin(2 * M_PI * 200 * i / sampleRate));
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    return monoWavFile(1, sampleRate, 16, data);
}

// A 32-bit float mono WAV file at the mixer rate holding `samples`.
QByteArray floatWavFile(const std::vector<float>& samples)
{
    const QByteArray data(reinterpret_cast<const char*>(samples.data()),
                          static_cast<qsizetype>(samples.size() * sizeof(float)));
    return monoWavFile(3, AudioClip::sampleRate, 32, data);
}

// `count` MPEG-1 Layer II frames at 48 kHz and 32 kbit/s that carry silence: a header, then no allocated bits.
QByteArray layerTwoFrames(int count, bool mono)
{
    // The top two bits of the fourth byte hold the channel mode: 11 is mono, 00 is stereo.
    const char header[] = {'\xFF', '\xFD', '\x14', mono ? '\xC0' : '\x00'};
    QByteArray frame(header, sizeof header);
    // A frame is 144 * 32000 / 48000 = 96 bytes long, so 92 zeros follow the 4-byte header. Any
    // other length would put the next header where a decoder does not look for it.
    frame.append(144 * 32000 / 48000 - frame.size(), '\0');
    return frame.repeated(count);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    // The file is flushed and closed when this object goes out of scope, so the returned path is
    // ready to be decoded.
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return file.fileName();
}

float peak(const AudioClip& clip)
{
    // Takes the loudest sample over both channels as a fraction of full scale; a clip without
    // samples gives 0.
    float loudest = 0.0f;
    for (const std::int16_t sample : clip.samples)
        loudest = std::max(loudest, std::fabs(static_cast<float>(sample) / AudioClip::fullScale));
    return loudest;
}

} // namespace

TEST(AudioDecoder, DecodesEachSupportedContainerToStereoAtTheMixerRate)
{
    QTemporaryDir dir;
    const QString aiff = QStringLiteral(BONKLY_TEST_FIXTURES) + "/audio/tone.aiff";
    // A copy under an upper-case suffix shows that the extension is matched without regard to
    // case.
    QFile::copy(aiff, dir.filePath("tone.AIF"));
    struct Case
    {
        const char* name;
        QString path;
        double seconds;
        float peak;
    };
    // 4000 frames at 8000 Hz last 0.5 seconds. A length of 0 means that length and peak are not
    // compared, and the clip only has to be audible.
    const Case cases[] = {
        {"16-bit PCM WAV at 8 kHz", writeFile(dir, "square.wav", wavFile(8000, 4000)), 0.5, 0.5f},
        {"AIFF", aiff, 0.1, 0.5f},
        {"AIFF named .AIF", dir.filePath("tone.AIF"), 0.1, 0.5f},
        {"built-in ADPCM clip", QStringLiteral(BONKLY_RESOURCES) + "/audio/combo/01.wav", 0.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto clip = AudioDecoder::decode(c.path, &error);
        // Stops the whole test, later cases included, because the lines below dereference the
        // clip.
        ASSERT_TRUE(clip) << error.toStdString();
        EXPECT_EQ(clip->samples.size() % 2, 0u);
        EXPECT_GT(peak(*clip), 0.1f);
        if (c.seconds > 0) {
            // Allows a hundredth of a second either way, since resampling may not give an exact
            // frame count.
            EXPECT_NEAR(clip->frameCount(), c.seconds * AudioClip::sampleRate, 0.01 * AudioClip::sampleRate);
            EXPECT_NEAR(peak(*clip), c.peak, 0.1f);
        }
    }
}

TEST(AudioDecoder, FailuresComeWithADescription)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QString path;
        const char* description; // empty: any description
    };
    // The .ogg file holds valid WAV data, so it is refused for its name and not for its contents.
    const Case cases[] = {
        {"missing file", dir.filePath("missing.wav"), "No such file or directory"},
        {"text named .wav", writeFile(dir, "notes.wav", "these are not sounds\n"), ""},
        {"unsupported extension", writeFile(dir, "tone.ogg", wavFile(8000, 800)), "unsupported file type"},
        {"no samples", writeFile(dir, "empty.wav", wavFile(8000, 0)), ""},
        {"colon in the name is a file, not a protocol", dir.filePath("http:x.wav"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(AudioDecoder::decode(c.path, &error));
        EXPECT_FALSE(error.isEmpty());
        if (*c.description) {
            EXPECT_EQ(error.toStdString(), c.description);
        }
    }
}

TEST(AudioDecoder, LongFilesAreCutAtTheCap)
{
    QTemporaryDir dir;
    const int sampleRate = 8000;
    // Five seconds more than the cap, so the exact frame count expected below can only come from
    // cutting.
    const auto frames = static_cast<int>((AudioDecoder::maximumSeconds + 5) * sampleRate);
    QString error;
    const auto clip = AudioDecoder::decode(writeFile(dir, "long.wav", wavFile(sampleRate, frames)), &error);
    ASSERT_TRUE(clip) << error.toStdString();
    EXPECT_EQ(clip->frameCount(), static_cast<std::size_t>(AudioDecoder::maximumSeconds * AudioClip::sampleRate));
}

TEST(AudioDecoder, OddFilesDecodeToFiniteSoundOfTheRightLength)
{
    QTemporaryDir dir;
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const auto cap = static_cast<std::size_t>(AudioDecoder::maximumSeconds * AudioClip::sampleRate);
    QByteArray damagedFrame = layerTwoFrames(1, false);
    damagedFrame[2] = '\xF4'; // a bit-rate index that does not exist
    struct Case
    {
        const char* name;
        QString path;
        std::size_t frames;
        std::size_t slack = 0; // frames that may be missing
    };
    // Each MPEG frame decodes to 1152 sample frames, so 8 + 8 + 8 of them give 27648. In the
    // damaged file, 17 frames are the upper limit and 15 still pass, which leaves room to lose the
    // bad frame and one neighbour. The last file would run for 8000 seconds if it were converted
    // whole.
    const Case cases[] = {
        {"MP3 frames switching from stereo to mono and back",
         writeFile(dir, "switching.mp3", layerTwoFrames(8, false) + layerTwoFrames(8, true) + layerTwoFrames(8, false)),
         24 * 1152},
        {"a damaged MP3 frame between intact ones",
         writeFile(dir, "damaged.mp3", layerTwoFrames(8, false) + damagedFrame + layerTwoFrames(8, false)),
         17 * 1152,
         2 * 1152},
        {"float samples that are not numbers",
         writeFile(dir, "float.wav", floatWavFile({0.5f, nan, infinity, -infinity, -0.5f})),
         5},
        {"one sample a second, far past the cap once converted", writeFile(dir, "slow.wav", wavFile(1, 8000)), cap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QString error;
        const auto clip = AudioDecoder::decode(c.path, &error);
        ASSERT_TRUE(clip) << error.toStdString();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LE(clip->frameCount(), c.frames);
        EXPECT_GE(clip->frameCount(), c.frames - c.slack);
        // ru_maxrss is the highest memory use of the process so far and never falls, so the
        // difference shows only growth beyond earlier peaks. The limit is 256 MB, which makes the
        // slow file fail if the cap is applied only after all of it has been converted.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes taken at the peak";
    }

    QString error;
    const auto notNumbers = AudioDecoder::decode(dir.filePath("float.wav"), &error);
    ASSERT_TRUE(notNumbers) << error.toStdString();
    // Five mono samples become five left and right pairs: 0.5 is 16384, and NaN and both
    // infinities are 0.
    const std::vector<std::int16_t> expected = {16384, 16384, 0, 0, 0, 0, 0, 0, -16384, -16384};
    EXPECT_EQ(notNumbers->samples, expected) << "samples that are not numbers become silence";
}

TEST(AudioDecoder, AWavFileCutMidSamplePlaysEveryWholeFrameBeforeTheCut)
{
    QTemporaryDir dir;
    constexpr int frames = 1000;
    const QByteArray whole = wavFile(AudioClip::sampleRate, frames);
    // Each mono frame takes 2 bytes, so what remains is the header length, from which the cuts
    // below are measured.
    const qsizetype header = whole.size() - frames * 2;
    QByteArray stereo = whole;
    // The same bytes read as two channels, so a frame is four bytes.
    const quint32 stereoByteRate = qToLittleEndian(quint32(AudioClip::sampleRate * 4));
    // Offset 22 is the channel count, 28 the byte rate and 32 the bytes per frame. All three have
    // to agree for the data to read as stereo.
    stereo[22] = 2;
    stereo.replace(28, 4, QByteArray(reinterpret_cast<const char*>(&stereoByteRate), 4));
    stereo[32] = 4;
    struct Case
    {
        const char* name;
        QByteArray contents;
        std::size_t frames;
    };
    // 2 * 600 + 1 bytes hold 600 mono frames and half a sample, which has to be dropped. The
    // second case also writes that odd size, 1201 or 0x04B1, into the data size field just before
    // the samples. In stereo, 4 * 300 + 3 bytes leave 300 whole frames.
    const Case cases[] = {
        {"mono, header promising more", whole.first(header + 2 * 600 + 1), 600},
        {"mono, data size odd",
         whole.first(header + 2 * 600 + 1).replace(header - 4, 4, QByteArray("\xB1\x04\0\0", 4)),
         600},
        {"stereo, cut inside a frame", stereo.first(header + 4 * 300 + 3), 300},
        {"three frames and a half", whole.first(header + 7), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto clip = AudioDecoder::decode(writeFile(dir, "cut.wav", c.contents), &error);
        ASSERT_TRUE(clip) << error.toStdString();
        EXPECT_EQ(clip->frameCount(), c.frames);
        // The sine starts at zero, so even the three-frame case passes only if a later frame was
        // decoded.
        EXPECT_GT(peak(*clip), 0.0f);
    }
}
