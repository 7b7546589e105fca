#include "../fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

using game::PlayState;

// What the monkey found, each as a small fixed case.
class TestAbuse : public QObject {
    Q_OBJECT
private slots:
    void startInAnInactiveWindow_data();
    void startInAnInactiveWindow();
};

// Qt moves the focus off a hidden widget only in the active window. Started
// in any other, the hidden Start button kept the focus, and Space pressed it
// again in the middle of the stage: kills back to 0, as if it began anew.
// (found by the monkey: seed 20240611, player "idler", event 136)
void TestAbuse::startInAnInactiveWindow_data()
{
    QTest::addColumn<bool>("viaBox"); // else another window is the active one
    QTest::newRow("another window is active") << false;
    QTest::newRow("the candy box closed while another window was active") << true;
}

void TestAbuse::startInAnInactiveWindow()
{
    QFETCH(bool, viaBox);
    GameFixture fx;
    fx.wire();
    QVERIFY(fx.show());
    QWidget other;
    if (viaBox) {
        // The box hands the activation back only to a player who stayed.
        fx.form.Label9().setCaption(QStringLiteral("0"));
        whenBoxOpens(fx.form, [&other](QMessageBox* box) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            box->reject();
        });
        fx.click({5, 450}, Qt::RightButton);
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    QVERIFY(!fx.form.isActiveWindow());

    fx.click(fx.centreOf(fx.form.Command1()));
    QCOMPARE(fx.state(), PlayState::Playing);
    fx.form.Label3().setCaption(QStringLiteral("5"));
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(fx.window(), key);
    QCOMPARE(fx.state(), PlayState::Playing);
    QCOMPARE(fx.kills(), QStringLiteral("5"));

    // Back in the window, the window has the keys: the life key works.
    fx.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fx.form));
    game::setLife(fx.form, 500);
    fx.key('s');
    QCOMPARE(fx.life(), 2000.0f);
}

QTEST_MAIN(TestAbuse)
#include "tst_abuse.moc"
