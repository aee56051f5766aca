// The main of GoogleTest programs over the Qt layers: the SQL drivers, the program folder and
// Qt's event classes expect an application object.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
