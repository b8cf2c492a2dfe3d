/*
 * Turns raw ZMODEM line bytes into headers and data subpackets, reported to a ZmodemSink through
 * zHeader, zData, zBadHeader, zBadData and zCancelled. feed runs a byte state machine: it hunts
 * for ZPAD, ZDLE and a format byte, collects a hex or binary header, and checks its CRC. For frame
 * types that carry data, it then hands the input to feedData until a frame-end escape and its CRC
 * arrive. Escape state, header bytes and the running ZDLE count persist between calls, so a frame
 * may be split across any number of feed calls. stopped_ halts decoding, and any CRC failure
 * returns the decoder to hunting.
 */
#include "comms/transfer/zmodem/ZmodemDecoder.h"

#include "base/HexDigit.h"
#include "comms/transfer/Crc16.h"
#include "comms/transfer/zmodem/ByteClass.h"
#include "comms/transfer/zmodem/ZmodemCrc.h"

using namespace Zmodem;

namespace {

// Only these frame types are followed by data subpackets; after any other header the decoder hunts
// again.
bool carriesData(quint8 type)
{
    return type == ZSINIT || type == ZFILE || type == ZDATA || type == ZCOMMAND;
}

// ZDLE, and XON and XOFF with or without the high bit.
constexpr ByteClass lineControl({0xff, ZDLE}, {0x7d, XON}, {0xff, ZDLE});

bool isFlowControl(quint8 c)
{
    // Masking the high bit makes the high-bit forms of XON and XOFF count too; such bytes are
    // dropped wherever they appear inside a frame.
    return (c & 0x7f) == XON || (c & 0x7f) == XOFF;
}

// Hex headers may arrive with the high bit set.
int hexValue(quint8 c)
{
    return hexDigitValue(char(c & 0x7f));
}

bool isFrameEnd(quint8 c)
{
    return c == ZCRCE || c == ZCRCG || c == ZCRCQ || c == ZCRCW;
}

// The byte an escape stands for, or -1 when ZDLE c is not a valid escape.
int unescaped(quint8 c)
{
    // Any byte with bits 0x60 equal to 0x40 stands for itself xor 0x40, so 0x50 gives 0x10 and
    // 0xd0 gives 0x90; ZRUB0 and ZRUB1 are the only escapes for 0x7f and 0xff.
    if (c == ZRUB0)
        return 0x7f;
    if (c == ZRUB1)
        return 0xff;
    if ((c & 0x60) == 0x40)
        return c ^ 0x40;
    return -1;
}

} // namespace

ZmodemDecoder::ZmodemDecoder(ZmodemSink *sink)
    : sink_(sink)
{ }

void ZmodemDecoder::skipData()
{
    // Drops the rest of the current frame; nothing more is delivered until the next header.
    state_ = State::Hunt;
    afterTrailer_ = State::Hunt;
    escapePending_ = false;
}

bool ZmodemDecoder::countCan(quint8 c)
{
    // ZDLE has the value of CAN, so five in a row mean the remote cancelled, and any other byte
    // resets the run. A true result tells the caller the byte is consumed.
    if (c != ZDLE) {
        canRun_ = 0;
        return false;
    }
    if (++canRun_ < 5)
        return false;
    canRun_ = 0;
    state_ = State::Hunt;
    escapePending_ = false;
    sink_->zCancelled();
    return true;
}

void ZmodemDecoder::feed(const quint8 *p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n && !stopped_) {
        // Data states are handed to feedData in bulk, and feedData returns the index where it
        // stopped.
        if (state_ == State::Data || state_ == State::DataCrc) {
            i = feedData(p, i, n);
            continue;
        }
        const quint8 c = p[i++];
        if (countCan(c))
            continue;
        switch (state_) {
        case State::Hunt:
            if ((c & 0x7f) == ZPAD)
                state_ = State::Pad;
            break;
        case State::Pad:
            // Repeated ZPADs stay in Pad, so several pads before ZDLE are accepted.
            if (c == ZDLE)
                state_ = State::PadDle;
            else if ((c & 0x7f) != ZPAD)
                state_ = State::Hunt;
            break;
        case State::PadDle:
            have_ = 0;
            escapePending_ = false;
            switch (c & 0x7f) {
            case ZHEX:
                state_ = State::HexHeader;
                // A hex header is 14 digits: the type, four bytes and a CRC-16, two digits each. A
                // binary header is the same 7 bytes with a CRC-16, or 9 bytes with a CRC-32.
                need_ = 14;
                break;
            case ZBIN:
                state_ = State::BinHeader;
                crc32_ = false;
                need_ = 7;
                break;
            case ZBIN32:
                state_ = State::BinHeader;
                crc32_ = true;
                need_ = 9;
                break;
            default:
                // An unknown format byte restarts the hunt, except that a ZPAD may begin a new
                // pad.
                state_ = (c & 0x7f) == ZPAD ? State::Pad : State::Hunt;
                break;
            }
            break;
        case State::HexHeader:
            if (hexValue(c) < 0) {
                state_ = State::Hunt;
                sink_->zBadHeader();
                break;
            }
            header_[have_++] = quint8(c);
            if (have_ == need_) {
                // Pairs are decoded in place: pair k reads positions 2k and 2k+1, never below k,
                // so no pair is overwritten before it is read. Running the CRC-16 over the data
                // and its own CRC yields 0 when they match.
                for (int k = 0; k < 7; ++k)
                    header_[k] = quint8(hexValue(header_[2 * k]) << 4 | hexValue(header_[2 * k + 1]));
                crc32_ = false;
                if (crc16Ccitt(header_.data(), 7) != 0) {
                    state_ = State::Hunt;
                    sink_->zBadHeader();
                } else {
                    headerComplete(true);
                }
            }
            break;
        case State::BinHeader: {
            if (escapePending_) {
                // After ZDLE, a repeated ZDLE or a flow-control byte is skipped and the escape
                // stays pending.
                if (c == ZDLE || isFlowControl(c))
                    break;
                escapePending_ = false;
                const int v = unescaped(c);
                if (v < 0) {
                    state_ = State::Hunt;
                    sink_->zBadHeader();
                    break;
                }
                header_[have_++] = quint8(v);
            } else if (c == ZDLE) {
                escapePending_ = true;
                break;
            } else if (isFlowControl(c)) {
                break;
            } else {
                header_[have_++] = c;
            }
            if (have_ == need_) {
                bool ok;
                if (crc32_) {
                    // The CRC-32 follows the five header bytes, lowest byte first.
                    const quint32 got
                        = header_[5] | (header_[6] << 8) | (header_[7] << 16) | (quint32(header_[8]) << 24);
                    ok = ZmodemCrc::crc32(header_.data(), 5) == got;
                } else {
                    ok = crc16Ccitt(header_.data(), 7) == 0;
                }
                // Hunt is set first so that headerComplete can choose the next state itself.
                state_ = State::Hunt;
                if (ok)
                    headerComplete(false);
                else
                    sink_->zBadHeader();
            }
            break;
        }
        case State::HexTrailer:
            // CR, LF, their high-bit forms and flow control close a hex header and are skipped.
            if (c == '\r' || c == '\n' || c == 0x8a || c == 0x8d || isFlowControl(c))
                break;
            // Not trailer: the byte starts whatever follows.
            --i;
            // The byte is read again on the next pass, where countCan sees it once more; the
            // decrement keeps a ZDLE from counting twice toward a cancel.
            if (c == ZDLE)
                --canRun_;
            state_ = afterTrailer_;
            break;
        case State::Data:
        case State::DataCrc:
            break;
        }
    }
}

void ZmodemDecoder::headerComplete(bool hex)
{
    Header header;
    header.type = header_[0];
    for (int k = 0; k < 4; ++k)
        header.b[k] = header_[k + 1];
    // A hex header is followed first by its line-ending trailer; afterTrailer_ records where to go
    // once the trailer ends.
    const State next = carriesData(header.type) ? State::Data : State::Hunt;
    state_ = hex ? State::HexTrailer : next;
    afterTrailer_ = next;
    dataLength_ = 0;
    escapePending_ = false;
    // The sink is told last, so a call it makes, such as skipData, overrides the state chosen
    // here.
    sink_->zHeader(header);
}

qsizetype ZmodemDecoder::feedData(const quint8 *p, qsizetype i, qsizetype n)
{
    while (i < n && !stopped_ && (state_ == State::Data || state_ == State::DataCrc)) {
        if (state_ == State::Data && !escapePending_) {
            // Fast path: copy plain bytes up to the next ZDLE or flow control,
            // and take an escaped data byte whose two halves are both here.
            qsizetype room;
            qsizetype run;
            // copyUntil copies plain bytes up to a line-control byte or the room left, and returns
            // the count. A plain escape pair is decoded inline. Frame-end escapes such as ZCRCE
            // ('h') have bits 0x60 set, so they leave the loop for the slow path.
            for (;;) {
                room = qsizetype(data_.size()) - dataLength_;
                run = lineControl.copyUntil(p + i, qMin(n - i, room), data_.data() + dataLength_);
                dataLength_ += int(run);
                i += run;
                if (run > 0)
                    canRun_ = 0;
                if (run == room || i + 1 >= n || p[i] != ZDLE || (p[i + 1] & 0x60) != 0x40)
                    break;
                data_[dataLength_++] = p[i + 1] ^ 0x40;
                i += 2;
                canRun_ = 0;
            }
            if (i == n)
                break;
            // With the buffer full, a next byte that is not ZDLE or flow control means the
            // subpacket is too long.
            if (run == room && !lineControl.contains(p[i])) {
                badData();
                return i;
            }
        }
        const quint8 c = p[i++];
        if (countCan(c))
            return i;
        if (!escapePending_) {
            if (c == ZDLE)
                escapePending_ = true;
            else if (!isFlowControl(c) && state_ == State::DataCrc)
                check_[have_++] = c;
            // In Data, plain bytes were taken above and flow control is dropped.
        } else if (c == ZDLE || isFlowControl(c)) {
            continue;
        } else {
            escapePending_ = false;
            // A frame-end escape closes the data; the next 2 or 4 bytes, plain or escaped, are the
            // CRC.
            if (state_ == State::Data && isFrameEnd(c)) {
                frameEnd_ = c;
                state_ = State::DataCrc;
                have_ = 0;
                need_ = crc32_ ? 4 : 2;
                continue;
            }
            const int v = unescaped(c);
            if (v < 0) {
                badData();
                return i;
            }
            if (state_ == State::DataCrc) {
                check_[have_++] = quint8(v);
            } else if (dataLength_ == int(data_.size())) {
                badData();
                return i;
            } else {
                data_[dataLength_++] = quint8(v);
            }
        }
        if (state_ == State::DataCrc && have_ == need_)
            dataComplete();
    }
    return i;
}

void ZmodemDecoder::dataComplete()
{
    bool ok;
    if (crc32_) {
        // Both CRCs cover the data plus the frame-end byte. CRC-32 starts at all ones, is inverted
        // and is read lowest byte first; CRC-16 is compared high byte first.
        quint32 crc = ZmodemCrc::crc32Update(0xffffffffu, data_.data(), dataLength_);
        crc = ~ZmodemCrc::crc32Update(crc, &frameEnd_, 1);
        const quint32 got = check_[0] | (check_[1] << 8) | (check_[2] << 16) | (quint32(check_[3]) << 24);
        ok = crc == got;
    } else {
        quint16 crc = crc16Ccitt(data_.data(), dataLength_);
        crc = crc16Ccitt(&frameEnd_, 1, crc);
        ok = crc == quint16(check_[0] << 8 | check_[1]);
    }
    if (!ok) {
        badData();
        return;
    }
    const int length = dataLength_;
    dataLength_ = 0;
    // ZCRCG and ZCRCQ are followed by more data in the same frame, while ZCRCE and ZCRCW end it.
    state_ = (frameEnd_ == ZCRCG || frameEnd_ == ZCRCQ) ? State::Data : State::Hunt;
    // The length is saved and the count cleared before the sink runs, so the sink reads data_
    // while the decoder is already set for the next subpacket.
    sink_->zData(data_.data(), length, frameEnd_);
}

void ZmodemDecoder::badData()
{
    state_ = State::Hunt;
    escapePending_ = false;
    dataLength_ = 0;
    sink_->zBadData();
}
