#include "game/handlers.h"
#include "game/random.h"
#include "game/wiring.h"
#include "sound/systemaudio.h"
#include "ui/form1.h"

#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>

namespace {

// While the application connects to the display, Qt's messages are held
// back: a failure there is a fatal message and an abort, which would leave
// the player a core dump instead of a reason.
bool g_connecting = false;
QList<QByteArray> g_heldMessages;

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (g_connecting && type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            std::fprintf(stderr, "kakuta: needs a graphical display, and none is set (DISPLAY "
                                 "is empty)\n");
        else
            std::fprintf(stderr,
                         "kakuta: needs a graphical display, but could not open "
                         "display \"%s\"\n",
                         display.constData());
        std::_Exit(1);
    }
    const QByteArray line = message.toLocal8Bit() + '\n';
    if (g_connecting) {
        g_heldMessages << line;
        return;
    }
    std::fputs(line.constData(), stderr);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(messageHandler);
    g_connecting = true;
    QApplication app(argc, argv);
    g_connecting = false;
    for (const QByteArray& line : std::as_const(g_heldMessages))
        std::fputs(line.constData(), stderr);
    g_heldMessages.clear();

    QApplication::setApplicationName(QStringLiteral("kakuta"));
    QApplication::setApplicationDisplayName(QStringLiteral("角太を斬れ"));

    game::SystemRandom random;
    ui::Form1 form(sound::makeSystemAudioDevice());
    game::wireEvents(form, random);
    game::onFormLoad(form);
    form.show();
    return app.exec();
}
