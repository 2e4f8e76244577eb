// tests/support/LoggedRootTest.h
//
// A test fixture for code that reports failures to the HTML log: a temporary
// data root with the engine's log switched on inside it, restored afterwards.
// Log() reads back what was written.
#pragma once

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <string>

class LoggedRootTest : public testing::Test
{
protected:
    void        SetUp() override;
    void        TearDown() override;
    std::string Log() const;

    TempRoot m_Root;

private:
    bool  m_SavedLoggingOn = false;
    char  m_SavedName[256] = {};
    float m_SavedUseLogfile = 0.0f;
};
