/*
 * Runs one transfer at a time. start() builds a TransferEngine for the chosen protocol from the
 * link, the options and this object as host, fills the send queue and relays the engine's status
 * on a timer. While the engine runs, it calls back through nextFileToSend, acceptIncoming,
 * receivePolicy, requestedFileName and fileFinished. Its queued finished signal ends the transfer:
 * the last status is kept for idle display, the engine is deleted later and the finish event is
 * dispatched.
 */
#include "comms/transfer/ProtocolEngine.h"

#include "base/Ticks.h"
#include "comms/link/ByteLink.h"
#include "comms/transfer/EngineFactory.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

ProtocolEngine::ProtocolEngine(QObject *parent)
    : QObject(parent)
{
    connect(&statusTimer_, &QTimer::timeout, this, [this] { emit statusChanged(status()); });
    // The transfer goes on whatever a handler does; a failure is reported.
    const auto report
        = [](const QString &reason) { qWarning("A transfer event handler failed: %s", qPrintable(reason)); };
    events_.nextFile.setFailureReport(report);
    events_.accept.setFailureReport(report);
    events_.finish.setFailureReport(report);
}

ProtocolEngine::~ProtocolEngine()
{
    // Cuts the engine's remaining connections to this object before the members are destroyed.
    if (engine_)
        disconnect(engine_.get(), nullptr, this, nullptr);
}

const TransferStatus &ProtocolEngine::status() const
{
    return engine_ ? engine_->status() : idleStatus_;
}

bool ProtocolEngine::startTransmit()
{
    return start(true, {});
}

bool ProtocolEngine::startReceive()
{
    return start(false, {});
}

bool ProtocolEngine::startTransmit(const QByteArray &alreadyReceived)
{
    return start(true, alreadyReceived);
}

bool ProtocolEngine::startReceive(const QByteArray &alreadyReceived)
{
    return start(false, alreadyReceived);
}

bool ProtocolEngine::start(bool sending, const QByteArray &alreadyReceived)
{
    // Refuses when an engine already exists, the link is missing or down, or no protocol is
    // chosen.
    if (engine_ || !link_ || !link_->isConnected() || type_ == ProtocolType::None) {
        failToStart();
        return false;
    }
    TransferEngine::Context context;
    context.link = link_;
    context.host = this;
    context.options = options_;
    context.type = type_;
    engine_ = createTransferEngine(context);
    if (!engine_) {
        failToStart();
        return false;
    }
    sendQueue_.clear();
    // The queue is filled only when no nextFile handler is attached. An explicit file name wins
    // over the mask.
    if (sending && events_.nextFile.isEmpty()) {
        if (!fileName_.isEmpty())
            sendQueue_ << fileName_;
        else
            sendQueue_ = filesFromMask();
    }
    // Queued, so engineFinished runs after the engine's emitting call has returned, and only then
    // releases it.
    connect(engine_.get(), &TransferEngine::finished, this, &ProtocolEngine::engineFinished,
        Qt::QueuedConnection);
    // The tick interval is converted to milliseconds, with at least 1 ms.
    statusTimer_.start(static_cast<int>(qMax<qint64>(1, Ticks::toMs(options_.statusIntervalTicks))));
    if (sending)
        engine_->startSend();
    else
        engine_->startReceive();
    // Bytes that arrived before the transfer began reach the engine after it has started; an empty
    // array is ignored.
    engine_->feed(alreadyReceived);
    emit statusChanged(status());
    return true;
}

void ProtocolEngine::failToStart()
{
    // Deferred to the event loop, so the caller sees false before the error and finish events.
    QTimer::singleShot(0, this, [this] {
        emit error(TransferResult::NotReady);
        events_.finish.dispatch(TransferResult::NotReady);
    });
}

void ProtocolEngine::cancel()
{
    if (engine_ && !engine_->isFinished())
        engine_->cancel();
}

void ProtocolEngine::engineFinished(int code)
{
    statusTimer_.stop();
    if (engine_) {
        // The final status is kept so status() still shows the last transfer; deleteLater is used
        // because this runs from the engine's own signal.
        idleStatus_ = engine_->status();
        engine_.release()->deleteLater();
    }
    emit statusChanged(idleStatus_);
    if (code != TransferResult::Success)
        emit error(code);
    events_.finish.dispatch(code);
}

QStringList ProtocolEngine::filesFromMask() const
{
    if (fileMask_.isEmpty())
        return {};
    // A relative mask resolves against the destination folder, or the current folder when none is
    // set.
    const QDir base(destinationDir_.isEmpty() ? QDir::currentPath() : destinationDir_);
    const QFileInfo mask(base.absoluteFilePath(fileMask_));
    const QString pattern = mask.fileName();
    // Without a wildcard, the one path is returned whether or not the file exists.
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
        return {mask.filePath()};
    QStringList files;
    const QDir dir(mask.absolutePath());
    // "*.*" matches names without a dot too, as users of the mask expect.
    const QStringList filters{pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern};
    for (const QFileInfo &info : dir.entryInfoList(filters, QDir::Files, QDir::Name))
        files << info.absoluteFilePath();
    return files;
}

QString ProtocolEngine::nextFileToSend()
{
    QString path;
    // When dispatch returns true, the handler's path is used, cut to 255 characters. Otherwise the
    // queue is taken in order, and an empty result means no more files.
    if (events_.nextFile.dispatch(path))
        return path.left(255);
    if (sendQueue_.isEmpty())
        return {};
    return sendQueue_.takeFirst();
}

bool ProtocolEngine::acceptIncoming(const QString &localPath)
{
    bool ok = true;
    // Handlers can refuse the file by clearing ok. The stored name is relative to the destination,
    // e.g. /dl and /dl/sub/a.txt give "sub/a.txt".
    events_.accept.dispatch(localPath, ok);
    if (ok) {
        acceptedFileName_ = localPath;
        storedName_ = QDir(destinationDir_.isEmpty() ? QDir::currentPath() : destinationDir_)
                          .relativeFilePath(localPath);
        emit accepted(localPath);
    }
    return ok;
}

ReceivePolicy ProtocolEngine::receivePolicy() const
{
    ReceivePolicy policy;
    policy.destinationDir = destinationDir_;
    policy.honorDirectory = options_.honorDirectory;
    policy.writeFailAction = options_.writeFailAction;
    policy.zmodemOption = options_.zmodemFileOption;
    policy.skipNoFile = options_.zmodemSkipNoFile;
    policy.recover = options_.zmodemRecover;
    policy.keepExecute = options_.keepRemoteExecute;
    policy.zmodemManagement = type_ == ProtocolType::Zmodem;
    return policy;
}

QString ProtocolEngine::requestedFileName() const
{
    return fileName_;
}

void ProtocolEngine::fileFinished(const FileOutcome &outcome)
{
    FileOutcome recorded = outcome;
    if (!outcome.sending)
        recorded.storedName = std::exchange(storedName_, QString());
    history_.record(type_, recorded);
}
