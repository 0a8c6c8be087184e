#include "platform/audio/AudioDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

struct FormatCloser
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerFreer
{
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct PacketFreer
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

constexpr std::size_t maximumFrames = static_cast<std::size_t>(AudioDecoder::maximumSeconds * AudioClip::sampleRate);

QString describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

const AVInputFormat* demuxerFor(const QString& filePath)
{
    const QString extension = QFileInfo(filePath).suffix().toLower();
    if (extension == "mp3")
        return av_find_input_format("mp3");
    if (extension == "wav")
        return av_find_input_format("wav");
    if (extension == "m4a")
        return av_find_input_format("mp4");
    if (extension == "aiff" || extension == "aif")
        return av_find_input_format("aiff");
    return nullptr;
}

FormatPtr openFile(const QString& filePath, QString* error)
{
    // The name came from a folder listing that could not read it: there is no way to open it by that name.
    if (filePath.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(filePath)) {
        *error = "the file name is not valid UTF-8";
        return nullptr;
    }
    const AVInputFormat* demuxer = demuxerFor(filePath);
    if (!demuxer) {
        *error = "unsupported file type";
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    // The "file:" prefix keeps a path with a colon from being read as another protocol.
    const QByteArray url = "file:" + QFile::encodeName(filePath);
    const int result = avformat_open_input(&context, url.constData(), demuxer, &options);
    av_dict_free(&options);
    if (result < 0) {
        *error = describe(result);
        return nullptr;
    }
    FormatPtr format(context);
    if (const int info = avformat_find_stream_info(context, nullptr); info < 0) {
        *error = describe(info);
        return nullptr;
    }
    return format;
}

CodecPtr openDecoder(AVFormatContext* format, int* streamIndex, QString* error)
{
    const AVCodec* codec = nullptr;
    *streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (*streamIndex < 0) {
        *error = *streamIndex == AVERROR_DECODER_NOT_FOUND ? "no decoder for the audio stream" : "no audio stream";
        return nullptr;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != *streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    CodecPtr decoder(avcodec_alloc_context3(codec));
    int result = avcodec_parameters_to_context(decoder.get(), format->streams[*streamIndex]->codecpar);
    if (result >= 0)
        result = avcodec_open2(decoder.get(), codec, nullptr);
    if (result < 0) {
        *error = describe(result);
        return nullptr;
    }
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&decoder->ch_layout, decoder->ch_layout.nb_channels);
    return decoder;
}

ResamplerPtr openResampler(const AVChannelLayout& layout, int sampleFormat, int sampleRate, QString* error)
{
    SwrContext* context = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int result = swr_alloc_set_opts2(&context,
                                     &stereo,
                                     AV_SAMPLE_FMT_FLT,
                                     AudioClip::sampleRate,
                                     // Only read; this FFmpeg declares it without const.
                                     const_cast<AVChannelLayout*>(&layout),
                                     static_cast<AVSampleFormat>(sampleFormat),
                                     sampleRate,
                                     0,
                                     nullptr);
    ResamplerPtr resampler(context);
    // A mono clip sounds at full level on both sides rather than 3 dB down as a centre channel.
    static constexpr double monoToStereo[] = {1.0, 1.0};
    if (result >= 0 && layout.nb_channels == 1)
        result = swr_set_matrix(context, monoToStereo, 1);
    if (result >= 0)
        result = swr_init(context);
    if (result < 0) {
        *error = describe(result);
        return nullptr;
    }
    return resampler;
}

// Rounds to 16 bits; a sample that is not a number (a float file can hold NaN or infinity) becomes silence.
std::int16_t toSample(float value)
{
    if (!std::isfinite(value))
        return 0;
    const float scaled = std::clamp(value * AudioClip::fullScale, -32768.0f, 32767.0f);
    // Rounded half away from zero by hand: a call to lrint per sample doubled the time of a long clip.
    return static_cast<std::int16_t>(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
}

// Appends converted frames; a null frame drains the resampler. The resampler writes floats into `scratch`,
// which are checked and narrowed here, so no non-finite value can reach the mixer.
bool appendConverted(
    SwrContext* resampler, const AVFrame* frame, AudioClip& clip, std::vector<float>& scratch, QString* error)
{
    const int inputFrames = frame ? frame->nb_samples : 0;
    // Never more than the cap leaves: at a tiny sample rate one packet would otherwise become gigabytes.
    const auto left = static_cast<int>(maximumFrames - std::min(clip.frameCount(), maximumFrames));
    const int wanted = swr_get_out_samples(resampler, inputFrames);
    const int room = wanted < 0 ? left : std::min(wanted, left);
    if (room <= 0)
        return true;
    scratch.resize(static_cast<std::size_t>(room) * AudioClip::channelCount);
    auto* out = reinterpret_cast<uint8_t*>(scratch.data());
    const int converted = swr_convert(
        resampler, &out, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputFrames);
    if (converted < 0) {
        *error = describe(converted);
        return false;
    }
    const std::size_t used = clip.samples.size();
    const std::size_t count = static_cast<std::size_t>(converted) * AudioClip::channelCount;
    clip.samples.resize(used + count);
    std::int16_t* out16 = clip.samples.data() + used;
    for (std::size_t i = 0; i < count; ++i)
        out16[i] = toSample(scratch[i]);
    return true;
}

bool sameInput(SwrContext* resampler, const AVFrame* frame)
{
    AVChannelLayout layout{};
    int64_t sampleRate = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    const bool same = av_opt_get_chlayout(resampler, "in_chlayout", 0, &layout) >= 0 &&
                      av_opt_get_int(resampler, "in_sample_rate", 0, &sampleRate) >= 0 &&
                      av_opt_get_sample_fmt(resampler, "in_sample_fmt", 0, &sampleFormat) >= 0 &&
                      layout.nb_channels == frame->ch_layout.nb_channels && sampleRate == frame->sample_rate &&
                      sampleFormat == frame->format;
    av_channel_layout_uninit(&layout);
    return same;
}

// The decoder may change format mid-stream (MP3 frames switch between stereo and mono), and the resampler
// reads as many planes as it was set up for; so a new one takes over once the old one has given up its rest.
bool followFormat(
    ResamplerPtr& resampler, const AVFrame* frame, AudioClip& clip, std::vector<float>& scratch, QString* error)
{
    if (sameInput(resampler.get(), frame))
        return true;
    if (!appendConverted(resampler.get(), nullptr, clip, scratch, error))
        return false;
    resampler = openResampler(frame->ch_layout, frame->format, frame->sample_rate, error);
    return resampler != nullptr;
}

// Receives every frame the decoder has ready; false on a decoding error.
bool drainDecoder(AVCodecContext* decoder,
                  ResamplerPtr& resampler,
                  AVFrame* frame,
                  AudioClip& clip,
                  std::vector<float>& scratch,
                  QString* error)
{
    while (clip.frameCount() < maximumFrames) {
        const int result = avcodec_receive_frame(decoder, frame);
        // The decoder drops what is left of a damaged packet (a WAV file cut inside a sample) after handing
        // over its whole frames; those still play.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF || result == AVERROR_INVALIDDATA)
            return true;
        if (result < 0) {
            *error = describe(result);
            return false;
        }
        const bool converted = followFormat(resampler, frame, clip, scratch, error) &&
                               appendConverted(resampler.get(), frame, clip, scratch, error);
        av_frame_unref(frame);
        if (!converted)
            return false;
    }
    return true;
}

bool decodeStream(AVFormatContext* format,
                  int streamIndex,
                  AVCodecContext* decoder,
                  ResamplerPtr& resampler,
                  AudioClip& clip,
                  QString* error)
{
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::vector<float> scratch;
    while (clip.frameCount() < maximumFrames && av_read_frame(format, packet.get()) >= 0) {
        const bool ours = packet->stream_index == streamIndex;
        const int sent = ours ? avcodec_send_packet(decoder, packet.get()) : 0;
        av_packet_unref(packet.get());
        // A damaged packet costs only its own sound, as in any player; the rest of the clip still plays.
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
            *error = describe(sent);
            return false;
        }
        if (ours && !drainDecoder(decoder, resampler, frame.get(), clip, scratch, error))
            return false;
    }
    avcodec_send_packet(decoder, nullptr);
    return drainDecoder(decoder, resampler, frame.get(), clip, scratch, error) &&
           appendConverted(resampler.get(), nullptr, clip, scratch, error);
}

// Room for the whole clip at once when the file tells its length: growing by doubling would hold up to three
// times a long clip's size at its peak, with several clips decoding side by side.
void reserveFor(const AVFormatContext* format, int streamIndex, AudioClip& clip)
{
    const AVStream* stream = format->streams[streamIndex];
    double seconds = 0.0;
    if (stream->duration > 0 && stream->time_base.den > 0)
        seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format->duration > 0)
        seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    const double frames = std::min(seconds * 1.01 * AudioClip::sampleRate + 4096.0, double(maximumFrames));
    if (frames > 0)
        clip.samples.reserve(static_cast<std::size_t>(frames) * AudioClip::channelCount);
}

} // namespace

std::shared_ptr<const AudioClip> AudioDecoder::decode(const QString& filePath, QString* errorDescription)
{
    // Failures are reported through the description; FFmpeg's own chatter would bypass our diagnostics.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    QString error;
    auto clip = std::make_shared<AudioClip>();
    int streamIndex = -1;
    FormatPtr format = openFile(filePath, &error);
    CodecPtr decoder = format ? openDecoder(format.get(), &streamIndex, &error) : nullptr;
    ResamplerPtr resampler =
        decoder ? openResampler(decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, &error) : nullptr;
    if (resampler)
        reserveFor(format.get(), streamIndex, *clip);
    if (resampler && decodeStream(format.get(), streamIndex, decoder.get(), resampler, *clip, &error)) {
        // A guess that was too high would hold memory for the whole life of the clip.
        if (clip->samples.capacity() > clip->samples.size() + clip->samples.size() / 16)
            clip->samples.shrink_to_fit();
        if (clip->frameCount() > 0)
            return clip;
        error = "the file holds no sound";
    }
    if (errorDescription)
        *errorDescription = error;
    return nullptr;
}
