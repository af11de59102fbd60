// The game's stream decoder on FFmpeg: libavformat reads the bounded source through a custom I/O
// context, libavcodec decodes, swscale writes pictures into surfaces and swresample turns the sound into
// 16-bit PCM for the mixer.
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/plat_bink_internal.h"

namespace {
constexpr int IO_BUFFER_BYTES = 32768;
constexpr uint32_t MAX_SIDE = 4096;
// Upper bound for both ways of learning the length: the container's own count and
// CountVideoPackets. Open refuses anything above it.
constexpr uint32_t MAX_FRAMES = 1000000;
// A frame is at most this many packets away: a damaged file cannot keep one DoFrame reading for good.
constexpr int MAX_PACKETS_PER_FRAME = 4096;
// Only the containers and codecs the game's media and the tests use are ever probed or opened.
constexpr const char* FORMATS = "bink,nut";
constexpr const char* CODECS = "binkvideo,binkaudio_rdft,binkaudio_dct,rawvideo,pcm_s16le,pcm_u8";

// The last return is the fallback for every other format, so it is right only for XRGB8888, the
// third format Plat_BinkSupportsFormat accepts. A new surface format needs its own line here.
AVPixelFormat SurfaceFormat(const SPlatPixelFormat& f) {
    if (f == Plat_FormatRGB565()) return AV_PIX_FMT_RGB565LE;
    if (f == Plat_FormatRGB555()) return AV_PIX_FMT_RGB555LE;
    return AV_PIX_FMT_BGR0;  // XRGB8888 in little-endian memory
}

// Open builds the FFmpeg chain and fills mSummary, then each DoFrame reads packets until one
// picture is decoded into mpPicture, queueing the sound packets it passes on the way.
// CopyToSurface converts whatever picture is held and can be called repeatedly. The I/O context
// keeps a raw pointer to this object, so it must stay at one address while the format is open.
class CFFmpegBink final : public CPlatBinkBase {
public:
    using CPlatBinkBase::CPlatBinkBase;
    // Also runs after an Open that failed halfway: each of these calls accepts a null pointer.
    ~CFFmpegBink() override {
        CloseFormat();
        av_frame_free(&mpPicture);
        av_frame_free(&mpSoundFrame);
        av_packet_free(&mpPacket);
        sws_freeContext(mpSws);
        swr_free(&mpSwr);
    }

    bool Open(std::string& error) {
        mpPacket = av_packet_alloc();
        mpPicture = av_frame_alloc();
        mpSoundFrame = av_frame_alloc();
        if (!mpPacket || !mpPicture || !mpSoundFrame) {
            error = "out of memory";
            return false;
        }
        if (!OpenFormat(error)) return false;
        AVStream* pVideo = mpFormat->streams[mVideoIndex];
        uint64_t frames = pVideo->nb_frames > 0 ? uint64_t(pVideo->nb_frames) : 0;
        // A count of zero means unknown. Counting reads the file to its end, so the format has to
        // be reopened before playback can start from the first packet.
        if (frames == 0) {
            // The container does not say: count the picture packets once, then start again.
            frames = CountVideoPackets();
            // This frees the streams, so pVideo dangles from here on and must not be used again.
            CloseFormat();
            if (!OpenFormat(error)) return false;
        }
        if (frames == 0 || frames > MAX_FRAMES) {
            error = "bad frame count";
            return false;
        }
        mSummary.mFrames = uint32_t(frames);
        // Has to come last: it creates the sound stream from the rate and channels in mSummary and
        // starts the frame clock, which would otherwise run while the packets were still being
        // counted.
        Begin();
        return true;
    }

    // Returns true once one picture packet has been dealt with, false at the end or on a decoding
    // error. Sound packets met before the picture are decoded and queued in file order.
    bool DoFrame() override {
        for (int i = 0; i < MAX_PACKETS_PER_FRAME; ++i) {
            int r = mEnded ? AVERROR_EOF : av_read_frame(mpFormat, mpPacket);
            if (r < 0) {
                // Any failed read, an I/O error included, counts as the end, and the file is not
                // read again. The null packet puts the decoder into draining; a later call's null
                // packet is refused, so that call returns false and leaves mpPicture as it was.
                mEnded = true;
                // Whatever the decoder still holds is the last picture.
                if (mVideo && avcodec_send_packet(mpVideoCodec, nullptr) >= 0 &&
                    avcodec_receive_frame(mpVideoCodec, mpPicture) == 0)
                    return true;
                return false;
            }
            const int index = mpPacket->stream_index;
            if (index == mAudioIndex && mpAudioCodec) {
                DecodeSound();
            } else if (index == mVideoIndex) {
                // With the picture switched off, the packet still counts as a frame but is not
                // decoded, so mpPicture keeps its earlier content.
                if (!mVideo) {
                    av_packet_unref(mpPacket);
                    return true;
                }
                r = avcodec_send_packet(mpVideoCodec, mpPacket);
                av_packet_unref(mpPacket);
                if (r < 0 && r != AVERROR(EAGAIN)) return false;
                r = avcodec_receive_frame(mpVideoCodec, mpPicture);
                if (r == 0) {
                    if (mCurrent == mSummary.mFrames) DrainSound();
                    return true;
                }
                // EAGAIN means the decoder wants more input before it can give a picture, so
                // reading goes on; any other error ends the call.
                if (r != AVERROR(EAGAIN)) return false;
                continue;
            }
            // Reached by sound packets and by those of other streams. DecodeSound has already
            // released its packet, and releasing an empty one again does nothing.
            av_packet_unref(mpPacket);
        }
        return false;
    }

    PlatResult CopyToSurface(IPlatSurface& surface) override {
        return WithLockedSurface(surface, [&](const SPlatLock& lock) {
            const int w = mpPicture->width, h = mpPicture->height;
            // A frame without a decoded picture has format -1, so the surface is cleared to black.
            // Only the visible bytes of each row are written: 640 pixels at 16 bits are 1280
            // bytes, however large the pitch is.
            if (mpPicture->format < 0 || w <= 0 || h <= 0) {
                for (uint32_t y = 0; y < lock.mHeight; ++y)
                    std::fill_n(lock.mpPixels + size_t(y) * size_t(lock.mPitch),
                                lock.mWidth * lock.mFormat.mBitCount / 8, uint8_t(0));
                return;
            }
            // Reuses the scaler while sizes and formats stay the same and replaces it when they
            // change. The picture is stretched to fill the whole surface, without keeping its
            // proportions.
            mpSws =
                sws_getCachedContext(mpSws, w, h, AVPixelFormat(mpPicture->format), int(lock.mWidth), int(lock.mHeight),
                                     SurfaceFormat(lock.mFormat), SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
            if (!mpSws) return;
            uint8_t* dst[4] = {lock.mpPixels, nullptr, nullptr, nullptr};
            int pitch[4] = {lock.mPitch, 0, 0, 0};
            sws_scale(mpSws, mpPicture->data, mpPicture->linesize, 0, h, dst, pitch);
        });
    }

private:
    // FFmpeg expects AVERROR_EOF at the end rather than 0, hence the translation. Short reads are
    // fine, since mPosition advances only by what was delivered.
    static int ReadPacket(void* pOpaque, uint8_t* pBuffer, int size) {
        auto* self = static_cast<CFFmpegBink*>(pOpaque);
        const int64_t n = self->mpSource->Read(self->mPosition, pBuffer, size_t(std::max(size, 0)));
        if (n < 0) return AVERROR(EIO);
        if (n == 0) return AVERROR_EOF;
        self->mPosition += uint64_t(n);
        return int(n);
    }
    // Positions are relative to the start of the source, not of the underlying file. AVSEEK_SIZE
    // asks for the length and moves nothing; AVSEEK_FORCE is only a hint and is masked off.
    // Seeking exactly to the length is allowed, and the next read then reports the end.
    static int64_t Seek(void* pOpaque, int64_t offset, int whence) {
        auto* self = static_cast<CFFmpegBink*>(pOpaque);
        const int64_t length = int64_t(self->mpSource->Length());
        int64_t to;
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return length;
            case SEEK_SET: to = offset; break;
            case SEEK_CUR: to = int64_t(self->mPosition) + offset; break;
            case SEEK_END: to = length + offset; break;
            default: return AVERROR(EINVAL);
        }
        if (to < 0 || to > length) return AVERROR(EINVAL);
        self->mPosition = uint64_t(to);
        return to;
    }

    // On failure pOut may hold a context that was allocated but not opened; it stays in the member
    // passed in, where CloseFormat frees it.
    bool OpenCodec(int index, AVCodecContext*& pOut) {
        const AVCodecParameters* par = mpFormat->streams[index]->codecpar;
        const AVCodec* pCodec = avcodec_find_decoder(par->codec_id);
        if (!pCodec) return false;
        pOut = avcodec_alloc_context3(pCodec);
        if (!pOut || avcodec_parameters_to_context(pOut, par) < 0) return false;
        // One thread decodes on the caller's thread and avoids the picture delay that frame
        // threading adds.
        pOut->thread_count = 1;
        return avcodec_open2(pOut, pCodec, nullptr) >= 0;
    }

    // Called once or twice by Open, with CloseFormat in between. On failure it leaves what it has
    // built in the members for CloseFormat to release.
    bool OpenFormat(std::string& error) {
        mPosition = 0;
        mEnded = false;
        auto* pBuffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER_BYTES));
        mpIo = pBuffer ? avio_alloc_context(pBuffer, IO_BUFFER_BYTES, 0, this, ReadPacket, nullptr, Seek) : nullptr;
        if (!mpIo) {
            av_free(pBuffer);
            error = "out of memory";
            return false;
        }
        mpFormat = avformat_alloc_context();
        if (!mpFormat) {
            error = "out of memory";
            return false;
        }
        mpFormat->pb = mpIo;
        // Tells avformat that the I/O context is ours, so closing the input does not free it;
        // CloseFormat does.
        mpFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Copies are needed because avformat frees these strings together with the context.
        mpFormat->format_whitelist = av_strdup(FORMATS);
        mpFormat->codec_whitelist = av_strdup(CODECS);
        mpFormat->probesize = 1 << 20;
        mpFormat->max_analyze_duration = 2 * AV_TIME_BASE;
        if (avformat_open_input(&mpFormat, nullptr, nullptr, nullptr) < 0) {
            error = "not a stream file";  // the open freed the context
            return false;
        }
        if (avformat_find_stream_info(mpFormat, nullptr) < 0) {
            error = "no streams";
            return false;
        }
        mVideoIndex = av_find_best_stream(mpFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (mVideoIndex < 0 || !OpenCodec(mVideoIndex, mpVideoCodec)) {
            error = "no picture track";
            return false;
        }
        const AVStream* pVideo = mpFormat->streams[mVideoIndex];
        const AVCodecParameters* par = pVideo->codecpar;
        if (par->width <= 0 || uint32_t(par->width) > MAX_SIDE || par->height <= 0 ||
            uint32_t(par->height) > MAX_SIDE) {
            error = "bad picture size";
            return false;
        }
        AVRational rate = pVideo->avg_frame_rate.num > 0 && pVideo->avg_frame_rate.den > 0 ? pVideo->avg_frame_rate
                                                                                           : pVideo->r_frame_rate;
        // Accepts roughly 0.1 to 1000 frames a second: 1/10 passes as 10 is not below 10, while
        // 1/11 fails. The 64-bit product keeps a large numerator from overflowing.
        if (rate.num <= 0 || rate.den <= 0 || rate.num / rate.den > 1000 || int64_t(rate.num) * 10 < rate.den) {
            error = "bad frame rate";
            return false;
        }
        mSummary.mWidth = uint32_t(par->width);
        mSummary.mHeight = uint32_t(par->height);
        mSummary.mRateNumerator = uint32_t(rate.num);
        mSummary.mRateDenominator = uint32_t(rate.den);

        mAudioIndex = av_find_best_stream(mpFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (mAudioIndex >= 0 && OpenCodec(mAudioIndex, mpAudioCodec) &&
            mpAudioCodec->sample_rate >= int(PLATSB_FREQUENCY_MIN) &&
            mpAudioCodec->sample_rate <= int(PLATSB_FREQUENCY_MAX) && mpAudioCodec->ch_layout.nb_channels >= 1) {
            // Mono stays mono and everything else becomes stereo, so six channels are mixed down
            // to two. The sample rate is unchanged; only layout and sample format are converted.
            const uint16_t channels = mpAudioCodec->ch_layout.nb_channels == 1 ? 1 : 2;
            AVChannelLayout out;
            av_channel_layout_default(&out, channels);
            swr_free(&mpSwr);
            if (swr_alloc_set_opts2(&mpSwr, &out, AV_SAMPLE_FMT_S16, mpAudioCodec->sample_rate,
                                    &mpAudioCodec->ch_layout, mpAudioCodec->sample_fmt, mpAudioCodec->sample_rate, 0,
                                    nullptr) >= 0 &&
                swr_init(mpSwr) >= 0) {
                mSummary.mAudioRate = uint32_t(mpAudioCodec->sample_rate);
                mSummary.mAudioChannels = channels;
            } else {
                swr_free(&mpSwr);
            }
        }
        // Unusable sound does not fail the open. The zero rate makes Begin skip the sound stream,
        // and index -1 matches no packet.
        if (!mpSwr) {
            avcodec_free_context(&mpAudioCodec);
            mAudioIndex = -1;
            mSummary.mAudioRate = 0;
            mSummary.mAudioChannels = 0;
        }
        return true;
    }

    // The buffer is freed through mpIo because FFmpeg may have replaced the one first allocated.
    // The pointers end up null, so a second call is harmless.
    void CloseFormat() {
        avcodec_free_context(&mpVideoCodec);
        avcodec_free_context(&mpAudioCodec);
        avformat_close_input(&mpFormat);
        if (mpIo) {
            av_freep(&mpIo->buffer);
            avio_context_free(&mpIo);
        }
    }

    uint64_t CountVideoPackets() {
        uint64_t n = 0;
        // Can stop at 1000001, one past the limit, which is enough for Open to refuse the file
        // without reading the rest.
        while (n <= MAX_FRAMES && av_read_frame(mpFormat, mpPacket) >= 0) {
            if (mpPacket->stream_index == mVideoIndex) ++n;
            av_packet_unref(mpPacket);
        }
        return n;
    }

    // Takes over mpPacket and releases it even on failure. A bad sound packet is skipped silently
    // and the picture goes on.
    void DecodeSound() {
        int r = avcodec_send_packet(mpAudioCodec, mpPacket);
        av_packet_unref(mpPacket);
        if (r < 0) return;
        while (avcodec_receive_frame(mpAudioCodec, mpSoundFrame) == 0) {
            const int samples = mpSoundFrame->nb_samples;
            if (samples > 0 && samples <= (1 << 20)) {
                // An upper bound on the frames the conversion can give, used to size the buffer;
                // only the number actually converted is queued.
                const int out = swr_get_out_samples(mpSwr, samples);
                if (out > 0) {
                    mSound.resize(size_t(out) * mSummary.mAudioChannels);
                    uint8_t* pOut = reinterpret_cast<uint8_t*>(mSound.data());
                    const int got = swr_convert(mpSwr, &pOut, out,
                                                const_cast<const uint8_t**>(mpSoundFrame->extended_data), samples);
                    if (got > 0) QueueSound(mSound.data(), uint32_t(got));
                }
            }
            av_frame_unref(mpSoundFrame);
        }
    }

    // At the last picture: the sound packets still to come belong to it.
    void DrainSound() {
        for (int i = 0; i < MAX_PACKETS_PER_FRAME && av_read_frame(mpFormat, mpPacket) >= 0; ++i) {
            if (mpPacket->stream_index == mAudioIndex && mpAudioCodec) {
                DecodeSound();
            } else {
                av_packet_unref(mpPacket);
            }
        }
        // The packets are used up, so the next DoFrame goes straight to its end branch.
        mEnded = true;
    }

    AVIOContext* mpIo = nullptr;
    AVFormatContext* mpFormat = nullptr;
    AVCodecContext* mpVideoCodec = nullptr;
    AVCodecContext* mpAudioCodec = nullptr;
    int mVideoIndex = -1;
    int mAudioIndex = -1;
    AVPacket* mpPacket = nullptr;
    AVFrame* mpPicture = nullptr;
    AVFrame* mpSoundFrame = nullptr;
    SwsContext* mpSws = nullptr;
    SwrContext* mpSwr = nullptr;
    // Scratch for converted samples, kept between packets to reuse its memory.
    std::vector<int16_t> mSound;
    uint64_t mPosition = 0;
    bool mEnded = false;
};
}  // namespace

std::unique_ptr<IPlatBink> PlatBink_OpenFFmpeg(std::unique_ptr<CPlatBinkSource> pSource, std::string& error) {
    static std::once_flag quiet;
    // The log level is global to the process, so it is set once even if several threads open
    // streams.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });  // every report goes through our traces
    auto stream = std::make_unique<CFFmpegBink>(std::move(pSource));
    if (!stream->Open(error)) return nullptr;
    return stream;
}
