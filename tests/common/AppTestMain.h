#pragma once

#include "App.h"
#include "CredentialStore.h"
#include "FileTypes.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// The credential store's service of this test process: tests running at the
// same time, and the user's own program, never share a stored password.
inline QString testCredentialService()
{
    return QStringLiteral("orvanel-test-%1").arg(QCoreApplication::applicationPid());
}

// main() of a test that needs the application object, created as at start-up
// but with a password entry of its own, removed at the end; `credentials`
// holds it.
#define ORVANEL_APP_TEST_MAIN_WITH(TestObject, credentials)                                        \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        FileTypes::_Initialize();                                                                  \
        App application(argc, argv, credentials);                                                  \
        TestObject test;                                                                           \
        const int failures = QTest::qExec(&test, argc, argv);                                      \
        CredentialStore(testCredentialService()).writePassword(QString());                         \
        return failures;                                                                           \
    }
#define ORVANEL_APP_TEST_MAIN(TestObject)                                                          \
    ORVANEL_APP_TEST_MAIN_WITH(TestObject, CredentialStore(testCredentialService()))
