// Streams over a connected socket: strictly sequential, no positions, no transcoder.
#pragma once

#include <cstdint>

#include "KRSocket.h"
#include "KRiostream.h"

class TKRString;

class TKRNetStream : public TKRiostream {
public:
    explicit TKRNetStream(IKRSocket* socket);
    // Sends what is pending; the socket is given back, not closed.
    ~TKRNetStream() override;

    int32_t Tell() override { return 0; }
    void Seek(int32_t, int32_t) override {}
    // Fills the buffer from the connection. An orderly end stores a zero byte after
    // the bytes delivered; a receive error raises KRErrEndOfFile.
    void Read(void* buffer, int32_t count) override;
    // A zero byte (also the end of the connection) sets end of stream.
    TKRiostream& GetByte(char& byte) override;
    // Hands the previous byte of the current receive out again; with none left in the
    // buffer it fails (17002) instead of stepping outside it.
    void PutBack(char byte) override;
    // Collects in a 256-byte buffer that goes out whenever it is full.
    void Write(const void* buffer, int32_t count) override;

    void SetSocket(IKRSocket* socket);
    IKRSocket* GetSocket() const { return fSocket.Get(); }
    void Flush();
    void Close();
    bool HasBufferedInput() const { return fReadIndex < fReceived; }

    static constexpr int32_t kBufferSize = 256;

private:
    TKRCountedPtr<IKRSocket> fSocket;
    uint8_t fReceiveBuffer[kBufferSize];
    int32_t fReceived = 0;
    int32_t fReadIndex = 0;
    uint8_t fSendBuffer[kBufferSize];
    int32_t fPending = 0;
};

// NUL-terminated strings over a socket that the caller keeps alive.
class TKRSocketStringChannel {
public:
    explicit TKRSocketStringChannel(IKRSocket* socket);

    // The text's bytes and its NUL.
    void SendString(const TKRString& text);
    // Appends the next string of the connection; at the end of the connection the
    // string holds what came before it.
    void ReceiveString(TKRString& text);

private:
    IKRSocket* fSocket;
    uint8_t fBuffer[256];
    int32_t fFilled = 0;
    int32_t fIndex = 0;
};
