/*
 * Tests the "Wave setup" dialog over a set of event sounds and checks what the recording player is
 * asked to play. The same setup is then followed through the application's menu and a TCP session,
 * and the Qt player is tried on a machine without audio output. Every test builds a fresh
 * EventSounds that refers to the shared recording player. Dialog widgets are found by object name,
 * formed from a prefix and the dialog's row name for an event. The init slot clears the player,
 * the prompt and the stored settings file before each test, so results do not carry over.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/Application.h"
#include "base/ProgramDir.h"
#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "extras/ShippedSounds.h"
#include "extras/ui/QtSoundPlayer.h"
#include "extras/ui/WaveSetupDialog.h"
#include "support/RecordingHelp.h"
#include "support/RecordingSoundPlayer.h"
#include "support/TestFiles.h"

#include <QAudioDevice>
#include <QMediaDevices>

// "Wave setup" over the event sounds, the session's connect and
// disconnect reaching the player through the application, and the Qt
// player on a machine without a sound device.
class WaveSetupTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // This records each path it is asked to play and counts stops. It is reset before every test.
    RecordingSoundPlayer player;
    // This supplies scripted answers to file choices and records every prompt shown.
    RecordingPrompt prompt;
    TLog log{QString()};

    QString wav(const QString &name) const { return dir.path() + QStringLiteral("/") + name; }
    // Gives every event glock.wav, then replaces only the Disconnect sound with close.wav.
    EventSounds shippedSounds()
    {
        EventSounds sounds(&player);
        for (int event = 0; event < EventSounds::eventCount; ++event)
            sounds.setPath(EventSounds::Event(event), wav(QStringLiteral("glock.wav")));
        sounds.setPath(EventSounds::Disconnect, wav(QStringLiteral("close.wav")));
        return sounds;
    }
    // Looks up a dialog widget by prefix and row name, for example "use" with the Connect row. If
    // none is found, qFatal stops the run with the missing name instead of failing on a null
    // pointer later.
    template <typename T> static T *part(QWidget &dialog, const QString &prefix, EventSounds::Event event)
    {
        T *found = dialog.findChild<T *>(prefix + WaveSetupDialog::rowName(event));
        if (!found)
            qFatal("no %s", qPrintable(prefix + WaveSetupDialog::rowName(event)));
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QString error;
        // The sounds go into the temporary folder used by the dialog tests and into the program's
        // sounds folder.
        QVERIFY2(ShippedSounds::install(dir.path(), &error), qPrintable(error));
        QVERIFY2(ShippedSounds::install(ProgramDir::resolve() + QStringLiteral("sounds"), &error),
            qPrintable(error));
    }
    void init()
    {
        // Removing the stored settings file means an Application built in a test starts from
        // default settings.
        QFile::remove(
            SettingsStore(SettingsFolders::fromEnvironment(), log, [](const QString &) {}).filePath());
        player = RecordingSoundPlayer();
        prompt = RecordingPrompt();
    }

    void checkBoxesShowAndSetTheSwitches()
    {
        EventSounds sounds = shippedSounds();
        sounds.setEnabled(EventSounds::FileComplete, false);
        WaveSetupDialog dialog(sounds, prompt);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Wave setup"));
        // The captions are listed in event order, so event index i must match captions[i].
        const QStringList captions{
            "On Connect", "On Disconnect", "On file transfer complete", "On file transfer failed"};
        for (int event = 0; event < EventSounds::eventCount; ++event) {
            auto *use = part<QCheckBox>(dialog, QStringLiteral("use"), EventSounds::Event(event));
            QCOMPARE(use->text(), captions.at(event));
            QCOMPARE(use->isChecked(), event != EventSounds::FileComplete);
            QCOMPARE(part<QLineEdit>(dialog, QStringLiteral("file"), EventSounds::Event(event))->text(),
                sounds.sound(EventSounds::Event(event)).path);
        }
        // Complete off, failed on: a good transfer is silent, a failed one heard.
        sounds.transferFinished(true);
        // With FileComplete switched off, a successful transfer plays nothing, while a failed one
        // plays its sound once.
        QVERIFY(player.played.isEmpty());
        sounds.transferFinished(false);
        QCOMPARE(player.played.size(), 1);

        // Disconnect off: the connect sound still plays.
        part<QCheckBox>(dialog, QStringLiteral("use"), EventSounds::Disconnect)->click();
        QVERIFY(!sounds.sound(EventSounds::Disconnect).enabled);
        player.played.clear();
        sounds.disconnected();
        sounds.connected();
        // Only the connect sound is recorded, because the disconnect sound is now switched off.
        QCOMPARE(player.played, QStringList{wav(QStringLiteral("glock.wav"))});
    }

    // A chosen file is the path at once; an empty choice is "None", which
    // plays nothing.
    void browseSetsThePath()
    {
        EventSounds sounds = shippedSounds();
        WaveSetupDialog dialog(sounds, prompt);
        prompt.answerFiles({wav(QStringLiteral("filedone.wav"))});
        part<QToolButton>(dialog, QStringLiteral("browse"), EventSounds::Connect)->click();
        QCOMPARE(sounds.sound(EventSounds::Connect).path, wav(QStringLiteral("filedone.wav")));
        QCOMPARE(part<QLineEdit>(dialog, QStringLiteral("file"), EventSounds::Connect)->text(),
            wav(QStringLiteral("filedone.wav")));
        // Exactly one file prompt was shown, for the Connect row's browse button.
        QCOMPARE(prompt.shown().size(), 1);
        QCOMPARE(prompt.shown().first().kind, RecordingPrompt::Kind::Files);

        part<QToolButton>(dialog, QStringLiteral("browse"), EventSounds::FileFailed)->click();
        QCOMPARE(sounds.sound(EventSounds::FileFailed).path, QStringLiteral("None"));
        QCOMPARE(part<QLineEdit>(dialog, QStringLiteral("file"), EventSounds::FileFailed)->text(),
            QStringLiteral("None"));
        sounds.transferFinished(false);
        part<QPushButton>(dialog, QStringLiteral("play"), EventSounds::FileFailed)->click();
        // After the path becomes "None", neither the failed-transfer event nor the row's Play
        // button records a sound.
        QVERIFY(player.played.isEmpty());
    }

    // Play takes the typed name without storing it; every Stop stops.
    void playAndStopUseTheField()
    {
        EventSounds sounds = shippedSounds();
        WaveSetupDialog dialog(sounds, prompt);
        auto *field = part<QLineEdit>(dialog, QStringLiteral("file"), EventSounds::Disconnect);
        field->setText(wav(QStringLiteral("fileerror.wav")));
        part<QPushButton>(dialog, QStringLiteral("play"), EventSounds::Disconnect)->click();
        QCOMPARE(player.played, QStringList{wav(QStringLiteral("fileerror.wav"))});
        // Play uses the text typed in the field, while the stored path stays close.wav.
        QCOMPARE(sounds.sound(EventSounds::Disconnect).path, wav(QStringLiteral("close.wav")));
        part<QPushButton>(dialog, QStringLiteral("stop"), EventSounds::Connect)->click();
        part<QPushButton>(dialog, QStringLiteral("stop"), EventSounds::FileFailed)->click();
        // Stop from two different rows counts twice, so each press stops playback whatever is
        // playing.
        QCOMPARE(player.stops, 2);

        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        // The mnemonic presses OK after a short animation.
        QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
        // QTRY_VERIFY polls because the dialog closes only after the animation.
        QTRY_VERIFY(!dialog.isVisible());
    }

    // The menu command opens the dialog modally; Help opens topic 27, OK
    // closes it and the change made stays in force and is saved at exit.
    void menuOpensTheDialog()
    {
        RecordingHelp help;
        Application application({.prompt = &prompt, .help = &help, .soundPlayer = &player});
        application.start({});
        // Anything shown during start-up is cleared so only the dialog's Help press is counted.
        help.shown.clear();
        QAction *sounds = application.window().actions().window.sounds;
        QVERIFY(sounds->isEnabled());
        QString title;
        bool closedByAltO = false;
        // Answers the dialog once it is up; closes it whatever happens so a failure cannot hang.
        std::function<void()> answer = [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog) {
                // The dialog is not up yet, so the lambda tries again in 10 ms.
                QTimer::singleShot(10, this, answer);
                return;
            }
            title = dialog->windowTitle();
            dialog->findChild<QPushButton *>(QStringLiteral("help"))->click();
            auto *use = part<QCheckBox>(*dialog, QStringLiteral("use"), EventSounds::Connect);
            use->click();
            dialog->activateWindow();
            use->setFocus();
            if (QTest::qWaitForWindowActive(dialog))
                QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
            closedByAltO = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 2000);
            // The close runs even when Alt+O did not work, so the dialog's modal loop ends and
            // trigger returns.
            dialog->close();
        };
        // The timer is queued before trigger because trigger blocks while the modal dialog runs.
        // The lambda then runs inside that dialog's event loop.
        QTimer::singleShot(0, this, answer);
        sounds->trigger();
        QCOMPARE(title, QStringLiteral("Wave setup"));
        QVERIFY(closedByAltO);
        QCOMPARE(help.shown, QList<int>{HelpService::waveSetup});
        QVERIFY(!application.sounds().sound(EventSounds::Connect).enabled);
        application.closeWithoutAsking();
        // After closing, the stored connect switch is off, which shows the change was saved at
        // exit.
        QVERIFY(!application.settings().read(Setting::UseOnConnectWav));
    }

    // A TCP session: the connect sound when the host answers, the
    // disconnect sound when it leaves; files from the sound folder.
    void sessionPlaysConnectAndDisconnect()
    {
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        QTcpSocket *peer = nullptr;
        // The peer socket is kept so the test can later make the host side hang up.
        connect(&host, &QTcpServer::newConnection, this, [&] { peer = host.nextPendingConnection(); });
        Application application({.prompt = &prompt, .soundPlayer = &player});
        application.start(
            {QStringLiteral("-TCP"), QStringLiteral("127.0.0.1"), QString::number(host.serverPort())});
        const QString folder = application.directories().sounds;
        // The connect sound plays once the host accepts, and it comes from the application's
        // sounds folder. The timeout is 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(player.played, QStringList{folder + QStringLiteral("glock.wav")}, 20000);
        QVERIFY(peer);
        peer->disconnectFromHost();
        // The disconnect sound follows the connect sound, in that order, after the peer leaves.
        QTRY_COMPARE_WITH_TIMEOUT(player.played,
            QStringList({folder + QStringLiteral("glock.wav"), folder + QStringLiteral("close.wav")}), 20000);
        // No prompt appears for either sound.
        QVERIFY(prompt.shown().isEmpty());
    }

    // No audio output: nothing plays, one log line however many sounds are
    // asked for, and no message box.
    void noSoundDeviceLogsOnce()
    {
        // This test can run only where Qt reports no audio output.
        if (!QMediaDevices::audioOutputs().isEmpty())
            QSKIP("this machine has a sound device");
        const QString logFile = wav(QStringLiteral("sound-log.txt"));
        TLog soundLog(logFile);
        QtSoundPlayer qtPlayer(soundLog);
        EventSounds sounds(&qtPlayer);
        sounds.PlayWave(wav(QStringLiteral("glock.wav")));
        sounds.PlayWave(wav(QStringLiteral("close.wav")));
        sounds.stop();
        // The log is trimmed and split on newlines. Two plays and a stop must still give exactly
        // one line.
        const QList<QByteArray> lines = TestFiles::read(logFile).trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("No sound device"), lines.first().constData());
    }
};

QTEST_MAIN(WaveSetupTest)
#include "wave_setup.moc"
