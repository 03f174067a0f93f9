// main() for test programs that need a QApplication (widgets, the embedded browser).
// The application must outlive every test and end before static destruction, which
// the embedded browser's engine does not survive.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
