// The data-file rule and the readers that keep to it: folders, pipes,
// devices, files too large and XML nested too deep are refused with a log
// line, and nothing waits, reads for ever or runs out of stack.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DataFile.h"
#include "engine/GameEngine.h"
#include "engine/GameSettings.h"
#include "engine/KeyBindings.h"
#include "engine/SoundBankFiles.h"
#include "engine/TextureHelpers.h"
#include "entities/VehicleDefinition.h"
#include "models/MS3DReader.h"
#include "models/SkinnedVertexCache.h"
#include "physics/NavMeshSetFile.h"
#include "platform/audio/WaveFile.h"
#include "platform/d3d9/ImageFile.h"
#include "ui/Credits.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace
{
    // Opens depth <a> tags and then closes them all: depth 2 gives <a><a></a></a>, and depth 0
    // gives an empty string.
    std::string Nested(int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    }

    // The values also serve as case numbers for UseCaseFolder, so each kind gets a folder of its
    // own.
    enum Kind { kFolder, kPipe, kDeep, kLarge };

    // The temporary stream flushes and closes at the end of the statement, so the bytes are on
    // disk before the next line runs.
    void WriteBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Puts a damaged thing of the given kind where a data file is expected;
    // the path is under the test's root.
    void MakeBad(const std::string& path, Kind kind)
    {
        // Makes the parents first, so nested data paths such as data/VehicleDescriptions.xml can
        // be created.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        switch (kind)
        {
        case kFolder: std::filesystem::create_directories(path); break;
        // The fifo has no writer, so a reader that opened it for reading would block; the tests
        // expect a refusal instead. ASSERT inside this void helper returns from the helper only.
        case kPipe:   ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        // 50000 levels, far past kMaxXmlDepth, to check that deep text is refused rather than
        // walked.
        case kDeep:   WriteBytes(path, "<Settings>" + Nested(50000) + "</Settings>"); break;
        // One byte over the XML size limit, all spaces.
        case kLarge:  WriteBytes(path, std::string(kMaxXmlFileBytes + 1, ' ')); break;
        }
        // Drops cached directory listings, so later lookups see the entry that was just made.
        sys::ForgetCachedListings();
    }

    class DataFile : public LoggedRootTest
    {
    protected:
        // Each case gets a folder of its own as the data root; the log stays
        // where the fixture made it.
        std::string UseCaseFolder(int number)
        {
            std::string folder = m_Root.Native("case" + std::to_string(number));
            std::filesystem::create_directories(folder);
            // Relative names now resolve inside this folder, so one case's bad files never meet
            // another's.
            sys::SetDataRoot(folder);
            // The trailing slash lets callers append file names directly.
            return folder + "/";
        }

        void TearDown() override
        {
            // Points the data root back at the fixture root before the base tear-down, so the next
            // test does not start inside a case folder.
            sys::SetDataRoot(m_Root.Path());
            LoggedRootTest::TearDown();
        }
    };
}

// With a 50-byte limit, a 5-byte file reads and a 100-byte file is refused as too large. A missing
// path or an empty one is reported missing without a log line. A folder, a fifo and /dev/zero are
// each not regular. On any status but OK the byte vector stays empty.
TEST_F(DataFile, RefusesWhatIsNotARegularFileOrTooLarge)
{
    m_Root.WriteFile("small.bin", "12345");
    m_Root.WriteFile("large.bin", std::string(100, 'x'));
    MakeBad(m_Root.Native("folder"), kFolder);
    MakeBad(m_Root.Native("pipe"), kPipe);
    struct Case { const char* path; DataFileStatus status; const char* logged; };
    const Case kCases[] = {
        { "small.bin",   DATA_FILE_OK,          nullptr },
        { "missing.bin", DATA_FILE_MISSING,     nullptr },
        { "",            DATA_FILE_MISSING,     nullptr },
        { "folder",      DATA_FILE_NOT_REGULAR, "Refusing 'folder': not a regular file" },
        { "pipe",        DATA_FILE_NOT_REGULAR, "Refusing 'pipe': not a regular file" },
        { "/dev/zero",   DATA_FILE_NOT_REGULAR, "Refusing '/dev/zero': not a regular file" },
        { "large.bin",   DATA_FILE_TOO_LARGE,   "Refusing 'large.bin': 100 bytes, more than the 50 allowed" },
    };
    for (const Case& c : kCases)
    {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ReadDataFile(c.path, 50, &bytes), c.status) << c.path;
        EXPECT_EQ(bytes.empty(), c.status != DATA_FILE_OK) << c.path;
        if (c.logged)
            EXPECT_NE(Log().find(c.logged), std::string::npos) << c.path;
    }
    uint64_t size = 0;
    std::vector<uint8_t> bytes;
    // The optional size output is filled even when the read is refused, as the next line expects.
    ReadDataFile("large.bin", 50, &bytes, &size);
    EXPECT_EQ(size, 100u);   // the real size, for the caller's own message
}

// The depth is found from raw text. Quoted attribute values, comments and CDATA add nothing even
// when they look like tags, the declaration and DOCTYPE are not elements, and tags still open at
// the end count.
TEST_F(DataFile, MeasuresXmlNesting)
{
    struct Case { const char* text; int depth; };
    const Case kCases[] = {
        { "",                                              0 },
        { "<a/>",                                          1 },
        { "<a></a>",                                       1 },
        { "<?xml version=\"1.0\"?><a><b><c/></b></a>",     3 },
        { "<a x=\"1>2\" y='/>'><b></b></a>",               2 },
        { "<a><!-- <b><c><d> --></a>",                     1 },
        { "<a><![CDATA[<b><c>]]></a>",                     1 },
        { "<!DOCTYPE a><a><b>text</b><b/></a>",            2 },
        { "<a><b><c",                                      3 },   // cut short: counted as open
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MeasureXmlDepth(c.text, strlen(c.text)), c.depth) << c.text;
    std::string deep = Nested(50000);
    // Reaches the full 50000, so the measure has no cap below that.
    EXPECT_EQ(MeasureXmlDepth(deep.data(), deep.size()), 50000);
}

// Exactly kMaxXmlDepth levels parse, and one more is refused. The expected log text gives the
// depth found as 257, which puts the bound at 256.
TEST_F(DataFile, ParsesXmlOnlyWithinTheNestingBound)
{
    TiXmlDocument within;
    std::string text = Nested(kMaxXmlDepth);
    EXPECT_TRUE(ParseXmlText(&within, "within", text.data(), text.size()));
    TiXmlDocument beyond;
    text = Nested(kMaxXmlDepth + 1);
    EXPECT_FALSE(ParseXmlText(&beyond, "beyond", text.data(), text.size()));
    EXPECT_NE(Log().find("Refusing 'beyond': elements nested 257 deep"), std::string::npos);
}

// Each reader meets each kind of bad file where its own file belongs, and
// goes on (defaults kept) instead of crashing, hanging or reading for ever.
TEST_F(DataFile, SettingsAndVehicleReadersRefuseBadFiles)
{
    // Each kind gets a fresh data root, so the files from an earlier kind are gone when the next
    // kind loads.
    for (Kind kind : { kFolder, kPipe, kDeep, kLarge })
    {
        std::string folder = UseCaseFolder(kind);
        MakeBad(folder + "Settings.xml", kind);
        MakeBad(folder + "data/VehicleDescriptions.xml", kind);
        // A fresh settings object each time; LoadGameSettings must return normally on every kind.
        CGameSettings settings;
        LoadGameSettings(&g_Engine, &settings);
        // Vehicle loading reports failure for every kind, the too-large file included.
        EXPECT_FALSE(LoadVehicleDefinitions(&g_Engine)) << kind;
    }
    // Checked after the loop, so each message only has to appear for at least one of the kinds.
    EXPECT_NE(Log().find("ERROR! Unable to load XML settings"), std::string::npos);
    EXPECT_NE(Log().find("elements nested"), std::string::npos);
    EXPECT_NE(Log().find("not a regular file"), std::string::npos);
}

// Each line is run through the console as typed. A missing name, a folder and a too-deep file each
// give the load error with the name quoted, and a good file prints its name.
TEST_F(DataFile, OutputXmlRefusesNoNameAFolderAndDeepXml)
{
    MakeBad(m_Root.Native("folder.xml"), kFolder);
    MakeBad(m_Root.Native("deep.xml"), kDeep);
    m_Root.WriteFile("good.xml", "<Root><Child name=\"x\"/></Root>");
    struct Case { const char* line; const char* shown; };
    const Case kCases[] = {
        { "output_xml",            "ERROR! Failed to load XML file \"\"" },
        { "output_xml folder.xml", "ERROR! Failed to load XML file \"folder.xml\"" },
        { "output_xml deep.xml",   "ERROR! Failed to load XML file \"deep.xml\"" },
        { "output_xml good.xml",   "good.xml:" },
    };
    for (const Case& c : kCases)
    {
        // A zeroed buffer of the console's full line length is handed over together with its size.
        char line[CConsole::kLineLength] = {};
        snprintf(line, sizeof(line), "%s", c.line);
        g_Console.ExecuteCommand(line, sizeof(line), false, false);
        EXPECT_NE(Log().find(c.shown), std::string::npos) << c.line;
    }
}

// Each kind is placed where Controls.dat belongs. The large case's log line must carry the file's
// actual size, 16777217, which is the kMaxXmlFileBytes + 1 bytes MakeBad writes.
TEST_F(DataFile, ControlsFileIsRefusedWithItsRealSize)
{
    struct Case { Kind kind; const char* logged; };
    const Case kCases[] = {
        { kPipe,   "not a regular file" },
        { kFolder, "not a regular file" },
        { kLarge,  "(16777217 bytes, not 268)" },
    };
    for (const Case& c : kCases)
    {
        MakeBad(UseCaseFolder(c.kind) + "Controls.dat", c.kind);
        // LoadControls returns nothing, so only the log line is checked.
        LoadControls();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.kind;
    }
}

// A wave entry naming a device or a pipe is left out of its bank, so the
// sound layer never reads it; the bank's other waves stay.
TEST_F(DataFile, WaveBankLeavesOutWavesThatAreNotFiles)
{
    // Only the entry's kind of file is at issue, so a four-byte good.wav stays in the bank.
    m_Root.WriteFile("good.wav", "RIFF");
    MakeBad(m_Root.Native("pipe.wav"), kPipe);
    MakeBad(m_Root.Native("folder.wav"), kFolder);
    m_Root.WriteFile("bank.xwb",
                     "<WaveBank name=\"Effects\" streaming=\"0\">"
                     "<Wave name=\"A\" file=\"good.wav\"/>"
                     "<Wave name=\"B\" file=\"/dev/zero\"/>"
                     "<Wave name=\"C\" file=\"pipe.wav\"/>"
                     "<Wave name=\"D\" file=\"folder.wav\"/>"
                     "<Wave name=\"E\" file=\"missing.wav\"/>"
                     "</WaveBank>");
    // The returned bytes are the bank's text with the refused entries taken out. A missing file
    // stays in, to be reported later by the sound layer.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWaveBankFile("bank.xwb", &bytes));
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("good.wav"), std::string::npos);
    EXPECT_NE(text.find("missing.wav"), std::string::npos);   // the sound layer reports it
    for (const char* gone : { "/dev/zero", "pipe.wav", "folder.wav" })
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    EXPECT_NE(Log().find("Wave file '/dev/zero' left out of 'bank.xwb'"), std::string::npos);

    // The streaming open must yield the same filtered text as the in-memory read; a buffer of 4095
    // bytes holds this small bank.
    FILE* streaming = OpenStreamingWaveBankFile("bank.xwb");
    ASSERT_NE(streaming, nullptr);
    char buffer[4096] = {};
    size_t got = fread(buffer, 1, sizeof(buffer) - 1, streaming);
    fclose(streaming);
    EXPECT_EQ(std::string(buffer, got), text);

    // A bank nested too deep fails both ways, and the streaming open returns null.
    MakeBad(m_Root.Native("deep.xwb"), kDeep);
    EXPECT_FALSE(ReadWaveBankFile("deep.xwb", &bytes));
    EXPECT_EQ(OpenStreamingWaveBankFile("deep.xwb"), nullptr);
}

// Every reader of a file from outside meets a pipe (no writer) and an endless
// device where its file belongs: each refuses it before a byte is read, says
// so in the log, and returns at once instead of waiting or reading for ever.
TEST_F(DataFile, EveryOutsideReaderRefusesPipesAndDevices)
{
    // One reader of a file from outside, with the log line it must add on refusal.
    struct Reader
    {
        const char*           file;     // where the reader looks, under the root
        std::function<bool()> reads;    // true when the reader took the file
        const char*           logged;
    };
    // The files are made at forward-slash paths under the case folder, while the readers are given
    // the backslash names that the expected log lines also use.
    const Reader kReaders[] = {
        { "Credits.dat", [] { LoadCredits(); return g_CreditLineCount > 0; },
          "Refusing 'Credits.dat': not a regular file" },
        { "data/cache/NavMeshOutput.dat",
          [] { dtNavMesh* mesh = LoadNavMeshSetFile(kNavMeshCacheFile); bool got = mesh != nullptr;
               dtFreeNavMesh(mesh); return got; },
          "Refusing 'data\\cache\\NavMeshOutput.dat': not a regular file" },
        { "data/models/box.ms3d",
          [] { MS3DFileData data; return CMS3DReader::ReadFile("data\\models\\box.ms3d", MS3DReadDepth::All, &data); },
          "unable to read model 'data\\models\\box.ms3d': not a regular file" },
        { "data/cache/box.vert",
          [] { std::vector<SkinnedVertex> vertices;
               // Only a VertexCacheRead::Read result counts as the cache being taken.
               return CSkinnedVertexCache::Read("data\\cache\\box.vert", "data\\models\\box.ms3d", 3, &vertices) ==
                      VertexCacheRead::Read; },
          "Refusing 'data\\cache\\box.vert': not a regular file" },
        { "data/audio/tone.wav",
          [] { audio::WaveData wave; return audio::ReadWaveFile("data\\audio\\tone.wav", &wave); },
          "Unable to open wave file 'data\\audio\\tone.wav': not a regular file" },
        { "data/audio/music.wav",
          [] { audio::WaveReader reader; return reader.Open("data\\audio\\music.wav"); },
          "Unable to open wave file 'data\\audio\\music.wav': not a regular file" },
        { "data/textures/sky.tga",
          [] { TgaImage* image = LoadTGAFile("data\\textures\\sky.tga"); bool got = image && image->pixels;
               // The test owns the loaded image and frees both the pixel buffer and the record.
               if (image) { std::free(image->pixels); std::free(image); } return got; },
          "Refusing 'data\\textures\\sky.tga': not a regular file" },
        { "data/textures/wall.png",
          [] { std::vector<uint8_t> bytes; return d3dx::ReadImageFileBytes("data\\textures\\wall.png", &bytes); },
          "Refusing 'data\\textures\\wall.png': not a regular file" },
    };
    // The platform's readers report through the platform's log sink.
    static std::string s_PlatformLines;
    // Cleared on every run because a static local outlives the test.
    s_PlatformLines.clear();
    // The lambda needs no capture because s_PlatformLines is static.
    sys::SetLogSink([](const char* line) { s_PlatformLines += std::string(line) + "\n"; });
    // Counts every occurrence in the fixture log and the platform lines combined.
    auto count = [this](const char* text) {
        const std::string log = Log() + s_PlatformLines;
        int found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    for (int kind : { int(kPipe), 100 })   // 100: /dev/zero
        for (const Reader& r : kReaders)
        {
            const std::string path = UseCaseFolder(kind) + r.file;
            if (kind == kPipe)
                MakeBad(path, kPipe);
            else
            {
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                // A symlink puts the endless device at the reader's own path.
                std::filesystem::create_symlink("/dev/zero", path);
                sys::ForgetCachedListings();
            }
            // Compares counts taken before and after the read, so an identical line left by an
            // earlier reader or kind does not count for this one.
            const int before = count(r.logged);
            EXPECT_FALSE(r.reads()) << r.file << " " << kind;
            EXPECT_GT(count(r.logged), before) << r.file << " " << kind;
        }
    // Unsets the sink so later tests' platform lines do not land in this test's string.
    sys::SetLogSink(nullptr);
}

namespace
{
    // Writes half of the new contents and then reports a failed write.
    bool WriteHalfAndFail(FILE* file, void* /*context*/)
    {
        // Leaves two of the three bytes in the temporary and then reports failure.
        fputs("ne", file);
        return false;
    }

    bool WriteNew(FILE* file, void* /*context*/)
    {
        // fputs returns a non-negative value on success, so a failed write reports false.
        return fputs("new", file) >= 0;
    }
}

// A written data file is replaced only by a whole new one: whatever fails,
// the old contents stay and no temporary is left beside them.
TEST_F(DataFile, WriterReplacesAFileOnlyWhenTheWholeNewOneIsWritten)
{
    enum Obstacle { kNone, kTemporaryIsAFolder, kWriteFails, kTargetIsAFolder };
    struct Case { const char* name; Obstacle obstacle; const char* suffix; DataFileWriteStatus status; };
    // The suffix names the temporary file. Each obstacle stops one step: a folder at the temporary
    // stops creation, a failing writer stops the write, and a folder at the target stops the
    // rename.
    const Case kCases[] = {
        { "plain.bin",   kNone,               ".tmp", DATA_FILE_WRITTEN },
        { "other.xml",   kNone,               ".new", DATA_FILE_WRITTEN },
        { "blocked.bin", kTemporaryIsAFolder, ".tmp", DATA_FILE_NOT_CREATED },
        { "short.bin",   kWriteFails,         ".tmp", DATA_FILE_NOT_WRITTEN },
        { "folder.bin",  kTargetIsAFolder,    ".tmp", DATA_FILE_NOT_RENAMED },
    };
    for (const Case& c : kCases)
    {
        const std::string target = c.name;
        const std::string temporary = target + c.suffix;
        // For a folder target, the old contents sit in a file inside it, and that file is what
        // must survive.
        if (c.obstacle == kTargetIsAFolder)
            m_Root.WriteFile(target + "/old", "old");
        else
            m_Root.WriteFile(target, "old");
        // Writing a file inside the temporary's path makes that path a folder, so the temporary
        // cannot be created there.
        if (c.obstacle == kTemporaryIsAFolder)
            m_Root.WriteFile(temporary + "/blocker", "x");
        sys::ForgetCachedListings();
        const DataFileWriteStatus status = c.obstacle == kWriteFails
                                               ? WriteDataFileThrough(c.name, WriteHalfAndFail, nullptr, c.suffix)
                                               : WriteWholeDataFile(c.name, "new", 3, c.suffix);
        EXPECT_EQ(status, c.status) << c.name;
        const std::string kept = c.obstacle == kTargetIsAFolder ? target + "/old" : target;
        EXPECT_EQ(m_Root.ReadFile(kept), c.status == DATA_FILE_WRITTEN ? "new" : "old") << c.name;
        // In this case the temporary path is the folder made on purpose, so the absence check is
        // skipped.
        if (c.obstacle != kTemporaryIsAFolder)
            EXPECT_FALSE(std::filesystem::exists(m_Root.Native(temporary))) << c.name;
    }
    // Called without a suffix, so the default argument is used.
    EXPECT_EQ(WriteDataFileThrough("through.bin", WriteNew, nullptr), DATA_FILE_WRITTEN);
    EXPECT_EQ(m_Root.ReadFile("through.bin"), "new");
}
