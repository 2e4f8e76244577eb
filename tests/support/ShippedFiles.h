// tests/support/ShippedFiles.h
//
// The files the game ships as the tests read them: straight from the source
// tree (SKARNHOLD_SOURCE_ROOT), since a test's own data root holds only what
// the test wrote there. A file that cannot be read comes back empty, which a
// test that needs it sees at once (its effect does not compile, its check
// finds nothing).
#pragma once

#include "tests/support/TempRoot.h"

#include <initializer_list>
#include <string>

std::string ShippedFile(const std::string& relative);   // e.g. "data/terrain/City_Vectors.svg"
std::string ShippedShader(const std::string& name);     // a file of data/shaders/, e.g. "HDR.shader"

// Copies the named files of data/shaders/ into the same place under a
// test's data root, where the effect loader looks for them.
void WriteShippedShaders(const TempRoot& root, std::initializer_list<const char*> names);
