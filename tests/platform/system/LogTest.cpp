// The platform's report lines: without a sink each line reaches standard
// error whole, once, with its newline (a long line cut, still ended by one);
// with a sink the sink has the line and standard error nothing.
#include "platform/system/Log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
    // Standard error sent to a pipe while the object lives; Take() reads what came.
    class CapturedStandardError
    {
    public:
        CapturedStandardError()
        {
            if (pipe(m_Pipe) != 0)
                return;
            fcntl(m_Pipe[0], F_SETFL, O_NONBLOCK);
            m_Saved = dup(STDERR_FILENO);
            dup2(m_Pipe[1], STDERR_FILENO);
        }

        ~CapturedStandardError()
        {
            if (m_Saved >= 0)
            {
                dup2(m_Saved, STDERR_FILENO);
                close(m_Saved);
            }
            for (int end : m_Pipe)
                if (end >= 0)
                    close(end);
        }

        bool Ready() const { return m_Saved >= 0; }

        std::string Take()
        {
            std::string text;
            char buffer[4096];
            for (ssize_t got; (got = read(m_Pipe[0], buffer, sizeof(buffer))) > 0;)
                text.append(buffer, static_cast<size_t>(got));
            return text;
        }

    private:
        int m_Pipe[2] = { -1, -1 };
        int m_Saved = -1;
    };

    std::string g_SinkLines;
    void KeepLine(const char* line) { g_SinkLines += std::string(line) + "|"; }
}

TEST(PlatformLog, EachLineReachesStandardErrorWholeWithItsNewline)
{
    const std::string longText(3000, 'x');
    struct Case
    {
        const char* name;
        std::string argument;
        std::string expected;
    } cases[] = {
        { "a short line", "Direct3D9::[device lost]", "Direct3D9::[device lost]\n" },
        { "percent signs in the text stay as they are", "100% of 5%d", "100% of 5%d\n" },
        { "an empty line", "", "\n" },
        { "a long line is cut and still ended", longText, std::string(2047, 'x') + "\n" },
    };
    for (const Case& c : cases)
    {
        CapturedStandardError captured;
        ASSERT_TRUE(captured.Ready());
        sys::LogError("%s", c.argument.c_str());
        sys::LogInfo("%s", c.argument.c_str());
        EXPECT_EQ(captured.Take(), c.expected + c.expected) << c.name;
    }
}

TEST(PlatformLog, ASinkTakesTheLinesInsteadOfStandardError)
{
    CapturedStandardError captured;
    ASSERT_TRUE(captured.Ready());
    g_SinkLines.clear();
    sys::SetLogSink(&KeepLine);
    sys::LogError("first %d", 1);
    sys::LogInfo("second");
    sys::SetLogSink(nullptr);
    EXPECT_EQ(g_SinkLines, "first 1|second|");
    EXPECT_EQ(captured.Take(), "");

    sys::LogError("after the sink");
    EXPECT_EQ(captured.Take(), "after the sink\n");
}
