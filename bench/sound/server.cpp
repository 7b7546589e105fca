/*
 * Asks the sound server about itself by running pactl or pw-dump and picking values out of the
 * text they print. Each query starts its own process through run() and keeps nothing between
 * calls, so the answers describe the moment of the call and cost a process start each time. A tool
 * that fails shows up as empty output, which the queries turn into their own fallback values
 * rather than an error.
 */
#include "server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace bench {

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // False also when the program could not be started, not only after five seconds. The exit code
    // is not looked at, so a tool that fails by itself still hands back what it printed.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.readAllStandardOutput();
}

// The key goes into the pattern unescaped, so it must hold no regex characters. A key that is not
// found gives an empty string.
QString field(const QByteArray& text, const QString& key)
{
    const QRegularExpression re(QStringLiteral("^\\s*%1: (.*)$").arg(key),
                                QRegularExpression::MultilineOption);
    return re.match(QString::fromUtf8(text)).captured(1).trimmed();
}

// 1114 gives 1024; anything below 2, zero and negatives included, gives 1.
int floorPowerOfTwo(int n)
{
    int p = 1;
    while (p * 2 <= n)
        p *= 2;
    return p;
}

} // namespace

QString serverName()
{
    const QByteArray info = run(QStringLiteral("pactl"), {QStringLiteral("info")});
    const QString name = field(info, QStringLiteral("Server Name"));
    const QString version = field(info, QStringLiteral("Server Version"));
    const auto on = QRegularExpression(QStringLiteral("on (PipeWire [0-9.]+)")).match(name);
    if (on.hasMatch())
        return QStringLiteral("%1 (pulse server %2)").arg(on.captured(1), version);
    return QStringLiteral("%1 %2").arg(name, version);
}

QString sinkFormat(const QByteArray& sink)
{
    const QByteArray list =
        run(QStringLiteral("pactl"),
            {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    for (const QByteArray& line : list.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        // The short list is split at tabs: field 1 is the sink's name, field 3 its format.
        if (f.size() >= 4 && f[1] == sink)
            return QString::fromUtf8(f[3]);
    }
    return QStringLiteral("?");
}

double pulseBlockSeconds()
{
    const QByteArray list =
        run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
    // The first match in the whole list counts, whichever sink it belongs to: 250000 usec gives
    // 0.25.
    const auto m = QRegularExpression(QStringLiteral("configured ([0-9]+) usec"))
                       .match(QString::fromUtf8(list));
    return m.hasMatch() ? m.captured(1).toDouble() / 1e6 : 0;
}

Quantum pipewireQuantum()
{
    const QJsonArray objects = QJsonDocument::fromJson(run(QStringLiteral("pw-dump"), {})).array();
    // The defaults of PipeWire's settings, unless the settings say otherwise.
    int rate = 48000, quantum = 1024, minimum = 32, maximum = 2048, forced = 0;
    bool powerOfTwo = true;
    int asked = INT_MAX;
    for (const QJsonValue& v : objects) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("type")).toString() ==
            QStringLiteral("PipeWire:Interface:Metadata")) {
            for (const QJsonValue& e : o.value(QStringLiteral("metadata")).toArray()) {
                const QJsonObject entry = e.toObject();
                const QString key = entry.value(QStringLiteral("key")).toString();
                const QJsonValue value = entry.value(QStringLiteral("value"));
                const int n = value.isString() ? value.toString().toInt() : value.toInt();
                if (key == QStringLiteral("clock.rate"))
                    rate = n;
                else if (key == QStringLiteral("clock.quantum"))
                    quantum = n;
                else if (key == QStringLiteral("clock.min-quantum"))
                    minimum = n;
                else if (key == QStringLiteral("clock.max-quantum"))
                    maximum = n;
                else if (key == QStringLiteral("clock.force-quantum"))
                    forced = n;
                else if (key == QStringLiteral("clock.power-of-two-quantum"))
                    powerOfTwo = value.toString() != QStringLiteral("false") && value.toBool(true);
            }
            continue;
        }
        const QJsonObject info = o.value(QStringLiteral("info")).toObject();
        if (info.value(QStringLiteral("state")).toString() != QStringLiteral("running"))
            continue;
        const QString latency = info.value(QStringLiteral("props"))
                                    .toObject()
                                    .value(QStringLiteral("node.latency"))
                                    .toString();
        const QStringList parts = latency.split(QLatin1Char('/'));
        // The smallest request wins, converted to the graph's rate: 1024/44100 at 48000 gives
        // 1114. The product is 64-bit because it passes the range of int from about 44740 samples
        // on.
        if (parts.size() == 2 && parts[1].toInt() > 0)
            asked = std::min<int>(asked, int(qint64(parts[0].toInt()) * rate / parts[1].toInt()));
    }
    if (objects.isEmpty())
        return {};
    // A forced quantum skips both the clamping and the rounding; INT_MAX means that no running
    // node asked.
    int q = forced > 0 ? forced : asked == INT_MAX ? quantum : std::clamp(asked, minimum, maximum);
    if (powerOfTwo && forced == 0)
        q = floorPowerOfTwo(q);
    return {q, rate};
}

} // namespace bench
