/*
 * Finds the program's folder through /proc/self/exe and loads shared objects from that folder with
 * dlopen.
 */
#include "platform/system/SharedLibrary.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

std::string sys::ProgramFolder()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the current directory stands in as the folder.
    return error ? std::string(".") : exe.parent_path().string();
}

HMODULE sys::LoadLibraryBesideProgram(const char* fileName)
{
    std::string path = ProgramFolder() + "/" + fileName;
    // RTLD_NOW resolves every symbol at load, so an unresolved one makes dlopen return null rather
    // than failing later.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void sys::FreeLibrary(HMODULE module)
{
    if (module)
        dlclose(module);
}
