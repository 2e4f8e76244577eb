/*
 * Decodes the first video stream of a file held in memory on a thread of its own, and publishes
 * each frame to the frame exchange as 24-bit blue-green-red rows. Open sets up the reader over
 * m_Bytes (ReadPacket and Seek), the container, the decoder and the row buffer. Start launches
 * Run, which drives DecodeAll and ReceiveFrames until the file ends or a stop is requested. Stop
 * joins the thread and Close frees the contexts; that order matters because the thread uses
 * everything Close frees. Errors go into a mutex-held string.
 */
#include "platform/video/VideoDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstring>

namespace video
{
    namespace
    {
        const int kIOBufferBytes = 32768;
        // Counts decoder threads started and not yet joined, across every decoder in the process:
        // raised in Start, lowered in Stop.
        std::atomic<int> s_LiveThreads{ 0 };

        double SecondsNow()
        {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        }
    }

    CVideoDecoder::~CVideoDecoder()
    {
        Stop();
        Close();
    }

    int CVideoDecoder::LiveThreads()
    {
        return s_LiveThreads.load();
    }

    int CVideoDecoder::ReadPacket(void* opaque, uint8_t* buffer, int size)
    {
        CVideoDecoder* self = static_cast<CVideoDecoder*>(opaque);
        const size_t left = self->m_Bytes.size() - self->m_Position;
        // An empty remainder tells the container library that the file has ended.
        if (left == 0)
            return AVERROR_EOF;
        // Copies at most the requested size: with 50000 bytes left and size 32768, this call gives
        // 32768 bytes and the next gives 17232.
        const size_t n = left < static_cast<size_t>(size) ? left : static_cast<size_t>(size);
        std::memcpy(buffer, self->m_Bytes.data() + self->m_Position, n);
        self->m_Position += n;
        return static_cast<int>(n);
    }

    int64_t CVideoDecoder::Seek(void* opaque, int64_t offset, int whence)
    {
        CVideoDecoder* self = static_cast<CVideoDecoder*>(opaque);
        const int64_t size = static_cast<int64_t>(self->m_Bytes.size());
        if (whence == AVSEEK_SIZE)
            return size;
        int64_t target = offset;
        // The mask keeps the base whence and drops any flag bits the library adds; SEEK_SET leaves
        // target as offset.
        if ((whence & 3) == SEEK_CUR)
            target = static_cast<int64_t>(self->m_Position) + offset;
        else if ((whence & 3) == SEEK_END)
            target = size + offset;
        // The end itself is a valid position, and reads from there report end of file.
        if (target < 0 || target > size)
            return -1;
        self->m_Position = static_cast<size_t>(target);
        return target;
    }

    bool CVideoDecoder::Open(std::vector<uint8_t> bytes, int* width, int* height)
    {
        // Stop comes before Close, so a running thread never uses contexts that are being freed;
        // this also lets a decoder be opened again.
        Stop();
        Close();
        av_log_set_level(AV_LOG_QUIET);   // failures are reported through Error(), by the owner
        m_Bytes = std::move(bytes);
        m_Position = 0;
        uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferBytes));
        // The reader is read-only (write flag 0) and gets this decoder as the opaque pointer that
        // ReadPacket and Seek cast back.
        m_pIO = buffer ? avio_alloc_context(buffer, kIOBufferBytes, 0, this, &ReadPacket, nullptr, &Seek) : nullptr;
        m_pFormat = avformat_alloc_context();
        if (!m_pIO || !m_pFormat)
        {
            // Once the reader exists it owns the buffer, and Close frees both.
            if (!m_pIO)
                av_free(buffer);
            SetError("out of memory");
            return false;
        }
        m_pFormat->pb = m_pIO;
        if (avformat_open_input(&m_pFormat, nullptr, nullptr, nullptr) < 0)
        {
            m_pFormat = nullptr;   // freed by the failed open
            SetError("not a video file");
            return false;
        }
        if (avformat_find_stream_info(m_pFormat, nullptr) < 0)
        {
            SetError("no stream information");
            return false;
        }
        const AVCodec* codec = nullptr;
        m_Stream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_Stream < 0 || !codec)
        {
            SetError("no video stream");
            return false;
        }
        AVStream* stream = m_pFormat->streams[m_Stream];
        m_pCodec = avcodec_alloc_context3(codec);
        if (!m_pCodec || avcodec_parameters_to_context(m_pCodec, stream->codecpar) < 0 ||
            avcodec_open2(m_pCodec, codec, nullptr) < 0)
        {
            SetError("the decoder does not open");
            return false;
        }
        m_Width = m_pCodec->width;
        m_Height = m_pCodec->height;
        // Bounding each side by kMaxFrameSide keeps the row buffer in range and matches what the
        // exchange's Publish accepts.
        if (m_Width <= 0 || m_Height <= 0 || m_Width > kMaxFrameSide || m_Height > kMaxFrameSide)
        {
            SetError("frame size out of range");
            return false;
        }
        m_TimeBase = av_q2d(stream->time_base);
        // One frame of padded rows: a 640 x 480 video gives 1920 x 480 = 921600 bytes.
        m_Rows.assign(static_cast<size_t>(SourceRowBytes(m_Width)) * static_cast<size_t>(m_Height), 0);
        *width = m_Width;
        *height = m_Height;
        return true;
    }

    bool CVideoDecoder::Start()
    {
        // Refused before a successful Open, and while an earlier thread has not been joined.
        if (!m_pCodec || m_Thread.joinable())
            return false;
        m_StopRequested = false;
        m_Running = true;
        ++s_LiveThreads;
        m_Thread = std::thread([this] { Run(); });
        return true;
    }

    void CVideoDecoder::Stop()
    {
        // Every decoding loop checks this flag, the 2 ms pacing sleep included, so the join does
        // not wait out a frame's delay.
        m_StopRequested = true;
        if (m_Thread.joinable())
        {
            m_Thread.join();
            --s_LiveThreads;
        }
        m_Running = false;
    }

    std::string CVideoDecoder::Error() const
    {
        std::lock_guard<std::mutex> hold(m_ErrorLock);
        return m_Error;
    }

    void CVideoDecoder::SetError(const char* text)
    {
        std::lock_guard<std::mutex> hold(m_ErrorLock);
        m_Error = text;
    }

    void CVideoDecoder::Run()
    {
        DecodeAll();
        // The release store pairs with IsRunning's acquire load, so an owner that sees false also
        // sees what the thread wrote before it.
        m_Running.store(false, std::memory_order_release);
    }

    // Packets until the end of the file (or a stop), then the decoder's
    // remaining frames.
    bool CVideoDecoder::DecodeAll()
    {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool ok = packet && frame;
        double startClock = -1.0;
        while (ok && !m_StopRequested)
        {
            // A negative result means the end of the file or a read error; both fall through to
            // draining the decoder.
            const int read = av_read_frame(m_pFormat, packet);
            if (read < 0)
                break;
            if (packet->stream_index == m_Stream && avcodec_send_packet(m_pCodec, packet) < 0)
            {
                SetError("a damaged video packet");
                ok = false;
            }
            av_packet_unref(packet);
            if (ok)
                ok = ReceiveFrames(frame, &startClock);
        }
        // A null packet puts the decoder into draining mode, so ReceiveFrames collects the frames
        // it still holds until it reports end of file.
        if (ok && !m_StopRequested && avcodec_send_packet(m_pCodec, nullptr) >= 0)
            ok = ReceiveFrames(frame, &startClock);
        av_frame_free(&frame);
        av_packet_free(&packet);
        return ok;
    }

    // Converts and publishes every frame the decoder has ready, each no
    // sooner than its time from the first.
    bool CVideoDecoder::ReceiveFrames(AVFrame* frame, double* startClock)
    {
        while (!m_StopRequested)
        {
            const int got = avcodec_receive_frame(m_pCodec, frame);
            // EAGAIN means the decoder needs another packet, and EOF means it has been drained;
            // neither is an error.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
            {
                SetError("a frame does not decode");
                return false;
            }
            if (frame->width != m_Width || frame->height != m_Height)
            {
                av_frame_unref(frame);
                continue;   // a frame of another size than the stream's is skipped
            }
            // Width and height are the same in and out, so only the pixel format changes; the
            // cached context is rebuilt only when these parameters differ from the last call's.
            m_pScale = sws_getCachedContext(m_pScale, m_Width, m_Height, static_cast<AVPixelFormat>(frame->format),
                                            m_Width, m_Height, AV_PIX_FMT_BGR24, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                                            nullptr);
            if (!m_pScale)
            {
                av_frame_unref(frame);
                SetError("no conversion for the frame's format");
                return false;
            }
            uint8_t* planes[4] = { m_Rows.data(), nullptr, nullptr, nullptr };
            int strides[4] = { SourceRowBytes(m_Width), 0, 0, 0 };
            sws_scale(m_pScale, frame->data, frame->linesize, 0, m_Height, planes, strides);
            const int64_t pts = frame->best_effort_timestamp;
            av_frame_unref(frame);
            const double at = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * m_TimeBase;
            // The first frame sets the clock so that it shows now. A first pts of 3000 at a
            // 1/90000 time base is 0.0333 s, so a later frame at 6000 (0.0667 s) waits until about
            // 33 ms after the first.
            if (*startClock < 0.0)
                *startClock = SecondsNow() - at;
            while (m_Paced && !m_StopRequested && SecondsNow() < *startClock + at)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Publish copies the rows, which frees m_Rows for the next frame; only accepted frames
            // are counted.
            if (m_Frames.Publish(m_Rows.data(), m_Rows.size(), m_Width, m_Height, SourceRowBytes(m_Width)))
                ++m_Published;
        }
        return true;
    }

    void CVideoDecoder::Close()
    {
        sws_freeContext(m_pScale);
        m_pScale = nullptr;
        avcodec_free_context(&m_pCodec);
        if (m_pFormat)
            avformat_close_input(&m_pFormat);
        if (m_pIO)
        {
            // The library may replace the buffer it was given, so the buffer the reader holds now
            // is freed, then the reader itself; closing the container leaves a caller-supplied
            // reader alone.
            av_freep(&m_pIO->buffer);
            avio_context_free(&m_pIO);
        }
        m_Stream = -1;
        m_Frames.Clear();
    }
}
