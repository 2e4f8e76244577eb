/*
 * Keeps every use of the image library's global state behind the platform's DevIL lock. Init
 * starts the library and its utility part. ConvertGangSymbol reads the TGA source as bytes,
 * decodes it, scales it to 128 x 128 and saves it to the resolved cache path, recording each
 * step's outcome in m_Result.
 */
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/DevilInterface.h"
#include "platform/system/DevilLock.h"
#include "platform/system/Paths.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
    const char* const kGangSymbolSource  = "data\\gangsymbols\\dollar.tga";
    const char* const kGangSymbolFolder  = "data\\cache\\gangsymbols";
    const char* const kGangSymbolCache   = "data\\cache\\gangsymbols\\1.jpg";
    const int         kGangSymbolSize    = 128;
}

CDevilInterface::CDevilInterface()
    : m_ImageName(0xFFFFFFFFu), m_Result(false)
{
}

CDevilInterface::~CDevilInterface()
{
}

void CDevilInterface::Init()
{
    std::lock_guard<std::mutex> lock(sys::DevilMutex());
    ilInit();
    iluInit();
}

void CDevilInterface::ConvertGangSymbol()
{
    g_Console.Printf("CDevilInterface::[Converting '%s' -> '%s' [%dx%d]]", kGangSymbolSource,
                              kGangSymbolCache, kGangSymbolSize, kGangSymbolSize);
    m_ImageName = 0xFFFFFFFFu;
    // The cache folder is made on first use, so the save below has somewhere to go.
    sys::CreateDirectories(kGangSymbolFolder);
    // The symbol is read through the data-file rule, outside DevIL's lock
    // (a refusal is logged); DevIL then decodes the bytes.
    std::vector<uint8_t> source;
    // A read refusal is carried into m_Result below, so the lock is still taken and an image is
    // generated and deleted even when there is nothing to decode.
    const bool read = ReadDataFile(kGangSymbolSource, kMaxDataFileBytes, &source) == DATA_FILE_OK;
    const std::string destination = sys::ResolvePath(kGangSymbolCache);

    std::lock_guard<std::mutex> lock(sys::DevilMutex());
    // IL_FILE_OVERWRITE lets the save replace an earlier cache file instead of failing.
    ilEnable(IL_FILE_OVERWRITE);
    ILuint image = 0;
    ilGenImages(1, &image);
    m_ImageName = image;
    ilBindImage(image);

    // Each later step runs only when the one before left m_Result true, so m_Result holds the
    // outcome of the first failing step, or of the save.
    m_Result = read && !source.empty() && ilLoadL(IL_TGA, source.data(), ILuint(source.size())) == IL_TRUE;
    if (!m_Result)
        g_Console.Printf("CDevilInterface::[CONVERSION FAILED TO LOAD SOURCE IMAGE!]");
    else if (!(m_Result = iluScale(kGangSymbolSize, kGangSymbolSize, 1) == IL_TRUE))
        g_Console.Printf("CDevilInterface::[FAILED TO CREATE DESTINATION IMAGE!]");
    else if (!(m_Result = ilSaveImage(destination.c_str()) == IL_TRUE))
        g_Console.Printf("CDevilInterface::[CONVERSION FAILED TO SAVE DESTINATION IMAGE!]");
    else
        g_Console.Printf("CDevilInterface::[IMAGE CONVERSION SUCCESS!]");
    ilDeleteImages(1, &image);
}
