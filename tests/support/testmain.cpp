// The main of GoogleTest programs over the Qt layers: the SQL drivers, the program folder and
// Qt's event classes expect an application object; built with CB_TEST_GUI it is a GUI one, for
// tests that paint with fonts.

// --crownbook-engine=postgresql runs the library tests on the test server (templibrary.h).

#ifdef CB_TEST_GUI
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A server run without a server skips every test of the program at once, before any fixture
// starts to fill a library it does not have.
class ServerRun : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariable("CROWNBOOK_TEST_ENGINE") == QLatin1String("postgresql") &&
            qEnvironmentVariable("CROWNBOOK_TEST_SERVER").isEmpty())
            GTEST_SKIP() << "Every test of this program skipped: PostgreSQL run without a test server "
                            "(scripts/test.sh starts one, or set CROWNBOOK_TEST_SERVER to a server address)";
    }
};

} // namespace

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    constexpr const char* EngineOption = "--crownbook-engine=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], EngineOption, std::strlen(EngineOption)) != 0) continue;
        qputenv("CROWNBOOK_TEST_ENGINE", argv[i] + std::strlen(EngineOption));
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
#ifdef CB_TEST_GUI
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::AddGlobalTestEnvironment(new ServerRun);
    return RUN_ALL_TESTS();
}
