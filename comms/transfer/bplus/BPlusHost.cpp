/*
 * Runs the host side of a B Plus file transfer. It calls the terminal with ENQ, exchanges and
 * negotiates session parameters, and sends a 'T' transfer request. It then either streams the
 * local file as 'N' packets or writes the terminal's 'N' packets into a target file. Progress is
 * tracked in step_, which every engine callback (handshake timeout, enquiry reply,
 * all-acknowledged, packet, window open) checks before acting. startSend or startReceive must run
 * first, since they set download_ and requestName_ and open source_ or target_.
 */
#include "comms/transfer/bplus/BPlusHost.h"

#include "base/Ticks.h"
#include "comms/transfer/TransferHost.h"
#include "comms/transfer/bplus/BPlusTransferPackets.h"

using namespace BPlus;

namespace {
// Gap between ENQ calls, and also the unit in which onHandshakeTimeout measures the calls made so
// far against the handshake patience.
constexpr int callIntervalMs = 3000;
}

BPlusHost::BPlusHost(const Context &context, QObject *parent)
    : BPlusEngine(context, parent)
{ }

void BPlusHost::startSend()
{
    markRunning();
    download_ = true;
    const QString path = host()->nextFileToSend();
    // An empty path or a failed open ends the run with FileNotFound before the terminal is
    // contacted.
    if (path.isEmpty() || source_.open(path, options().includeDirectory) != TransferResult::Success) {
        status_.lastError = path;
        endWith(TransferResult::FileNotFound);
        return;
    }
    requestName_ = source_.name().toUtf8();
    call();
}

void BPlusHost::startReceive()
{
    markRunning();
    download_ = false;
    const QString name = host()->requestedFileName();
    if (name.isEmpty()) {
        status_.lastError = QStringLiteral("No file name to ask for");
        endWith(TransferResult::NotReady);
        return;
    }
    IncomingOffer offer;
    offer.remoteName = name;
    // The target is opened and accepted before calling, so a refusal by policy or by the host ends
    // the run without touching the line.
    const int opened = target_.open(host()->receivePolicy(), offer);
    if (opened != TransferResult::Success) {
        endWith(opened);
        return;
    }
    if (!host()->acceptIncoming(target_.finalPath())) {
        target_.abandon();
        endWith(TransferResult::FileRejected);
        return;
    }
    requestName_ = name.toUtf8();
    call();
}

void BPlusHost::call()
{
    step_ = Step::Calling;
    sendRaw(QByteArray(1, ENQ));
    awaitHandshake(callIntervalMs);
}

void BPlusHost::onHandshakeTimeout()
{
    const qint64 patience = Ticks::toMs(options().handshakeWaitTicks);
    // With a patience of 10000 ms, the first three timeouts (3000, 6000 and 9000 ms) call again
    // and the fourth (12000 ms) ends with TimedOut; a timeout in any other step ends at once.
    if (step_ == Step::Calling && ++calls_ * qint64(callIntervalMs) < patience) {
        call();
        return;
    }
    endWith(TransferResult::TimedOut);
}

void BPlusHost::onEnquiryReply()
{
    // A reply that arrives after the call has been answered is ignored.
    if (step_ != Step::Calling)
        return;
    // The terminal is at sequence 0 with the defaults; offer our parameters.
    restartSequence();
    // Our parameters go out under the default session; the negotiated values apply only once the
    // terminal's '+' packet arrives.
    applySession(Session{});
    sendPacket('+', own_.encode());
    step_ = Step::ParamsSent;
}

void BPlusHost::onAllAcknowledged()
{
    // Runs when every outstanding packet is acknowledged; the next move depends on which packet
    // was sent last.
    switch (step_) {
    case Step::ParamsSent:
        step_ = Step::AwaitingParams;
        expectPacket();
        break;
    case Step::Requested:
        // For a download, an acknowledged request with no resume offer means sending from byte 0;
        // for an upload, data is awaited with an unknown size of -1.
        if (download_) {
            beginSending(0);
        } else {
            step_ = Step::Receiving;
            beginFile(QString::fromUtf8(requestName_), -1, false);
            expectPacket();
        }
        break;
    case Step::Restarting:
        beginSending(0);
        break;
    case Step::Sending:
        setProgress(acknowledgedMark());
        // The file ends only after pump has sent the closing 'C' and it is acknowledged.
        if (closing_) {
            source_.close();
            endFile(TransferResult::Success);
            endWith(TransferResult::Success);
        }
        break;
    default:
        break;
    }
}

void BPlusHost::onPacket(char type, const QByteArray &body)
{
    switch (step_) {
    case Step::ParamsSent:
    case Step::AwaitingParams:
        if (type != '+')
            break;
        // The terminal's '+' is taken in both steps, because our own parameters may still be
        // unacknowledged when it arrives.
        acknowledge();
        applySession(negotiate(own_, Params::decode(body)));
        request();
        return;
    case Step::Requested:
        if (download_ && type == 'T' && body.startsWith('r')) {
            answerResume(body);
            return;
        }
        if (!download_) {
            // The terminal's first packet of the upload answers our request.
            step_ = Step::Receiving;
            beginFile(QString::fromUtf8(requestName_), -1, false);
            takePacket(type, body);
            return;
        }
        break;
    case Step::Receiving:
        takePacket(type, body);
        return;
    default:
        break;
    }
    // Any packet not handled above ends the run as a protocol error.
    failWith(
        TransferResult::ProtocolError, QStringLiteral("Unexpected packet '%1'").arg(QLatin1Char(type)), 'N');
}

void BPlusHost::request()
{
    TransferRequest request;
    request.function = download_ ? 'D' : 'U';
    request.dataType = 'B';
    request.name = requestName_;
    sendPacket('T', encodeTransferRequest(request));
    step_ = Step::Requested;
}

void BPlusHost::answerResume(const QByteArray &body)
{
    ResumeOffer offer;
    // Resume is granted only if the offered length fits in our file and the CRC of our first
    // length bytes equals the offered CRC.
    if (decodeResumeOffer(body, &offer) && sameStart(offer.length, offer.crc)) {
        beginSending(offer.length);
        return;
    }
    // At downloadResume 2 or more, a failed resume asks for an 'f' restart, and sending begins at
    // 0 once that is acknowledged.
    if (session().downloadResume >= 2) {
        step_ = Step::Restarting;
        sendPacket('T', QByteArrayLiteral("f"));
        return;
    }
    failWith(TransferResult::ProtocolError, QStringLiteral("Resume failed"), 'r');
}

bool BPlusHost::sameStart(qint64 length, quint16 crc)
{
    if (length > source_.size())
        return false;
    QFile &file = source_.file();
    if (!file.seek(0))
        return false;
    quint16 ours = 0xffff;
    // The CRC is carried across reads of at most 64 KiB, so a length of 100000 is read as 65536
    // then 34464; a short read fails the match.
    for (qint64 left = length; left > 0;) {
        const QByteArray chunk = file.read(qMin<qint64>(left, 1 << 16));
        if (chunk.isEmpty())
            return false;
        ours = crc16(chunk, ours);
        left -= chunk.size();
    }
    return ours == crc;
}

void BPlusHost::beginSending(qint64 from)
{
    if (!source_.file().seek(from)) {
        failWith(TransferResult::FileNotFound, source_.file().errorString(), 'I');
        return;
    }
    step_ = Step::Sending;
    position_ = from;
    beginFile(source_.name(), source_.size(), true);
    setProgress(from);
    if (session().fileInfo) {
        FileInfo info;
        info.length = source_.size();
        info.modified = source_.modified();
        // File info is sent only when the session negotiated it, and it is tagged with the
        // starting offset.
        sendPacket('T', encodeFileInfo(info, requestName_), from);
    }
    pump();
}

void BPlusHost::onWindowOpen()
{
    if (step_ != Step::Sending)
        return;
    setProgress(acknowledgedMark());
    pump();
}

void BPlusHost::pump()
{
    // Fills the send window with blocks, each tagged with the file offset after it. An empty read
    // without error is end of file: one 'C' goes out, and closing_ stops further reads.
    for (QFile &file = source_.file(); canSend() && !closing_;) {
        const QByteArray data = file.read(session().blockSize);
        if (data.isEmpty() && file.error() != QFileDevice::NoError) {
            failWith(TransferResult::FileNotFound, file.errorString(), 'I');
            return;
        }
        if (data.isEmpty()) {
            closing_ = true;
            sendPacket('T', QByteArrayLiteral("C"), position_);
            return;
        }
        position_ += data.size();
        sendPacket('N', data, position_);
    }
}

void BPlusHost::takePacket(char type, const QByteArray &body)
{
    if (type == 'N') {
        const int written = target_.write(body);
        if (written != TransferResult::Success) {
            failWith(written, transferResultText(written));
            return;
        }
        setProgress(target_.bytesWritten());
        // A data packet is acknowledged only after a successful write.
        acknowledge();
        expectPacket();
    } else if (type == 'T' && body.startsWith('I')) {
        const FileInfo info = decodeFileInfo(body);
        // The announced length only sets the displayed size; the data is still written as it
        // comes.
        status_.fileSize = info.length;
        acknowledge();
        expectPacket();
    } else if (type == 'T' && body.startsWith('C')) {
        // The end is acknowledged only if target_ finishes without error.
        const int done = target_.finish();
        if (done != TransferResult::Success) {
            failWith(done, transferResultText(done));
            return;
        }
        acknowledge();
        endFile(TransferResult::Success);
        endWith(TransferResult::Success);
    } else {
        failWith(TransferResult::ProtocolError,
            QStringLiteral("Unexpected packet '%1'").arg(QLatin1Char(type)), 'N');
    }
}

void BPlusHost::closeFiles(int code)
{
    Q_UNUSED(code);
    // A file still being received is abandoned; the source is closed either way.
    if (target_.isOpen())
        target_.abandon();
    source_.close();
}
