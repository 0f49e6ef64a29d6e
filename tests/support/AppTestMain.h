#pragma once

// main() for tests that build the main window: the application is prepared exactly as the
// program's own main() prepares it, except that an exception crossing the message loop aborts
// the test (every handler must catch its own errors).

#include <QtTest>

#include "app/Application.h"

#define VT_APP_TEST_MAIN(TestObject)          \
    int main(int argc, char** argv) {         \
        vt::prepareApplication();             \
        TApplication app(argc, argv);         \
        TApplication::setEscapesFatal(true);  \
        TestObject tc;                        \
        QTEST_SET_MAIN_SOURCE_PATH            \
        return QTest::qExec(&tc, argc, argv); \
    }
