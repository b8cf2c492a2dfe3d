// What named triggers cost the line: a mixed ANSI stream through a raw TCP
// connection on loopback into a Comport with 0, 10 and 50 live triggers,
// none matching, and 50 with one of them matching every line.
//   triggers_bench [megabytes]
#include "bench/MixedAnsiStream.h"
#include "bench/RunUntil.h"
#include "support/RecordingCommandHost.h"

#include "base/RecordingPrompt.h"
#include "cmdline/AliasList.h"
#include "cmdline/TCmdlist.h"
#include "comms/line/Comport.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Builds exactly size bytes by appending the generator's chunks and cutting the last one short, so
// every measured run sends the same bytes.
QByteArray stream(qsizetype size)
{
    MixedAnsiStream source;
    QByteArray out;
    while (out.size() < size)
        out += QByteArray::fromStdString(source.next());
    out.truncate(size);
    return out;
}

// MB/s into the receiving port with the triggers given.
double measure(const QByteArray &data, int quiet, bool matchEveryLine)
{
    // The server port listens on port "0", so the system picks a free port; the client reads it
    // back through listeningPort() before it opens.
    Comport server;
    server.setDeviceLayer(DeviceLayer::Socket);
    server.setSocketMode(SocketMode::Server);
    server.setTelnet(false);
    server.setSocketAddress(QStringLiteral("127.0.0.1"));
    server.setSocketPort(QStringLiteral("0"));
    server.open();
    Comport client;
    client.setDeviceLayer(DeviceLayer::Socket);
    client.setTelnet(false);
    client.setSocketAddress(QStringLiteral("127.0.0.1"));
    client.setSocketPort(QString::number(server.listeningPort()));
    bool up = false;
    // This handler only records that the connection was accepted; runUntil below turns the event
    // loop until it has.
    server.events().accepted.add(HandlerStage::Window, [&] {
        up = true;
        return false;
    });
    client.open();
    runUntil([&] { return up; });

    RecordingCommandHost host;
    RecordingPrompt prompt;
    AliasList aliases;
    // The triggers go on the receiving server port, so every received byte passes through them.
    TCmdlist list(server, host, prompt, aliases);
    for (int i = 0; i < quiet; ++i)
        list.DoCommandLine(QStringLiteral("/ADDTRIGGER quiet%1 Password%1 : answer").arg(i));
    if (matchEveryLine)
        list.DoCommandLine(QStringLiteral("/ADDTRIGGER line \"\n\" \"\r\" \"seen line\""));

    qsizetype got = 0;
    // Each data notice drains its n bytes with getBlock; the run ends once the drained total
    // equals the data size.
    server.events().data.add(HandlerStage::Window, [&](const QByteArray &, qint64 n) {
        got += server.getBlock(n).size();
        return false;
    });
    qsizetype sent = 0;
    // Each poll of runUntil feeds only as much as the client's output buffer has free, so the
    // sender never gets ahead of the buffer and refills as it drains.
    const double seconds = runUntil([&] {
        // Fed as the output buffer drains.
        while (sent < data.size() && client.outBuffFree() > 0) {
            const qsizetype piece = qMin<qsizetype>(client.outBuffFree(), data.size() - sent);
            client.putBlock(data.mid(sent, piece));
            sent += piece;
        }
        return got == data.size();
    });
    // A negative time from runUntil is reported as -1 instead of a rate.
    return seconds < 0 ? -1 : double(data.size()) / seconds / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toLongLong gives 0 for a missing number, and qMax then raises 0 or a negative count to 1 MB;
    // for example, "abc" sends 1000000 bytes.
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10;
    const QByteArray data = stream(qMax<qsizetype>(1, megabytes) * 1000 * 1000);
    const double base = measure(data, 0, false);
    std::printf("%-40s %8.2f MB/s\n", "no triggers", base);
    // The matching run has 49 quiet triggers plus the matching one, so it compares against the
    // 50-trigger run.
    const struct {
        const char *name;
        int quiet;
        bool matching;
    } runs[] = {{"10 triggers, none matching", 10, false}, {"50 triggers, none matching", 50, false},
        {"50 triggers, one matching every line", 49, true}};
    for (const auto &run : runs) {
        const double rate = measure(data, run.quiet, run.matching);
        std::printf("%-40s %8.2f MB/s  (%.2f of no triggers)\n", run.name, rate, rate / base);
    }
    return 0;
}
