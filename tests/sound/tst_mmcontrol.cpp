/*
 * Sends command words to a sound::MMControl and compares the calls its device records with those
 * expected. The recording device can be told to refuse an open, so one table of word sequences
 * covers a good open, a refused one and none at all. Two further tests check that file name and
 * command read back as set, and that an open can be tried again after a failure.
 */
#include "sound/mmcontrol.h"
#include "testsupport/sounddevices.h"

#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class TestMMControl : public QObject {
    Q_OBJECT

private slots:
    void commandsReachTheDevice_data();
    void commandsReachTheDevice();
    void commandReadsBack();
    void reopenAfterFailure();
};

void TestMMControl::commandsReachTheDevice_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("expected");

    const QString open = u"open guha.wav"_s;
    QTest::newRow("strike") << true << QStringList{u"open"_s, u"prev"_s, u"play"_s}
                            << QStringList{open, u"prev"_s, u"play"_s};
    QTest::newRow("strikes") << true
                             << QStringList{u"open"_s, u"prev"_s, u"play"_s, u"prev"_s, u"play"_s}
                             << QStringList{open, u"prev"_s, u"play"_s, u"prev"_s, u"play"_s};
    // Words without a device action are dropped, and none of them ends the open state: the play
    // after close still gets through.
    QTest::newRow("unknown words")
        << true << QStringList{u"open"_s, u"stop"_s, u""_s, u"close"_s, u"next"_s, u"play"_s}
        << QStringList{open, u"play"_s};
    // After a refused open, prev and play are held back, so the list ends with the attempt itself.
    QTest::newRow("failed open") << false << QStringList{u"open"_s, u"prev"_s, u"play"_s}
                                 << QStringList{open};
    QTest::newRow("never opened") << true << QStringList{u"prev"_s, u"play"_s} << QStringList{};
}

void TestMMControl::commandsReachTheDevice()
{
    QFETCH(bool, opens);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, expected);

    // The control takes ownership; the bare pointer is kept to read the calls and must not be used
    // once control is gone.
    auto* device = new testsupport::RecordingSound(opens);
    sound::MMControl control{std::unique_ptr<sound::AudioDevice>(device)};
    control.setFileName(QStringLiteral("guha.wav"));
    for (const QString& command : commands)
        control.setCommand(command);
    QCOMPARE(device->calls(), expected);
}

void TestMMControl::commandReadsBack()
{
    sound::MMControl control{std::make_unique<testsupport::RecordingSound>()};
    control.setFileName(QStringLiteral("guha.wav"));
    QCOMPARE(control.fileName(), QStringLiteral("guha.wav"));
    control.setCommand(QStringLiteral("whatever"));
    QCOMPARE(control.command(), QStringLiteral("whatever"));
}

void TestMMControl::reopenAfterFailure()
{
    auto* device = new testsupport::RecordingSound(false);
    sound::MMControl control{std::unique_ptr<sound::AudioDevice>(device)};
    control.setFileName(QStringLiteral("guha.wav"));
    control.setCommand(QStringLiteral("open"));
    device->setOpenResult(true);
    control.setCommand(QStringLiteral("open"));
    control.setCommand(QStringLiteral("play"));
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(device->calls(), (QStringList{u"open guha.wav"_s, u"open guha.wav"_s, u"play"_s}));
}

QTEST_GUILESS_MAIN(TestMMControl)
#include "tst_mmcontrol.moc"
