#include "world/Campaign.h"

#include "engine/CallJournal.h"
#include "engine/Console.h"
#include "engine/DataFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>


Campaign::Campaign()
{
    InitCampaignGlobal();
}

Campaign::~Campaign()
{
    DestroyCampaignGlobal();
}

void InitCampaignGlobal()
{
    RecordCall("InitCampaignGlobal");
}

void DestroyCampaignGlobal()
{
    RecordCall("DestroyCampaignGlobal");
}

void UpdateObjectiveNamesTimer()
{
    RecordCall("UpdateObjectiveNamesTimer");
}

namespace
{
    // Attribute lines are indented two spaces per level, at most 40.
    std::string Indent(int depth)
    {
        return std::string(std::min(depth * 2, 40), ' ');
    }

    void DumpElement(TiXmlElement* element, int depth)
    {
        const std::string indent = Indent(depth);
        int count = 0;
        for (TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
            ++count;
        if (count == 0)
        {
            g_Console.Printf("    Element [%s] (No attributes)", element->Value());
            return;
        }
        g_Console.Printf("    Element [%s]", element->Value());
        for (TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
            g_Console.Printf("%s%s: value=[%s]", indent.c_str(), a->Name(), a->Value());
        if (count == 1)
            g_Console.Printf("%s1 attribute", indent.c_str());
        else
            g_Console.Printf("%s%d attributes", indent.c_str(), count);
    }

    // Depth first, the node before its children.
    void DumpNode(TiXmlNode* node, int depth)
    {
        switch (node->Type())
        {
        case TiXmlNode::TINYXML_DOCUMENT:
            g_Console.Printf("    Document");
            break;
        case TiXmlNode::TINYXML_ELEMENT:
            DumpElement(node->ToElement(), depth);
            break;
        case TiXmlNode::TINYXML_COMMENT:
            g_Console.Printf("    Comment: [%s]", node->Value());
            break;
        case TiXmlNode::TINYXML_TEXT:
            g_Console.Printf("    Text: [%s]", node->Value());
            break;
        case TiXmlNode::TINYXML_DECLARATION:
            g_Console.Printf("    Declaration");
            break;
        default:
            g_Console.Printf("    Unknown");
            break;
        }
        for (TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
            DumpNode(child, depth + 1);
    }
}

void DumpXmlFile(const char* fileName)
{
    TiXmlDocument document;
    if (LoadXmlDataFile(fileName, &document) != DATA_FILE_OK)
    {
        g_Console.Printf("ERROR! Failed to load XML file \"%s\"", fileName);
        return;
    }
    g_Console.Printf("%s:", fileName);
    DumpNode(&document, 0);
}
