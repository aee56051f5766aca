#pragma once

#include "templibrary.h"

#include <gtest/gtest.h>

namespace cb::test {

// Runs the library check on the library at path (through a connection of its own) and fails
// the calling test with every problem it reports.
void expectSoundLibrary(const QString& path);

// GoogleTest fixture over a TempLibrary: each test starts with a fresh, open library on the
// test run's engine (testEngine()); a server run without a server skips with its reason. A test
// that passed leaves a sound library: the library check (integrity, references, every stored
// game against the index) runs on it at the end and every problem it finds fails the test. Tests
// that damage their library on purpose turn that off with m_checkAtEnd = false.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_library.skipped()) GTEST_SKIP() << m_library.skipped()->toStdString();
        ASSERT_TRUE(m_library.ok()) << m_library.problem().toStdString();
    }
    void TearDown() override
    {
        if (m_checkAtEnd && !HasFailure() && !IsSkipped()) expectSoundLibrary(m_library.path());
    }

    Database& db() { return m_library.db(); }
    bool onServer() const { return m_library.onServer(); }

    TempLibrary m_library;
    bool m_checkAtEnd = true;
};

} // namespace cb::test
