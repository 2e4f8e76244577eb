// The gang symbol conversion: a generated picture becomes a 128 x 128 JPEG in
// a cache folder made on demand, an existing file is replaced, and a missing
// source leaves the cached file as it was.
#include "engine/GameEngine.h"
#include "platform/system/DevilLock.h"
#include "tests/support/LoggedRootTest.h"

#include <IL/il.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace
{
    // An uncompressed 24-bit TGA of the given size, a colour ramp.
    std::string MakeTga(int width, int height)
    {
        // An 18-byte header, zero except for the fields set below.
        std::string file(18, '\0');
        file[2] = 2;
        // Sizes are stored low byte first: a width of 40 gives bytes 40 and 0.
        file[12] = static_cast<char>(width & 0xFF);
        file[13] = static_cast<char>(width >> 8);
        file[14] = static_cast<char>(height & 0xFF);
        file[15] = static_cast<char>(height >> 8);
        file[16] = 24;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Three bytes per pixel. At the largest size used, 40 x 24, the values reach 156
                // and 92.
                file += static_cast<char>(x * 4);
                file += static_cast<char>(y * 4);
                file += static_cast<char>(200);
            }
        return file;
    }

    struct ImageFacts
    {
        bool loaded;
        int  width, height, type;
    };

    ImageFacts ReadImage(const std::string& path)
    {
        // DevIL keeps one bound image at a time, so the shared lock keeps other users from
        // rebinding between these calls.
        std::lock_guard<std::mutex> lock(sys::DevilMutex());
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        // Width and height are read even if the load failed, so callers check loaded first. The
        // type comes from the file itself.
        ImageFacts facts = { ilLoadImage(path.c_str()) == IL_TRUE, ilGetInteger(IL_IMAGE_WIDTH),
                             ilGetInteger(IL_IMAGE_HEIGHT), static_cast<int>(ilDetermineType(path.c_str())) };
        ilDeleteImages(1, &image);
        return facts;
    }

    class GangSymbol : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // Initialises the image library before each test, since ConvertGangSymbol uses it.
            g_Engine.m_DevilInterface.Init();
        }

        std::string CachePath() const { return m_Root.Path() + "/data/cache/gangsymbols/1.jpg"; }
    };

    // A 40 x 24 source comes out 128 x 128, so the conversion does not keep the aspect ratio. The
    // text file already in the cache must be replaced by a loadable JPEG.
    TEST_F(GangSymbol, ConvertsToA128SquareJpegAndReplacesTheOldOne)
    {
        m_Root.WriteFile("data/gangsymbols/dollar.tga", MakeTga(40, 24));
        m_Root.WriteFile("data/cache/gangsymbols/1.jpg", "an older picture");

        g_Engine.m_DevilInterface.ConvertGangSymbol();

        EXPECT_TRUE(g_Engine.m_DevilInterface.m_Result);
        const ImageFacts facts = ReadImage(CachePath());
        ASSERT_TRUE(facts.loaded);
        EXPECT_EQ(facts.width, 128);
        EXPECT_EQ(facts.height, 128);
        EXPECT_EQ(facts.type, IL_JPG);
        EXPECT_NE(Log().find("IMAGE CONVERSION SUCCESS!"), std::string::npos);
    }

    // Only the source exists here, so the cache folders are made during the conversion.
    TEST_F(GangSymbol, MakesTheCacheFolderWhenMissing)
    {
        m_Root.WriteFile("data/gangsymbols/dollar.tga", MakeTga(8, 8));
        g_Engine.m_DevilInterface.ConvertGangSymbol();
        EXPECT_TRUE(ReadImage(CachePath()).loaded);
    }

    // With no source, m_Result is false and the old cache file keeps its bytes.
    TEST_F(GangSymbol, AMissingSourceLeavesTheCacheAlone)
    {
        m_Root.WriteFile("data/cache/gangsymbols/1.jpg", "an older picture");
        g_Engine.m_DevilInterface.ConvertGangSymbol();
        EXPECT_FALSE(g_Engine.m_DevilInterface.m_Result);
        EXPECT_EQ(m_Root.ReadFile("data/cache/gangsymbols/1.jpg"), "an older picture");
        EXPECT_NE(Log().find("CONVERSION FAILED TO LOAD SOURCE IMAGE!"), std::string::npos);
    }
}
