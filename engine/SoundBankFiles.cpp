/*
 * Reads the sound engine's XML manifests under the data-file limits and rewrites wave banks
 * without the waves the sound layer must not open. ReadWaveBankFile builds on
 * ReadSoundManifestFile, parses the bytes with TinyXML, drops refused Wave elements and prints the
 * document back. OpenStreamingWaveBankFile stages that result in a temporary file for banks that
 * read their manifest from a handle.
 */
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/SoundBankFiles.h"

#include <tinyxml.h>

#include <string>

namespace
{
    // True when the wave's file may be handed to the sound layer.
    bool WaveFileUsable(const char* file)
    {
        DataFileStatus status;
        // The file is opened only to obtain its status, then closed at once.
        FILE* opened = OpenDataFile(file, kMaxWaveFileBytes, &status);
        if (opened)
            fclose(opened);
        // A missing file counts as usable, because the sound layer logs it itself.
        return status == DATA_FILE_OK || status == DATA_FILE_MISSING;
    }

    void LeaveOutUnusableWaves(TiXmlElement* bank, const char* path)
    {
        TiXmlElement* wave = bank->FirstChildElement("Wave");
        while (wave)
        {
            // The next sibling is taken before RemoveChild deletes the current element.
            TiXmlElement* next = wave->NextSiblingElement("Wave");
            const char* file = wave->Attribute("file");
            if (file && !WaveFileUsable(file))
            {
                g_Console.Printf("CXAudio::[Wave file '%s' left out of '%s']", file, path);
                bank->RemoveChild(wave);
            }
            wave = next;
        }
    }
}

bool ReadSoundManifestFile(const char* path, std::vector<uint8_t>* bytes)
{
    if (ReadDataFile(path, kMaxXmlFileBytes, bytes) != DATA_FILE_OK)
        return false;
    TiXmlDocument document;
    // A document that is too deep is refused before any parse could recurse through it. The parse
    // here runs only so that the refusal is logged, and the bytes are cleared so the caller holds
    // nothing.
    if (MeasureXmlDepth(reinterpret_cast<const char*>(bytes->data()), bytes->size()) > kMaxXmlDepth)
    {
        // ParseXmlText logs the refusal.
        ParseXmlText(&document, path, reinterpret_cast<const char*>(bytes->data()), bytes->size());
        bytes->clear();
        return false;
    }
    return true;
}

bool ReadWaveBankFile(const char* path, std::vector<uint8_t>* bytes)
{
    if (!ReadSoundManifestFile(path, bytes))
        return false;
    TiXmlDocument document;
    document.Parse(std::string(bytes->begin(), bytes->end()).c_str());
    TiXmlElement* bank = document.RootElement();
    // A document that does not parse is passed on with its bytes unchanged rather than refused
    // here.
    if (document.Error() || !bank)
        return true;   // the sound layer refuses it with its own reason
    LeaveOutUnusableWaves(bank, path);
    TiXmlPrinter printer;
    document.Accept(&printer);
    const char* text = printer.CStr();
    // The printed document replaces the file's bytes, so its layout may differ from the file's
    // text.
    bytes->assign(text, text + printer.Size());
    return true;
}

FILE* OpenStreamingWaveBankFile(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWaveBankFile(path, &bytes))
        return nullptr;
    FILE* file = tmpfile();
    // The temporary file is rewound so that the reader starts at the manifest's first byte; a
    // failed write, flush or seek closes it and gives null.
    if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fflush(file) != 0 ||
        fseek(file, 0, SEEK_SET) != 0)
    {
        g_Console.Printf("CXAudio::[Unable to stage the wave bank '%s']", path);
        if (file)
            fclose(file);
        return nullptr;
    }
    return file;
}
