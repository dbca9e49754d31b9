#include "RequestGate.h"

#include <QTest>
#include <memory>

// When the desktop's requests may run, from the steps that the main thread
// goes through: "read" the settings have been read, "enter" and "leave" an
// event handled one inside the other, "wait" and "waited" the update
// check's wait begun and ended in the handler at work, "quit" the program
// quits. The last "enter" is the event that brings the request.
class TestRequestGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mayRun_data();
    void mayRun();
    void leavingTellsTheEndOfTheHoldingHandler_data();
    void leavingTellsTheEndOfTheHoldingHandler();
};

namespace {

// Goes through `steps`; true unless a step is unknown.
bool go(RequestGate &gate, std::unique_ptr<RequestGate::Wait> &wait, const QString &steps,
        bool *leftLast = nullptr)
{
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
        if (step == u"read")
            gate.open();
        else if (step == u"enter")
            gate.enterHandler();
        else if (step == u"leave" && leftLast)
            *leftLast = gate.leaveHandler();
        else if (step == u"leave")
            gate.leaveHandler();
        else if (step == u"wait")
            wait = std::make_unique<RequestGate::Wait>(gate);
        else if (step == u"waited")
            wait.reset();
        else if (step == u"quit")
            gate.close();
        else
            return false;
    }
    return true;
}

} // namespace

void TestRequestGate::mayRun_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<RequestGate::State>("state");
    QTest::addColumn<bool>("runs");

    using S = RequestGate::State;
    QTest::newRow("settings not read yet") << "enter" << false << S::Starting << false;
    QTest::newRow("from the event loop") << "read enter" << false << S::Open << true;
    QTest::newRow("a modal window open") << "read enter" << true << S::Open << false;
    QTest::newRow("a handler at work") << "read enter enter" << false << S::Open << false;
    QTest::newRow("two handlers at work") << "read enter enter enter" << false << S::Open << false;
    QTest::newRow("the handler has ended") << "read enter leave enter" << false << S::Open << true;
    QTest::newRow("the update check's wait") << "read enter wait enter" << false << S::Open << true;
    QTest::newRow("a handler at work during the wait")
        << "read enter wait enter enter" << false << S::Open << false;
    QTest::newRow("a modal window during the wait")
        << "read enter wait enter" << true << S::Open << false;
    QTest::newRow("after the wait, its handler still at work")
        << "read enter wait waited enter" << false << S::Open << false;
    QTest::newRow("quitting") << "read quit enter" << false << S::Closing << false;
    QTest::newRow("quitting during the wait")
        << "read enter wait quit enter" << false << S::Closing << false;
    QTest::newRow("quitting before the settings were read")
        << "quit read enter" << false << S::Closing << false;
}

void TestRequestGate::mayRun()
{
    QFETCH(QString, steps);
    QFETCH(bool, modal);
    QFETCH(RequestGate::State, state);
    QFETCH(bool, runs);
    RequestGate gate;
    std::unique_ptr<RequestGate::Wait> wait;
    QVERIFY(go(gate, wait, steps));
    QCOMPARE(gate.state(), state);
    QCOMPARE(gate.mayRun(modal), runs);
}

void TestRequestGate::leavingTellsTheEndOfTheHoldingHandler_data()
{
    // Whether the last "leave" ended the handler that held the requests back.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("ended");

    QTest::newRow("the only handler") << "read enter leave" << true;
    QTest::newRow("one inside another") << "read enter enter leave" << false;
    QTest::newRow("both") << "read enter enter leave leave" << true;
    QTest::newRow("inside the wait") << "read enter wait enter leave" << true;
    QTest::newRow("one inside another during the wait")
        << "read enter wait enter enter leave" << false;
    QTest::newRow("the wait's own handler, after the wait")
        << "read enter wait enter leave waited leave" << true;
}

void TestRequestGate::leavingTellsTheEndOfTheHoldingHandler()
{
    QFETCH(QString, steps);
    QFETCH(bool, ended);
    RequestGate gate;
    std::unique_ptr<RequestGate::Wait> wait;
    bool left = false;
    QVERIFY(go(gate, wait, steps, &left));
    QCOMPARE(left, ended);
}

QTEST_APPLESS_MAIN(TestRequestGate)
#include "tst_request_gate.moc"
