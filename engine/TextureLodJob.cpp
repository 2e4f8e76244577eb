#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "engine/TextureLodJob.h"
#include "platform/system/DevilLock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <cstdio>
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

    std::string LevelFolder(const char* base, int level)
    {
        char name[64];
        snprintf(name, sizeof(name), "\\LOD%d", level);
        return std::string(base) + name;
    }

    int LevelSide(int sourceSide, int level)
    {
        int side = static_cast<int>(static_cast<float>(sourceSide) * kLevelScale[level - 1]);
        return side < kMinimumSide ? kMinimumSide : side;
    }

    // Loads one image and saves its five levels into the staging folders.
    bool ConvertImage(const std::string& sourcePath, const std::string& name)
    {
        std::lock_guard<std::mutex> lock(sys::DevilMutex());
        ilEnable(IL_FILE_OVERWRITE);
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        bool converted = false;
        if (!ilLoadImage(sourcePath.c_str()))
            MessageBox(nullptr, "FAILED TO LOAD SOURCE IMAGE!", "ERROR", MB_OK);
        else
        {
            int width = ilGetInteger(IL_IMAGE_WIDTH);
            int height = ilGetInteger(IL_IMAGE_HEIGHT);
            converted = true;
            for (int level = 1; level <= kLevels && converted; ++level)
            {
                iluImageParameter(ILU_FILTER, ILU_SCALE_BELL);
                if (!iluScale(LevelSide(width, level), LevelSide(height, level), 1))
                {
                    MessageBox(nullptr, "FAILED TO CREATE DESTINATION IMAGE!", "ERROR", MB_OK);
                    converted = false;
                    break;
                }
                std::string target = sys::ResolvePath((LevelFolder(kStagingFolder, level) + "\\" + name).c_str());
                if (!ilSaveImage(target.c_str()))
                {
                    MessageBox(nullptr, "FAILED TO SAVE DESTINATION IMAGE!", "ERROR", MB_OK);
                    converted = false;
                }
            }
        }
        ilDeleteImages(1, &image);
        return converted;
    }

    // Empties each output folder and moves the staged levels in.
    bool ReplaceOutputFolders()
    {
        bool moved = true;
        for (int level = 1; level <= kLevels; ++level)
        {
            std::string output = LevelFolder("data\\textures", level);
            sys::CreateDirectories(output.c_str());
            std::filesystem::path outputPath = sys::ResolvePath(output.c_str());
            std::filesystem::path stagedPath = sys::ResolvePath(LevelFolder(kStagingFolder, level).c_str());
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(outputPath, error))
                std::filesystem::remove_all(entry.path(), error);
            for (const auto& entry : std::filesystem::directory_iterator(stagedPath, error))
            {
                std::filesystem::rename(entry.path(), outputPath / entry.path().filename(), error);
                if (error)
                {
                    g_Console.Printf("CGameEngine::[Unable to move '%s' into '%s']",
                                              entry.path().c_str(), outputPath.c_str());
                    moved = false;
                }
            }
        }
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
    double start = g_Engine.m_pTimer->GetTime();
    int converted = 0;
    if (PrepareStaging())
    {
        for (const sys::DirEntry& entry : entries)
            if (!entry.isDirectory &&
                ConvertImage(sys::ResolvePath(sourceFolder) + "/" + entry.name, entry.name))
                ++converted;
        if (converted > 0 && !ReplaceOutputFolders())
            MessageBox(nullptr, "Some texture levels could not be moved into place.", "ERROR", MB_OK);
    }
    RemoveStaging();

    int seconds = static_cast<int>((g_Engine.m_pTimer->GetTime() - start) / 1000.0);
    char text[256];
    snprintf(text, sizeof(text), "Process took %d minute(s) %d second(s)... %d texture(s) converted!",
             seconds / 60, seconds % 60, converted);
    MessageBox(nullptr, text, "TEXTURE OPERATIONS COMPLETE!", MB_OK);
    return converted;
}
