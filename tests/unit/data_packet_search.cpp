// Data packets find their start and end strings wherever the line cuts
// the data into pieces.
#include "comms/line/Comport.h"
#include "comms/line/DataPacket.h"

#include <QtTest>

class DataPacketSearchTest : public QObject {
    Q_OBJECT

private slots:
    void everySplit_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<QByteArray>>("packets");
        // With case ignored, "Pass" is a false start just before "PASSWORD", so the search must
        // pick up again inside a partial match; in "passwordpassword:y" the first "password" is
        // the start and the second is data.
        const QByteArray banner = "pass: no. PassPASSWORD is: a1b;Password:x;passwordpassword:y;";
        QTest::newRow("any case") << QByteArray("password") << QByteArray(";") << true << banner
                                  << QList<QByteArray>{" is: a1b", ":x", "password:y"};
        // With case counted, only "Password:x;" opens a packet.
        QTest::newRow("case counts") << QByteArray("Password") << QByteArray(";") << false << banner
                                     << QList<QByteArray>{":x"};
        // After "(1)", the next "(" opens a packet and the second "(" is data up to ")", giving
        // "(2"; the unclosed "(x" yields nothing.
        QTest::newRow("one-byte start") << QByteArray("(") << QByteArray(")") << true
                                        << QByteArray("a(1)((2))(x") << QList<QByteArray>{"1", "(2"};
        // In "aaaAAb" the start is found only at "AAb", so after a failed "aaa" the search must
        // keep the last matched bytes instead of starting over.
        QTest::newRow("self-overlapping start")
            << QByteArray("aab") << QByteArray("!") << true << QByteArray("aaaAAb1!aaab2!")
            << QList<QByteArray>{"1", "2"};
        // The first 0xff is a false start and the match must begin at the second; bytes from 0x80
        // up take part like any other.
        QTest::newRow("high bytes") << QByteArray("\xff\xfe") << QByteArray("\x80") << true
                                    << QByteArray("\xff\xff\xfe\x01\x80") << QList<QByteArray>{"\x01"};
    }
    // Every way of cutting the data in two, and byte by byte; a packet that
    // keeps its strings finds the same ones.
    void everySplit()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, end);
        QFETCH(bool, ignoreCase);
        QFETCH(QByteArray, data);
        QFETCH(QList<QByteArray>, packets);
        for (const bool include : {false, true}) {
            // Cuts from 0 to the data's size split it in two pieces; one cut past that sends it a
            // byte at a time.
            for (qsizetype cut = 0; cut <= data.size() + 1; ++cut) {
                Comport port;
                DataPacket packet(&port);
                packet.setStartString(start);
                packet.setEndString(end);
                packet.setIgnoreCase(ignoreCase);
                packet.setIncludeStrings(include);
                packet.setAutoEnable(true);
                packet.setEnabled(true);
                QList<QByteArray> got;
                connect(&packet, &DataPacket::packet, this, [&](const QByteArray &bytes) { got << bytes; });
                if (cut <= data.size()) {
                    // Each emit reaches the packet through its port, as if the line had delivered
                    // two reads.
                    emit port.received(data.left(cut));
                    emit port.received(data.mid(cut));
                } else {
                    for (const char byte : data)
                        emit port.received(QByteArray(1, byte));
                }
                QList<QByteArray> expected = packets;
                if (include) {
                    // The strings as they arrived.
                    expected.clear();
                    for (const QByteArray &inner : packets) {
                        // The expected packet is cut out of the data: find inner followed by end,
                        // then step back by start's length; "1)" lies at 2 in "a(1)((2))(x", so
                        // three bytes from 1 give "(1)".
                        const qsizetype at = data.indexOf(inner + end);
                        expected << data.mid(at - start.size(), start.size() + inner.size() + end.size());
                    }
                }
                QCOMPARE(got, expected);
            }
        }
    }
};

QTEST_GUILESS_MAIN(DataPacketSearchTest)
#include "data_packet_search.moc"
