// platform/system/SharedLibrary.h
//
// Loading an optional shared object by name, looked up beside the program.
#pragma once

#include "platform/system/Win32Types.h"

#include <string>

namespace sys
{
    std::string ProgramFolder();
    HMODULE     LoadLibraryBesideProgram(const char* fileName);   // nullptr when absent
    void        FreeLibrary(HMODULE module);
}
