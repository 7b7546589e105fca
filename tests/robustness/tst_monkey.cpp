#include "monkey.h"

#include <QTest>

Q_DECLARE_METATYPE(Mix)

// Long seeded streams of real input through the window, timer ticks in
// between, every rule looked at after every event.
//   KAKUTA_MONKEY_EVENTS   events per player (default 8000)
//   KAKUTA_MONKEY_SEED     the seed (default fixed, so a run replays)
//   KAKUTA_MONKEY_HISTORY  events printed before a failure (default 16)
//   KAKUTA_MONKEY_TRACE    if set, every event as it happens
// A failure names the seed, the player and the event: the same seed and
// player replay it, with any count of events at least that high.
class TestMonkey : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomPlay_data();
    void randomPlay();
};

namespace {

quint64 fromEnvironment(const char* name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok, 0);
    return ok ? value : fallback;
}

// Each player gets a stream of its own from the one seed.
quint64 streamSeed(quint64 seed, const char* player)
{
    quint64 h = 14695981039346656037ull;
    for (const char* c = player; *c; ++c)
        h = (h ^ quint8(*c)) * 1099511628211ull;
    return seed ^ h;
}

// A long run takes longer than Qt Test's five minutes per test function;
// CTest's own timeout still bounds the suite's short run.
[[maybe_unused]] const bool g_noWatchdog = [] {
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    return true;
}();

QtMessageHandler g_previousHandler = nullptr;

// Two lines the platform and Qt Test say thousands of times in such a run:
// the offscreen platform about every message box, Qt Test about every press
// a little outside the window, which is meant.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        (message.contains(QLatin1String("does not support propagateSizeHints")) ||
         message.contains(QLatin1String("occurs outside target window"))))
        return;
    g_previousHandler(type, context, message);
}

} // namespace

void TestMonkey::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(quietHandler);
}

void TestMonkey::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void TestMonkey::randomPlay_data()
{
    QTest::addColumn<Mix>("mix");
    // Weights of: mouse, double click, move, key, tick, window; then percent
    // aimed, right button, "s" among the keys (see Mix).
    QTest::newRow("hunter") << Mix{50, 2, 3, 5, 35, 0, 85, 2, 5};
    QTest::newRow("masher") << Mix{60, 10, 10, 5, 15, 0, 20, 33, 30};
    QTest::newRow("candy eater") << Mix{60, 5, 2, 3, 30, 0, 10, 70, 10};
    QTest::newRow("keyboard") << Mix{20, 1, 1, 50, 25, 3, 50, 10, 5};
    // Lets the life bar run out: games end, and Over must stay over.
    QTest::newRow("idler") << Mix{20, 2, 5, 5, 70, 1, 10, 1, 1};
    QTest::newRow("window") << Mix{40, 3, 2, 10, 30, 15, 50, 10, 10};
}

void TestMonkey::randomPlay()
{
    QFETCH(Mix, mix);
    const qint64 events = qint64(fromEnvironment("KAKUTA_MONKEY_EVENTS", 8000));
    const quint64 seed = fromEnvironment("KAKUTA_MONKEY_SEED", 20240611);
    const char* player = QTest::currentDataTag();

    Monkey monkey(streamSeed(seed, player), mix);
    const QString failure = monkey.run(events);
    const Monkey::Tally& t = monkey.tally();
    qInfo("%lld events (%lld Ready, %lld Playing, %lld Cleared, %lld Over), %d windows, %d kills, "
          "%d stages cleared, %d games over, %d candy boxes (%d closed by force), %d resizes",
          events, t.inState[0], t.inState[1], t.inState[2], t.inState[3], t.games, t.kills,
          t.clears, t.overs, t.boxes, t.boxesClosedByForce, t.resizes);
    QVERIFY2(
        failure.isEmpty(),
        qPrintable(QStringLiteral("replay: KAKUTA_MONKEY_SEED=%1 tst_monkey \"randomPlay:%2\"\n%3")
                       .arg(seed)
                       .arg(QLatin1String(player), failure)));
}

QTEST_MAIN(TestMonkey)
#include "tst_monkey.moc"
