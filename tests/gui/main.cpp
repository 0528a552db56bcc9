#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

// Every test of this folder needs a QApplication; without a display the
// off-screen platform serves (also when ctest lists the tests).
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication aplicacao(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
