#include "engine/Console.h"
#include "world/Campaign.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The console's newest lines, oldest first.
    std::vector<std::string> LastConsoleLines(int count)
    {
        std::vector<std::string> lines;
        for (int i = count - 1; i >= 0; --i)
            lines.push_back(g_Console.m_Lines[i]);
        return lines;
    }
}

TEST(DumpXmlFile, PrintsTheNodeTreeDepthFirst)
{
    TempRoot root;
    root.WriteFile("data/tree.xml", "<?xml version=\"1.0\"?><Root a=\"1\" b=\"x\"><!-- c --><Leaf/>text</Root>");
    DumpXmlFile("data\\tree.xml");
    const std::vector<std::string> expected = {
        "data\\tree.xml:",
        "    Document",
        "    Declaration",
        "    Element [Root]",
        "  a: value=[1]",
        "  b: value=[x]",
        "  2 attributes",
        "    Comment: [ c ]",
        "    Element [Leaf] (No attributes)",
        "    Text: [text]",
    };
    EXPECT_EQ(LastConsoleLines(static_cast<int>(expected.size())), expected);
}

TEST(DumpXmlFile, ReportsAFileThatDoesNotLoad)
{
    TempRoot root;
    DumpXmlFile("missing.xml");
    EXPECT_STREQ(g_Console.m_Lines[0], "ERROR! Failed to load XML file \"missing.xml\"");
}
