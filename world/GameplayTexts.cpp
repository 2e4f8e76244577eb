/*
 * Keeps the table of gameplay texts and the one text on screen. LoadGameplayTextStrings empties
 * the table and fills it in file order, pairing each "#" line with the line after it.
 * FindGameplayTextByKeyword scans the table in that order. ShowGameplayText copies a text into the
 * on-screen buffer and sets the time it ends. FreeGameplayTextStrings only empties the table and
 * leaves the on-screen text and its end time as they are.
 */
#include "world/GameplayTexts.h"

#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineTimer.h"

#include <cstdio>
#include <cstring>


GameplayTextEntry g_GameplayTexts[kMaxGameplayTexts];
char              g_GameplayTextOnScreen[kGameplayTextScreenLength] = {};
double            g_GameplayTextEndTime = 0.0;

namespace
{
    const char* const kGameplayTextFile = "GameplayTextStrings.dat";

    // A line without its line break.
    std::string LineText(const char* line)
    {
        // strcspn stops at the first carriage return or line feed, so both CRLF and LF endings are
        // cut; a line with neither is kept whole.
        return std::string(line, std::strcspn(line, "\r\n"));
    }

    // The two characters \n in a text file stand for a line break.
    std::string DisplayText(const char* line)
    {
        const std::string text = LineText(line);
        std::string shown;
        shown.reserve(text.size());
        for (size_t at = 0; at < text.size(); ++at)
        {
            if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'n')
            {
                // Example: the file text "Go\nnow" becomes "Go", a space, a real line break, then
                // "now"; the index then skips the n.
                shown += " \n";
                ++at;
            }
            else
                shown += text[at];
        }
        return shown;
    }

    void ClearTable()
    {
        for (GameplayTextEntry& entry : g_GameplayTexts)
            entry = GameplayTextEntry{};
    }
}

void LoadGameplayTextStrings()
{
    ClearTable();
    FILE* file = OpenDataFile(kGameplayTextFile, kMaxXmlFileBytes);
    if (file == nullptr)
    {
        g_Console.Printf("*ERROR! Failed to load gameplay text string data file!");
        std::printf("*ERROR! Failed to load gameplay text string data file!\n");
        return;
    }
    // An identifier of up to 127 characters and a text of up to 1023 fit; fgets splits anything
    // longer, and the remainder is read as the next line.
    char line[128];
    char text[1024];
    int count = 0;
    int lineNumber = 0;
    while (count < kMaxGameplayTexts && std::fgets(line, sizeof(line), file) != nullptr)
    {
        if (std::strlen(line) > 1 && line[0] == '/' && line[1] == '/')
            continue;
        ++lineNumber;
        if (line[0] != '#')
            continue;
        // The text is whatever line follows the identifier, even a comment or another "#" line. A
        // file that ends right after an identifier stops the load, and the entries already read
        // are kept.
        if (std::fgets(text, sizeof(text), file) == nullptr)
        {
            g_Console.Printf("ERROR! Unable to read text string after identifier (line %d)", lineNumber);
            break;
        }
        GameplayTextEntry& entry = g_GameplayTexts[count++];
        entry.m_bInUse = true;
        entry.m_Identifier = LineText(line);
        entry.m_Text = DisplayText(text);
    }
    std::fclose(file);
    g_Console.Printf("Loaded %d gameplay text strings in '%s'.", count, kGameplayTextFile);
}

void FreeGameplayTextStrings()
{
    g_Console.Printf("Deleting gameplay text string data.");
    ClearTable();
}

const char* FindGameplayTextByKeyword(const char* text)
{
    if (text == nullptr)
        return nullptr;
    for (const GameplayTextEntry& entry : g_GameplayTexts)
        if (entry.m_bInUse && std::strstr(text, entry.m_Identifier.c_str()) != nullptr)
            return entry.m_Text.c_str();
    return nullptr;
}

void ShowGameplayText(double durationMs, int32_t length, const char* text)
{
    if (text == nullptr || length < 0 || length >= kGameplayTextScreenLength)
    {
        g_Console.Printf("CGameplayTexts::[Refusing a gameplay text of length %d]", length);
        return;
    }
    // The length argument only has to be in range. The copy uses the text's own length, found by
    // strnlen bounded by the buffer size.
    const size_t own = strnlen(text, kGameplayTextScreenLength);
    if (own >= static_cast<size_t>(kGameplayTextScreenLength))
    {
        g_Console.Printf("CGameplayTexts::[Refusing a gameplay text longer than %d]", kGameplayTextScreenLength - 1);
        return;
    }
    std::memcpy(g_GameplayTextOnScreen, text, own);
    g_GameplayTextOnScreen[own] = '\0';
    // The end time is in the timer's milliseconds: showing at 5000 for 3000 ends at 8000.
    g_GameplayTextEndTime = GetTimerTime() + durationMs;
}
