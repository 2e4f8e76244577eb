// tests/support/TempRoot.h
//
// A temporary data root for one test: a fresh folder that the path resolver
// uses as its root while the object lives, removed afterwards.
#pragma once

#include <string>

class TempRoot
{
public:
    TempRoot();
    ~TempRoot();

    const std::string& Path() const { return m_Path; }
    std::string        Native(const std::string& relative) const;   // root + "/" + relative
    void               WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string        ReadFile(const std::string& relative) const;

private:
    std::string m_Path;
};
