// GoogleTest main for the codec tests: QTextDocument needs a GUI application
// for fonts; the offscreen platform is set by the test registration.
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
