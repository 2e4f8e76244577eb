/*
 * Rebuilds the engine's five texture levels from a source folder. Each non-folder entry is decoded
 * with DevIL, scaled to full, half, quarter, eighth and sixteenth size, and saved into staging
 * folders. Only when every level of every image was written are the staged folders swapped in for
 * data\textures\LOD1 to LOD5, with a rollback if a rename fails; staging is removed either way.
 * Every DevIL call runs under the shared DevIL mutex, and message boxes tell the user of progress
 * and failures.
 */
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineCore.h"
#include "engine/TextureLodJob.h"
#include "platform/d3d9/ImageFile.h"
#include "platform/system/DevilLock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

const char* const kDefaultTextureSource = "c:\\Vormelt\\Pellworth\\Resource\\TextureBank";

namespace
{
    const int   kLevels = 5;
    const float kLevelScale[kLevels] = { 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f };
    const int   kMinimumSide = 8;
    const char* kStagingFolder = "data\\textures\\LODJobStaging";
    const char* kPreviousFolder = "data\\textures\\LODJobPrevious";
    const int   kMaxSourceSide = 8192;   // larger sources are refused before they are decoded

    // Builds the folder for one level, such as base\LOD3 for level 3; levels count from 1.
    std::string LevelFolder(const char* base, int level)
    {
        char name[64];
        snprintf(name, sizeof(name), "\\LOD%d", level);
        return std::string(base) + name;
    }

    int LevelSide(int sourceSide, int level)
    {
        // The side is truncated toward zero, then raised to at least 8. A 100-pixel side gives
        // 100, 50, 25, 12 and 8 (6.25 raised) for levels 1 to 5.
        int side = static_cast<int>(static_cast<float>(sourceSide) * kLevelScale[level - 1]);
        return side < kMinimumSide ? kMinimumSide : side;
    }

    enum ImageOutcome { IMAGE_CONVERTED, IMAGE_REFUSED, IMAGE_NOT_WRITTEN };

    // Reads the source file and loads it into the bound image; its header is
    // looked at first, so that an image too large for the job is refused
    // before the library allocates for it.
    bool LoadSourceImage(const std::string& sourcePath, const std::string& name)
    {
        std::vector<uint8_t> bytes;
        if (ReadDataFile(sourcePath.c_str(), d3dx::kMaxImageFileBytes, &bytes) != DATA_FILE_OK)
            return false;
        d3dx::ImageInfo info;
        d3dx::ImageResult header = d3dx::ReadImageInfo(bytes.data(), bytes.size(), &info);
        // A header the reader calls too large, or one that reads fine but exceeds 8192 on a side,
        // is refused with a log line; only a Damaged result also stops here, and any other result
        // goes on to the decoder.
        bool tooLarge = header == d3dx::ImageResult::TooLarge ||
                        (header == d3dx::ImageResult::Ok &&
                         (info.width > kMaxSourceSide || info.height > kMaxSourceSide));
        if (tooLarge)
        {
            g_Console.Printf("CGameEngine::[Refusing '%s': larger than %d x %d pixels]", name.c_str(),
                             kMaxSourceSide, kMaxSourceSide);
            return false;
        }
        // ilLoadL takes an ILuint length, so a buffer past that range is refused rather than cut.
        if (header == d3dx::ImageResult::Damaged || bytes.size() > UINT32_MAX)
            return false;
        // The sides are checked again after decoding, which catches sizes the header check let
        // through.
        return ilLoadL(IL_TYPE_UNKNOWN, bytes.data(), static_cast<ILuint>(bytes.size())) &&
               ilGetInteger(IL_IMAGE_WIDTH) <= kMaxSourceSide && ilGetInteger(IL_IMAGE_HEIGHT) <= kMaxSourceSide;
    }

    // Saves the bound image through a file of our own, so that every write,
    // the flush to the disk and the close are checked: a full disk must not
    // pass for a converted image.
    bool SaveLevel(const std::string& target)
    {
        ILenum type = ilTypeFromExt(target.c_str());
        FILE* file = fopen(target.c_str(), "wb");
        if (!file)
            return false;
        // An extension DevIL does not know gives no write, but the file is still closed.
        bool written = type != IL_TYPE_UNKNOWN && ilSaveF(type, file) != 0;
        // Each later step runs even when an earlier one failed, so the file is always closed; the
        // result holds only if every step succeeded.
        written = fflush(file) == 0 && !ferror(file) && written;
        written = fsync(fileno(file)) == 0 && written;
        written = fclose(file) == 0 && written;
        return written;
    }

    // Loads one image and saves its five levels into the staging folders.
    ImageOutcome ConvertImage(const std::string& sourcePath, const std::string& name)
    {
        // The lock covers the whole image from creation to deletion, because the bound image is
        // DevIL global state.
        std::lock_guard<std::mutex> lock(sys::DevilMutex());
        // This lets the saves replace files that already exist.
        ilEnable(IL_FILE_OVERWRITE);
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        ImageOutcome outcome = IMAGE_CONVERTED;
        if (!LoadSourceImage(sourcePath, name))
        {
            MessageBox(nullptr, "FAILED TO LOAD SOURCE IMAGE!", "ERROR", MB_OK);
            // A refused source only skips this image; it neither stops the job nor keeps the old
            // levels.
            outcome = IMAGE_REFUSED;
        }
        int width = ilGetInteger(IL_IMAGE_WIDTH);
        int height = ilGetInteger(IL_IMAGE_HEIGHT);
        // Each level scales the already scaled bound image down to a size computed from the
        // original sides.
        for (int level = 1; level <= kLevels && outcome == IMAGE_CONVERTED; ++level)
        {
            iluImageParameter(ILU_FILTER, ILU_SCALE_BELL);
            if (!iluScale(LevelSide(width, level), LevelSide(height, level), 1))
            {
                MessageBox(nullptr, "FAILED TO CREATE DESTINATION IMAGE!", "ERROR", MB_OK);
                outcome = IMAGE_NOT_WRITTEN;
                break;
            }
            if (!SaveLevel(sys::ResolvePath((LevelFolder(kStagingFolder, level) + "\\" + name).c_str())))
            {
                MessageBox(nullptr, "FAILED TO SAVE DESTINATION IMAGE!", "ERROR", MB_OK);
                // The loop condition then stops further levels, and this outcome makes the whole
                // job keep the old output.
                outcome = IMAGE_NOT_WRITTEN;
            }
        }
        ilDeleteImages(1, &image);
        return outcome;
    }

    // Puts the staged level folders in place of the output folders, each by
    // one rename; when one fails, those already swapped are put back, so the
    // output is either all new or all as it was.
    bool ReplaceOutputFolders()
    {
        std::filesystem::path previous = sys::ResolvePath(kPreviousFolder);
        std::error_code error;
        // Any leftover previous folder is emptied and recreated first; errors here are ignored.
        std::filesystem::remove_all(previous, error);
        std::filesystem::create_directories(previous, error);
        int swapped = 0;
        bool moved = true;
        for (int level = 1; level <= kLevels && moved; ++level)
        {
            std::string output = LevelFolder("data\\textures", level);
            // The output folder is made if it is missing, so there is always something to move
            // aside.
            sys::CreateDirectories(output.c_str());
            std::filesystem::path outputPath = sys::ResolvePath(output.c_str());
            std::filesystem::path stagedPath = sys::ResolvePath(LevelFolder(kStagingFolder, level).c_str());
            std::filesystem::path keptPath = previous / outputPath.filename();
            // The old level is moved aside first, then the staged folder takes its name; if that
            // fails, the old one is moved back. So swapped counts only levels that were fully
            // replaced.
            std::filesystem::rename(outputPath, keptPath, error);
            if (!error)
            {
                std::filesystem::rename(stagedPath, outputPath, error);
                if (error)
                    std::filesystem::rename(keptPath, outputPath, error);
                else
                    ++swapped;
            }
            // swapped lags behind level exactly when this level failed, and that ends the loop.
            if (swapped != level)
            {
                g_Console.Printf("CGameEngine::[Unable to move '%s' into '%s']", stagedPath.c_str(),
                                 outputPath.c_str());
                moved = false;
            }
        }
        // The rollback deletes each swapped level's new folder and renames its kept old folder
        // back.
        for (int level = 1; !moved && level <= swapped; ++level)
        {
            std::filesystem::path outputPath = sys::ResolvePath(LevelFolder("data\\textures", level).c_str());
            std::filesystem::remove_all(outputPath, error);
            std::filesystem::rename(previous / outputPath.filename(), outputPath, error);
        }
        std::filesystem::remove_all(previous, error);
        // Cached listings are dropped because the folders have changed.
        sys::ForgetCachedListings();
        return moved;
    }

    void RemoveStaging()
    {
        std::error_code error;
        std::filesystem::remove_all(sys::ResolvePath(kStagingFolder), error);
        sys::ForgetCachedListings();
    }

    bool PrepareStaging()
    {
        // Leftovers from an earlier run are removed, so no stale level can be swapped in.
        RemoveStaging();
        for (int level = 1; level <= kLevels; ++level)
            if (!sys::CreateDirectories(LevelFolder(kStagingFolder, level).c_str()))
                return false;
        return true;
    }
}

int RunTextureLodJob(const char* sourceFolder)
{
    MessageBox(nullptr,
               "Generating all texture LODs, and compressing textures.\nThis could take a few minutes, "
               "the program will run in the background.\nYou will see a pop-up message box when the "
               "operation is completed. ",
               "Texture Compression/LOD Generation", MB_OK);

    std::vector<sys::DirEntry> entries;
    // An unreadable source folder ends the job before anything is touched.
    if (!sys::ListDirectory(sourceFolder, &entries))
    {
        char text[1200];
        snprintf(text, sizeof(text), "Unable to read the source folder '%s'; no texture was changed.", sourceFolder);
        MessageBox(nullptr, text, "ERROR", MB_OK);
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(sys::DevilMutex());
        ilInit();
        iluInit();
    }
    double start = g_pEngineCore->m_pTimer->GetTime();
    int converted = 0;
    // If staging cannot be set up, no image is converted and the old levels are reported as kept.
    bool complete = PrepareStaging();
    if (complete)
    {
        for (const sys::DirEntry& entry : entries)
        {
            // Sub-folders are skipped; every other entry is tried as an image.
            if (entry.isDirectory)
                continue;
            ImageOutcome outcome = ConvertImage(sys::ResolvePath(sourceFolder) + "/" + entry.name, entry.name);
            converted += outcome == IMAGE_CONVERTED ? 1 : 0;
            complete = complete && outcome != IMAGE_NOT_WRITTEN;
        }
    }
    // The old levels stay unless every level of every image was written.
    if (!complete)
        MessageBox(nullptr, "Some texture levels could not be written; the old levels were kept.", "ERROR", MB_OK);
    else if (converted > 0 && !ReplaceOutputFolders())
    {
        MessageBox(nullptr, "The texture levels could not be moved into place; the old levels were kept.", "ERROR",
                   MB_OK);
        complete = false;
    }
    // Staging is removed in every case. With no image converted nothing was swapped, yet the job
    // still counts as complete and returns 0.
    RemoveStaging();

    // The timer is read as milliseconds here: 125000 gives 125 s, shown as 2 minute(s) 5
    // second(s).
    int seconds = static_cast<int>((g_pEngineCore->m_pTimer->GetTime() - start) / 1000.0);
    char text[256];
    snprintf(text, sizeof(text), "Process took %d minute(s) %d second(s)... %d texture(s) converted!",
             seconds / 60, seconds % 60, converted);
    MessageBox(nullptr, text, "TEXTURE OPERATIONS COMPLETE!", MB_OK);
    // The job returns -1 when the old levels were kept, and otherwise the number of images
    // converted.
    return complete ? converted : -1;
}
