#pragma once

#include <QApplication>
#include <QTest>

// Points every folder the program writes (XDG config, data and cache, and
// the program home) at fresh temporary folders, so no test touches the real
// user's files. Call before the application object exists.
void prepareTestEnvironment();

// The program's executable, built beside the tests.
QString programExecutable();

// A test's main(): a fresh environment, the engine's start-up settings, the
// application object, then the test class.
#define TAVEX_TEST_MAIN(TestClass)                                                                                     \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        prepareTestEnvironment();                                                                                      \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                    \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
