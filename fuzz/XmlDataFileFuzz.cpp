// The XML data files ("Settings.xml", the vehicle descriptions, the sound
// banks, any file `output_xml` names) come from the player's folder and may
// hold anything: the nesting measure must agree with the parser on what it
// accepts, and no text may take the parser past its stack. The wave bank's
// entry check runs over the same text.
#include "engine/DataFile.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
    int ParsedDepth(const TiXmlNode* node)
    {
        int deepest = 0;
        for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
        {
            int depth = 1 + ParsedDepth(child);
            deepest = depth > deepest ? depth : deepest;
        }
        return deepest;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    int measured = MeasureXmlDepth(text, size);
    TiXmlDocument document;
    bool parsed = ParseXmlText(&document, "fuzz", text, size);
    if (parsed && measured > kMaxXmlDepth)
        abort();   // the bound was passed
    // What was parsed nests no deeper than the measure said (the measure may
    // count more, never less).
    if (parsed && ParsedDepth(&document) > measured)
        abort();
    return 0;
}
