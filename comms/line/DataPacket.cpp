/*
 * Finds packets in the bytes the port emits through received. arm must run before feed does
 * anything: it resets the matchers, the start search and the state. In WaitStart, feed looks for
 * the start string. Packets that drop their start use a skip search over whole pieces and keep the
 * tail of each piece in carry_. Packets that keep their start go byte by byte, so recent_ holds
 * the start as it arrived. In Collecting, bytes are appended until the end string or the size is
 * met, then finish emits the packet and either re-arms or goes idle; the timer and maxPacketBytes
 * bound a collection.
 */
#include "comms/line/DataPacket.h"

#include "base/Ticks.h"
#include "comms/line/Comport.h"

DataPacket::DataPacket(Comport *port, QObject *parent)
    : QObject(parent)
    , port_(port)
{
    // The timer is single shot, and its timeout only acts while collecting.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &DataPacket::onTimeout);
    connect(port, &Comport::received, this, &DataPacket::feed);
}

void DataPacket::setEnabled(bool on)
{
    enabled_ = on;
    if (on)
        arm();
    else {
        armed_ = false;
        state_ = State::Idle;
        collected_.clear();
        timer_.stop();
    }
}

void DataPacket::arm()
{
    armed_ = true;
    timer_.stop();
    collected_.clear();
    startMatcher_ = TextMatcher(startString_, ignoreCase_);
    endMatcher_ = TextMatcher(endString_, ignoreCase_);
    prepareStartSearch();
    // With AnyData or an empty start string there is nothing to match, so collecting begins at
    // once.
    state_ = startCondition_ == StartCondition::AnyData || startString_.isEmpty() ? State::Collecting
                                                                                  : State::WaitStart;
    recent_.clear();
}

// Start strings are searched for a piece at a time (Horspool), which passes
// over most bytes without looking at them: many packets may watch a fast line.

unsigned char DataPacket::fold(char c) const
{
    const auto byte = static_cast<unsigned char>(c);
    // Only ASCII A to Z are folded; every other byte passes unchanged.
    return ignoreCase_ && byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

void DataPacket::prepareStartSearch()
{
    foldedStart_.resize(startString_.size());
    for (qsizetype k = 0; k < startString_.size(); ++k)
        foldedStart_[k] = static_cast<char>(fold(startString_[k]));
    carry_.clear();
    const qsizetype n = foldedStart_.size();
    // Horspool table: each byte of the start except the last maps to its distance from the end,
    // and every other byte maps to the full length n. For "abc" that gives a=2, b=1, anything else
    // 3. When ignoring case, the upper-case entry is filled too, because the table is indexed by
    // the raw data byte.
    startSkip_.fill(n);
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const auto c = static_cast<unsigned char>(foldedStart_[k]);
        startSkip_[c] = n - 1 - k;
        if (ignoreCase_ && c >= 'a' && c <= 'z')
            startSkip_[c - ('a' - 'A')] = n - 1 - k;
    }
}

qsizetype DataPacket::findStart(const char *data, qsizetype size) const
{
    const qsizetype n = foldedStart_.size();
    // Each candidate is compared from its last byte backwards. The window then shifts by the skip
    // of the data byte under the last position. Example: "abc" in "xxabc": at 0, 'a' meets 'c',
    // skip 2; at 2 all match, giving 5.
    for (qsizetype at = 0; at + n <= size; at += startSkip_[static_cast<unsigned char>(data[at + n - 1])]) {
        qsizetype k = n - 1;
        while (k >= 0 && fold(data[at + k]) == static_cast<unsigned char>(foldedStart_[k]))
            --k;
        if (k < 0)
            return at + n;
    }
    return -1;
}

qsizetype DataPacket::skipToStart(const QByteArray &bytes, qsizetype from)
{
    const qsizetype n = foldedStart_.size();
    const char *rest = bytes.constData() + from;
    const qsizetype restSize = bytes.size() - from;
    // A start that began in the last piece ends within the first n - 1 bytes.
    if (!carry_.isEmpty()) {
        // carry_ holds at most n - 1 bytes and the joint adds at most n - 1 more, so any match
        // found here must straddle the two pieces. Example: carry "ab", piece "cxx" gives joint
        // "abcx", end 3 and past = from + 1.
        const QByteArray joint = carry_ + QByteArray(rest, qMin(restSize, n - 1));
        const qsizetype end = findStart(joint.constData(), joint.size());
        if (end >= 0) {
            const qsizetype past = from + end - carry_.size();
            carry_.clear();
            return past;
        }
    }
    const qsizetype end = findStart(rest, restSize);
    if (end >= 0) {
        carry_.clear();
        return from + end;
    }
    // Only the last n - 1 bytes are kept. A short piece is appended to the old carry and trimmed
    // to that length.
    carry_ = restSize >= n - 1 ? QByteArray(rest + restSize - (n - 1), n - 1)
                               : (carry_ + QByteArray(rest, restSize)).right(n - 1);
    return -1;
}

void DataPacket::begin()
{
    state_ = State::Collecting;
    // A packet that keeps its strings opens with the start as it arrived.
    collected_ = includeStrings_ ? recent_ : QByteArray();
    recent_.clear();
    endMatcher_.reset();
    if (timeoutTicks_ > 0)
        timer_.start(static_cast<int>(Ticks::toMs(timeoutTicks_)));
}

void DataPacket::feed(const QByteArray &bytes)
{
    if (!enabled_ || !armed_)
        return;
    // A handler of packet can destroy this object or stop it. The loop checks alive, enabled and
    // armed before each byte, so a packet without auto re-arm leaves the rest of the piece unread.
    QPointer<DataPacket> alive(this);
    for (qsizetype i = 0; i < bytes.size() && alive && enabled_ && armed_; ++i) {
        if (state_ == State::WaitStart && !includeStrings_) {
            const qsizetype end = skipToStart(bytes, i);
            // No start is in the rest of this piece, and its tail is now in carry_.
            if (end < 0)
                break;
            // The loop's ++i then lands on the first byte after the start.
            i = end - 1;
            begin();
            continue;
        }
        const char byte = bytes[i];
        if (state_ == State::WaitStart) {
            // The start as it arrived, letter case and all.
            if (includeStrings_) {
                recent_.append(byte);
                if (recent_.size() > startString_.size())
                    recent_.remove(0, recent_.size() - startString_.size());
            }
            if (startMatcher_.feed(byte))
                begin();
            continue;
        }
        if (state_ != State::Collecting)
            continue;
        // When begin never ran (AnyData or no start string), the time-out starts on the first
        // collected byte.
        if (collected_.isEmpty() && !timer_.isActive() && timeoutTicks_ > 0)
            timer_.start(static_cast<int>(Ticks::toMs(timeoutTicks_)));
        // A full packet is dropped by re-arming. The byte that found it full is dropped too,
        // without being checked for a start.
        if (collected_.size() >= maxPacketBytes) {
            arm();
            continue;
        }
        collected_.append(byte);
        // The end string is checked before the size. When strings are not kept, the end string is
        // chopped off the data.
        if ((endConditions_ & EndString) && !endString_.isEmpty() && endMatcher_.feed(byte)) {
            if (!includeStrings_)
                collected_.chop(endString_.size());
            // collected_ is emptied before finish, which may re-arm.
            finish(std::exchange(collected_, {}));
        } else if ((endConditions_ & EndSize) && packetSize_ > 0 && collected_.size() >= packetSize_) {
            finish(std::exchange(collected_, {}));
        }
    }
}

void DataPacket::finish(QByteArray data)
{
    timer_.stop();
    if (autoEnable_)
        arm();
    else {
        armed_ = false;
        state_ = State::Idle;
    }
    // The state is settled before the signal, so a handler may call arm or setEnabled.
    emit packet(data);
}

void DataPacket::onTimeout()
{
    if (state_ != State::Collecting)
        return;
    // Partial data is dropped and the detector re-armed before timedOut is emitted.
    collected_.clear();
    arm();
    emit timedOut();
}
