// Throughput of the line: bytes per second through Comport over a socat
// pseudo-terminal pair and over a telnet connection in binary mode on
// loopback, each direction measured separately.
//   line_bench [megabytes]
#include "bench/RunUntil.h"
#include "comms/line/Comport.h"
#include "support/LinePeers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>

namespace {

// Byte i is (i*31 + i/256) mod 256. Since 31 is odd, each run of 256 bytes covers every byte
// value: 0, 31, 62 and so on.
QByteArray payload(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>(i * 31 + (i >> 8));
    return out;
}

void report(const char *what, qsizetype bytes, double seconds)
{
    // A negative time is runUntil's sign that done() never came true within the minute.
    if (seconds < 0)
        std::printf("%-32s did not finish within a minute\n", what);
    else
        std::printf("%-32s %8.2f MB/s (%lld bytes in %.3f s)\n", what,
            static_cast<double>(bytes) / seconds / 1e6, static_cast<long long>(bytes), seconds);
}

void serialBench(qsizetype size)
{
    PtyPair pty;
    if (!pty.start()) {
        std::printf("socat pseudo-terminals unavailable\n");
        return;
    }
    Comport port;
    port.setDevicePath(pty.near());
    port.setBaud(115200);
    port.open();
    QSerialPort far;
    far.setPortName(pty.far());
    far.open(QIODevice::ReadWrite);
    const QByteArray data = payload(size);

    qsizetype got = 0;
    // The handler counts only what getBlock(n) actually returns, so got reaches size once every
    // byte has been taken from the port.
    port.events().data.add(HandlerStage::Window, [&](const QByteArray &, qint64 n) {
        got += port.getBlock(n).size();
        return false;
    });
    // The whole payload is written at once; runUntil keeps the event loop turning so both sides
    // move the data.
    far.write(data);
    report("pty, far end to Comport", size, runUntil([&] { return got == size; }));

    qsizetype farGot = 0;
    // The count includes only bytes read at the far end, so the timing covers their arrival, not
    // just the queueing in putBlock.
    QObject::connect(&far, &QSerialPort::readyRead, [&] { farGot += far.readAll().size(); });
    port.putBlock(data);
    report("pty, Comport to far end", size, runUntil([&] { return farGot == size; }));
}

void telnetBench(qsizetype size)
{
    Comport server;
    server.setDeviceLayer(DeviceLayer::Socket);
    server.setSocketMode(SocketMode::Server);
    server.setSocketAddress(QStringLiteral("127.0.0.1"));
    // Port 0 lets the system choose a free port, which listeningPort() then reports for the
    // client.
    server.setSocketPort(QStringLiteral("0"));
    server.open();
    Comport client;
    client.setDeviceLayer(DeviceLayer::Socket);
    client.setSocketAddress(QStringLiteral("127.0.0.1"));
    client.setSocketPort(QString::number(server.listeningPort()));
    bool up = false;
    server.events().accepted.add(HandlerStage::Window, [&] {
        up = true;
        return false;
    });
    client.open();
    // The connection completes in the event loop; sending waits until the server has reported the
    // accept.
    runUntil([&] { return up; });
    QEventLoop settle; // let negotiation finish
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    const QByteArray data = payload(size); // every byte value, IAC included

    qsizetype got = 0;
    server.events().data.add(HandlerStage::Window, [&](const QByteArray &, qint64 n) {
        got += server.getBlock(n).size();
        return false;
    });
    client.putBlock(data);
    report("telnet binary, client to server", size, runUntil([&] { return got == size; }));

    // The server's handler from the first run stays registered, but only client-to-server data
    // reaches it.
    qsizetype back = 0;
    client.events().data.add(HandlerStage::Window, [&](const QByteArray &, qint64 n) {
        back += client.getBlock(n).size();
        return false;
    });
    server.putBlock(data);
    report("telnet binary, server to client", size, runUntil([&] { return back == size; }));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument reads as 0, which qMax raises to 1 megabyte; with no argument the
    // size is 8.
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 8;
    // Decimal megabytes: 8 gives 8,000,000 bytes.
    const qsizetype size = qMax<qsizetype>(1, megabytes) * 1000 * 1000;
    serialBench(size);
    telnetBench(size);
    return 0;
}
