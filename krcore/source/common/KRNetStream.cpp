/*
 * Buffers bytes to and from a socket. TKRNetStream refills its receive buffer when that runs dry
 * and collects writes until the send buffer is full or Flush is called. TKRSocketStringChannel
 * uses a socket directly and exchanges strings that end in a zero byte.
 */
#include "KRNetStream.h"

#include <cstring>
#include <string>

#include "KRException.h"
#include "KRString.h"

TKRNetStream::TKRNetStream(IKRSocket* socket) : fSocket(socket) {}

// Sends what is still pending but does not call Close on the socket.
TKRNetStream::~TKRNetStream() { Flush(); }

void TKRNetStream::SetSocket(IKRSocket* socket) { fSocket = socket; }

void TKRNetStream::Read(void* buffer, int32_t count)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        if (fReadIndex >= fReceived) {
            const int32_t received =
                fSocket.Get() != nullptr ? fSocket->Receive(fReceiveBuffer, kBufferSize) : 0;
            if (received < 0) {
                fReceived = fReadIndex = 0;
                KR_THROW(KRErrEndOfFile);
            }
            // Never trust a count beyond the buffer.
            fReceived = received > kBufferSize ? kBufferSize : received;
            fReadIndex = 0;
            // No data, or no socket, ends the read early with a single zero byte at the current
            // place; the rest of the caller's buffer is left untouched. GetByte relies on that
            // zero to report the end.
            if (fReceived == 0) {
                *out = 0;
                return;
            }
        }
        int32_t n = fReceived - fReadIndex;
        if (n > count)
            n = count;
        std::memcpy(out, fReceiveBuffer + fReadIndex, static_cast<size_t>(n));
        fReadIndex += n;
        out += n;
        count -= n;
    }
}

TKRiostream& TKRNetStream::GetByte(char& byte)
{
    fState = 0;
    Read(&byte, 1);
    if (byte == 0)
        fState |= KRStreamEnd;
    return *this;
}

void TKRNetStream::PutBack(char)
{
    // Steps back within the current buffer and ignores the character passed, so nothing from
    // before the last refill can be put back.
    if (fReadIndex > 0)
        --fReadIndex;
    else
        SetFail(KRStreamOutOfRange);
}

void TKRNetStream::Write(const void* buffer, int32_t count)
{
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        int32_t n = kBufferSize - fPending;
        if (n > count)
            n = count;
        std::memcpy(fSendBuffer + fPending, in, static_cast<size_t>(n));
        fPending += n;
        in += n;
        count -= n;
        // Flushing as soon as the buffer fills leaves room for the next pass, so n is at least 1
        // and the loop moves on.
        if (fPending == kBufferSize)
            Flush();
    }
}

void TKRNetStream::Flush()
{
    if (fPending == 0)
        return;
    // A stream socket may take fewer bytes than offered; offer the rest again.
    int32_t sent = 0;
    while (fSocket.Get() != nullptr && sent < fPending) {
        const int32_t n = fSocket->Send(fSendBuffer + sent, fPending - sent);
        if (n <= 0)
            break;
        sent += n;
    }
    // Reset even if the socket stopped taking bytes, since Write counts on free space after a
    // flush.
    fPending = 0;
}

void TKRNetStream::Close()
{
    Flush();
    if (fSocket.Get() != nullptr)
        fSocket->Close();
}

// ---- string channel

TKRSocketStringChannel::TKRSocketStringChannel(IKRSocket* socket) : fSocket(socket) {}

void TKRSocketStringChannel::SendString(const TKRString& text)
{
    // The extra byte is the terminating zero that ReceiveString looks for: "ab" goes out as 3
    // bytes.
    if (fSocket != nullptr)
        fSocket->Send(text.GetCString(), static_cast<int32_t>(text.GetByteLength() + 1));
}

void TKRSocketStringChannel::ReceiveString(TKRString& text)
{
    // Collected whole, so a character split between two receives stays whole.
    std::string collected;
    for (;;) {
        const uint8_t* start = fBuffer + fIndex;
        const void* zero = std::memchr(start, 0, static_cast<size_t>(fFilled - fIndex));
        const uint8_t* end =
            zero != nullptr ? static_cast<const uint8_t*>(zero) : fBuffer + fFilled;
        collected.append(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
        if (zero != nullptr) {
            // Bytes after the zero wait for the next call. If "ab", zero, "cd", zero arrive
            // together, the first call takes "ab" and sets fIndex to 3; the second takes "cd",
            // reaches 6 and empties the buffer.
            fIndex = static_cast<int32_t>(end - fBuffer) + 1;
            if (fIndex >= fFilled)
                fFilled = fIndex = 0;
            break;
        }
        const int32_t received =
            fSocket != nullptr ? fSocket->Receive(fBuffer, static_cast<int32_t>(sizeof fBuffer))
                               : 0;
        fIndex = 0;
        fFilled = 0;
        // When the data stops without a zero, whatever was collected so far is still appended to
        // text.
        if (received < 1)
            break;
        fFilled = received > static_cast<int32_t>(sizeof fBuffer)
                      ? static_cast<int32_t>(sizeof fBuffer)
                      : received;
    }
    if (!collected.empty())
        text.Append(TKRDynamicString(collected.c_str(), static_cast<uint32_t>(collected.size())));
}
