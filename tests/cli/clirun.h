#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace cb::test {

// One run of the built crownbook-cli (CB_CLI) with its exit status and both output streams.
struct CliRun {
    int code = -1; // -1: it crashed or did not finish within 30 s
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(CB_CLI), arguments);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(30000)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A command line that fails, its exit status and a part of its message; "LIB" in the
// arguments stands for the test's library.
struct CliFailureCase {
    const char* name;
    QStringList arguments;
    int code;
    const char* message;
};

// Runs command with the arguments of c ("LIB" standing for library) and checks that it ends
// with c's status, says c's message on standard error and prints nothing else.
inline void expectCliFailure(const QString& command, const CliFailureCase& c, const QString& library)
{
    QStringList arguments{command};
    for (const QString& a : c.arguments) arguments << (a == QLatin1String("LIB") ? library : a);
    const CliRun r = runCli(arguments);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

} // namespace cb::test
