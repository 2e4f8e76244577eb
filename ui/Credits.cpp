/*
 * Keeps the credits text in memory. LoadCredits frees any earlier lines, reads Credits.dat line by
 * line and stores a heap copy of each line in g_CreditLines, and DeleteCredits frees them again.
 * FreeCreditLines nulls every slot, so a second load or delete frees nothing twice.
 */
#include "engine/Console.h"
#include "ui/Credits.h"

#include "engine/DataFile.h"

#include <cstdio>
#include <cstring>

char*   g_CreditLines[kMaxCreditLines] = {};
int32_t g_CreditLineCount = 0;

namespace
{
    const char* kCreditsFile = "Credits.dat";

    char* CopyLine(const char* line)
    {
        size_t length = strlen(line);
        char* copy = new char[length + 1];
        memcpy(copy, line, length + 1);
        // Every CR or LF becomes a terminator, so the copy reads as the text before its first line
        // end, while the allocation keeps the full length.
        for (size_t i = 0; i < length; ++i)
            if (copy[i] == '\n' || copy[i] == '\r')
                copy[i] = '\0';
        return copy;
    }

    void FreeCreditLines()
    {
        for (char*& line : g_CreditLines)
        {
            delete[] line;
            line = nullptr;
        }
        g_CreditLineCount = 0;
    }
}

void LoadCredits()
{
    FreeCreditLines();
    // More than the kept lines could hold is never read.
    FILE* file = OpenDataFile(kCreditsFile, uint64_t(kMaxCreditLines) * kCreditLineLength);
    if (!file)
    {
        g_Console.Printf("*ERROR! Failed to load credits data file.");
        printf("*ERROR! Failed to load credits data file.\n");
        return;
    }
    char line[kCreditLineLength];
    // The count stops one short of the array, so the last slot stays null; each fgets call returns
    // at most 511 characters.
    while (g_CreditLineCount < kMaxCreditLines - 1 && fgets(line, sizeof(line), file))
        g_CreditLines[g_CreditLineCount++] = CopyLine(line);
    fclose(file);
    g_Console.Printf("Loaded %d lines of text from '%s'", g_CreditLineCount, kCreditsFile);
}

void DeleteCredits()
{
    g_Console.Printf("Deleting credits data (%d)", g_CreditLineCount);
    FreeCreditLines();
}
