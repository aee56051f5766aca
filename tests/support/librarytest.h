#pragma once

#include "templibrary.h"

#include <gtest/gtest.h>

namespace cb::test {

// GoogleTest fixture over a TempLibrary: each test starts with a fresh, open library.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_library.ok()) << m_library.problem().toStdString(); }

    Database& db() { return m_library.db(); }

    TempLibrary m_library;
};

} // namespace cb::test
