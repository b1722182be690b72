/*
 * Reads and writes byte runs in hex, raw or six-bit form, and packs them with PackBits run
 * lengths. The packed functions sit on top of the encoded ones, so headers and data go through the
 * same encoding. Six-bit text carries a state word from call to call, which the packed functions
 * keep for the length of one transfer. On the writing side a small state machine decides byte by
 * byte between repeats and literals.
 */
#include "KRPackedBytes.h"

#include "KRTokenValues.h"
#include "KRiostream.h"

// The state matters in six-bit mode alone, where the caller must pass the same word for
// consecutive reads. An unknown mode consumes nothing and leaves the buffer untouched.
void KRReadBytesEncoded(TKRiostream& stream, uint8_t* buffer, int32_t count, int32_t mode,
                        uint32_t& state)
{
    switch (mode) {
    case KRByteModeHex:
    case KRByteModeRaw:
        KRReadBytes(stream, buffer, count, mode == KRByteModeRaw);
        return;
    case KRByteModeSixBit:
        KRReadSixBitBytes(stream, buffer, count, state);
        return;
    default:
        return;
    }
}

void KRWriteBytesEncoded(TKRiostream& stream, const uint8_t* bytes, int32_t count, int32_t mode,
                         uint32_t& state)
{
    switch (mode) {
    case KRByteModeHex:
    case KRByteModeRaw:
        KRWriteBytes(stream, bytes, count, mode == KRByteModeRaw);
        return;
    case KRByteModeSixBit:
        KRWriteSixBitBytes(stream, bytes, count, state);
        return;
    default:
        return;
    }
}

namespace {

bool KnownMode(int32_t mode)
{
    return mode == KRByteModeHex || mode == KRByteModeRaw || mode == KRByteModeSixBit;
}

} // namespace

// Fills count bytes that lie stride apart, so a stride of 4 fills one channel of 32-bit pixels.
// Headers are read in the plain sense: 254 repeats the next byte three times, 2 announces three
// literal bytes. The inverted headers of the writer are not understood here.
void KRReadBytesPacked(uint8_t* destination, TKRiostream& stream, int32_t count, int32_t stride,
                       int32_t mode)
{
    // An unknown mode reads nothing, so there would be nothing to decode.
    if (!KnownMode(mode))
        return;
    uint32_t state = 0;
    uint8_t run[128];
    while (count > 0) {
        // Every run has at least one data byte, so header and first byte can be fetched together.
        KRReadBytesEncoded(stream, run, 2, mode, state);
        const uint32_t header = run[0];
        int32_t n;
        if (header >= 128) {
            n = 257 - static_cast<int32_t>(header);
            // A run longer than the space left is cut, so nothing is written past count elements.
            if (n > count)
                n = count;
            for (int32_t i = 0; i < n; ++i, destination += stride)
                *destination = run[1];
        } else {
            n = static_cast<int32_t>(header) + 1;
            // The first literal byte is already read; moving it over the header lets all 128
            // possible bytes fit in the buffer.
            run[0] = run[1];
            if (n > 1)
                KRReadBytesEncoded(stream, run + 1, n - 1, mode, state);
            // Cut after reading, so the stream still ends up behind the whole run.
            if (n > count)
                n = count;
            for (int32_t i = 0; i < n; ++i, destination += stride)
                *destination = run[i];
        }
        count -= n;
    }
}

namespace {

// The writer's state machine. A literal run keeps its bytes in the buffer after the
// header slot, the newest byte pending outside it.
class TPackBitsWriter {
public:
    TPackBitsWriter(TKRiostream& stream, int32_t mode, bool inverted)
        : fStream(stream), fMode(mode), fInverted(inverted)
    {
    }

    // Feeds one byte to the machine. For 5 5 5 7 the state goes one, repeat, repeat; the 7 writes
    // header 254 with 5 and starts a new run, which Finish writes as header 0 with 7.
    void Take(uint8_t b)
    {
        switch (fState) {
        case TState::empty:
            fPending = b;
            fCount = 1;
            fState = TState::one;
            return;
        case TState::one:
            fCount = 2;
            if (b != fPending) {
                fLiteral = 0;
                Keep(fPending);
                fPending = b;
                fState = TState::literal;
            } else {
                fState = TState::repeat;
            }
            return;
        case TState::repeat:
            if (b != fPending) {
                WriteRepeat();
                fPending = b;
                fCount = 1;
                fState = TState::one;
                return;
            }
            // Repeats end at 128 bytes, which gives the plain header 129.
            if (++fCount == 128) {
                WriteRepeat();
                fState = TState::empty;
            }
            return;
        case TState::literalPair:
            if (b == fPending) {
                // Three equal bytes: what came before them is a literal of its own.
                fLiteral -= 1;
                WriteLiteral();
                fCount = 3;
                fState = TState::repeat;
                return;
            }
            // The state is set before the call because ContinueLiteral may put it back to empty
            // when the literal is full.
            fState = TState::literal;
            ContinueLiteral(b);
            return;
        case TState::literal:
            if (b == fPending)
                fState = TState::literalPair;
            ContinueLiteral(b);
            return;
        }
    }

    // Lets the caller reset the state before the first byte and flush it after Finish.
    uint32_t& SixBitState() { return fSixBitState; }

    // Writes what is still held back; without it the last run would be lost. With no bytes taken
    // it writes nothing.
    void Finish()
    {
        switch (fState) {
        case TState::empty:
            break;
        case TState::one:
            fLiteral = 0;
            Keep(fPending);
            WriteLiteral();
            break;
        case TState::literal:
        case TState::literalPair:
            Keep(fPending);
            WriteLiteral();
            break;
        case TState::repeat:
            WriteRepeat();
            break;
        }
        fState = TState::empty;
    }

private:
    enum class TState { empty, one, literal, repeat, literalPair };

    void Keep(uint8_t b) { fBuffer[1 + fLiteral++] = b; }

    void ContinueLiteral(uint8_t b)
    {
        Keep(fPending);
        fPending = b;
        // The pending byte joins the others here, so a full literal has 127 bytes and leaves
        // nothing pending.
        if (++fCount == 127) {
            Keep(fPending);
            WriteLiteral();
            fState = TState::empty;
        }
    }

    void WriteLiteral()
    {
        const int32_t n = fLiteral;
        // Three literal bytes give header 2, or 253 when inverted.
        fBuffer[0] = static_cast<uint8_t>(fInverted ? 256 - n : n - 1);
        KRWriteBytesEncoded(fStream, fBuffer, n + 1, fMode, fSixBitState);
        fLiteral = 0;
    }

    void WriteRepeat()
    {
        const int32_t n = fCount;
        // Three equal bytes give header 254, or 2 when inverted. A repeat has at least two bytes,
        // as state one moves on only with the second.
        const uint8_t run[2] = {static_cast<uint8_t>(fInverted ? n - 1 : 257 - n), fPending};
        KRWriteBytesEncoded(fStream, run, 2, fMode, fSixBitState);
    }

    TKRiostream& fStream;
    int32_t fMode;
    bool fInverted;
    TState fState = TState::empty;
    uint8_t fPending = 0;
    int32_t fCount = 0;   // bytes of the run so far, the pending one included
    int32_t fLiteral = 0; // literal bytes in the buffer
    uint32_t fSixBitState = 0;
    // One header slot plus room for 128 literal bytes.
    uint8_t fBuffer[129] = {};
};

} // namespace

void KRWriteBytesPacked(const uint8_t* source, TKRiostream& stream, int32_t count, int32_t stride,
                        int32_t mode, bool invertedHeaders)
{
    TPackBitsWriter writer(stream, mode, invertedHeaders);
    const bool sixBit = mode == KRByteModeSixBit;
    if (sixBit)
        KRResetSixBitState(writer.SixBitState());
    for (int32_t i = 0; i < count; ++i, source += stride) {
        // Keeps the lines of six-bit text short.
        if (sixBit && (i + 1) % 400 == 0)
            stream.Write("\n", 1);
        writer.Take(*source);
    }
    writer.Finish();
    // The order counts: Finish may still add bytes to the six-bit state, the flush writes out its
    // remainder, and the newline closes the text.
    if (sixBit) {
        KRFlushSixBitState(stream, writer.SixBitState());
        stream.Write("\n", 1);
    }
}
