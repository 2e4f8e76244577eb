// platform/video/VideoDecoder.h
//
// One video decoded on a thread of its own. Open reads the container and
// the first video stream's header from the file's bytes (held in memory,
// read by the caller through the checked reader) and prepares the decoder
// and the conversion to 24-bit blue-green-red rows; Start runs the thread,
// which decodes the frames at the stream's own pace and publishes each to
// Frames(). The destructor asks the thread to stop and joins it.
//
// Threads: Open, Start, Error (after the thread ended), IsRunning and the
// destructor on the owner's thread; the decoder thread touches only the
// libraries' objects and the frame exchange, and never logs.
#pragma once

#include "platform/video/VideoFrame.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct SwsContext;
struct AVFrame;

namespace video
{
    class CVideoDecoder
    {
    public:
        CVideoDecoder() = default;
        ~CVideoDecoder();
        CVideoDecoder(const CVideoDecoder&) = delete;
        CVideoDecoder& operator=(const CVideoDecoder&) = delete;

        bool Open(std::vector<uint8_t> bytes, int* width, int* height);
        bool Start();
        // Paced (the default): each frame no sooner than its time; unpaced
        // decodes as fast as it can (for measuring).
        void SetPaced(bool paced) { m_Paced = paced; }
        uint64_t FramesPublished() const { return m_Published.load(); }
        void Stop();
        bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
        std::string Error() const;
        CVideoFrameExchange& Frames() { return m_Frames; }

        static int LiveThreads();

    private:
        void Run();
        bool DecodeAll();
        bool ReceiveFrames(AVFrame* frame, double* startClock);
        void SetError(const char* text);
        void Close();

        // Reads of the in-memory file by the container library.
        static int     ReadPacket(void* opaque, uint8_t* buffer, int size);
        static int64_t Seek(void* opaque, int64_t offset, int whence);

        std::vector<uint8_t> m_Bytes;
        size_t               m_Position = 0;
        AVIOContext*         m_pIO = nullptr;
        AVFormatContext*     m_pFormat = nullptr;
        AVCodecContext*      m_pCodec = nullptr;
        SwsContext*          m_pScale = nullptr;
        int                  m_Stream = -1;
        double               m_TimeBase = 0.0;   // seconds per pts unit
        int                  m_Width = 0;
        int                  m_Height = 0;
        std::vector<uint8_t> m_Rows;              // one converted frame
        std::thread          m_Thread;
        std::atomic<bool>    m_StopRequested{ false };
        std::atomic<bool>    m_Running{ false };
        std::atomic<uint64_t> m_Published{ 0 };
        bool                 m_Paced = true;
        mutable std::mutex   m_ErrorLock;
        std::string          m_Error;
        CVideoFrameExchange  m_Frames;
    };
}
