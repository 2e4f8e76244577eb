/*
 * Reads files of the source tree whole, joining SKARNHOLD_SOURCE_ROOT and the relative path by
 * plain concatenation, and copies named shaders from it into a test's TempRoot.
 */
#include "tests/support/ShippedFiles.h"

#include <fstream>
#include <sstream>

std::string ShippedFile(const std::string& relative)
{
    std::ifstream in(std::string(SKARNHOLD_SOURCE_ROOT) + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ShippedShader(const std::string& name)
{
    return ShippedFile("data/shaders/" + name);
}

void WriteShippedShaders(const TempRoot& root, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        root.WriteFile(std::string("data/shaders/") + name, ShippedShader(name));
}
