// About 50 MB of token text compressed into a file through the zlib stream (gzip,
// 10000-byte buffers, written 64 KB a call) and read back by Read in 64 KB calls, beside
// zlib called directly with the same parameters, the same 10000-byte chunks and the same
// file writes and reads, on the same bytes in the same run. Also the read byte by byte
// with GetByte, the token reader's path. Medians of 3 runs; the stream and zlib take
// turns at going first.
#include <windows.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KRBenchFiles.h"
#include "KRBenchTiming.h"
#include "KRFile.h"
#include "KRZlibStream.h"
#include "support/KRTokenTextSample.h"

namespace {

constexpr std::size_t kTargetBytes = 50 * 1024 * 1024;
constexpr int32_t kBufferSize = 10000;
constexpr int32_t kCall = 64 * 1024;
constexpr int kRuns = 3;

using krbench::Median;
using krbench::Now;

// The stream writes 64 KB a call; Close flushes and finishes.
bool StreamWrite(const std::string& path, const std::string& data)
{
    KRZlibStream out(true, kBufferSize);
    if (out.OpenFile(path.c_str(), KRFilePermissionWrite, 2) != KRNoErr)
        return false;
    for (std::size_t at = 0; at < data.size(); at += kCall) {
        const std::size_t n = data.size() - at < std::size_t(kCall) ? data.size() - at : kCall;
        out.Write(data.data() + at, int32_t(n));
    }
    out.Close();
    return !out.Failed();
}

// The same by hand: 10000-byte chunks into deflate, each full 10000-byte output buffer
// to the file, and at the end a sync flush and the finish.
bool DirectWrite(const std::string& path, const std::string& data)
{
    TKRCountedPtr<IKRFile> file = krbench::FileOn(path);
    file->SetPermission(KRFilePermissionWrite);
    if (!file->Exists() && file->Create() != KRNoErr)
        return false;
    if (file->Open() != KRNoErr || file->SetLength(0) != KRNoErr)
        return false;
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<Bytef> out(kBufferSize);
    bool ok = true;
    auto put = [&](uint32_t n) {
        uint32_t written = 0;
        ok = ok && (n == 0 || (file->Write(out.data(), n, &written) == KRNoErr && written == n));
        return ok;
    };
    // Without a flush the output waits until its buffer is full.
    auto pump = [&](int flush) {
        if (z.avail_out == 0) {
            z.next_out = out.data();
            z.avail_out = kBufferSize;
        }
        for (;;) {
            const int answer = deflate(&z, flush);
            if (answer != Z_OK && answer != Z_STREAM_END && answer != Z_BUF_ERROR)
                ok = false;
            if (!ok || z.avail_out > 0)
                break;
            if (!put(kBufferSize))
                return;
            z.next_out = out.data();
            z.avail_out = kBufferSize;
        }
        if (flush != Z_NO_FLUSH && put(kBufferSize - z.avail_out))
            z.avail_out = 0;
    };
    std::size_t at = 0;
    for (; ok && at + kBufferSize <= data.size(); at += kBufferSize) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
        z.avail_in = kBufferSize;
        pump(Z_NO_FLUSH);
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
    z.avail_in = uInt(data.size() - at);
    if (ok && z.avail_in)
        pump(Z_SYNC_FLUSH);
    if (ok)
        pump(Z_FINISH);
    deflateEnd(&z);
    file->Close();
    return ok;
}

// Read calls of 64 KB, each compared with the data where it stands.
bool StreamRead(const std::string& path, const std::string& data)
{
    KRZlibStream in(true, kBufferSize);
    if (in.OpenFile(path.c_str(), KRFilePermissionRead, 2) != KRNoErr)
        return false;
    std::vector<char> buffer(kCall);
    std::size_t at = 0;
    for (;;) {
        in.Read(buffer.data(), kCall);
        const std::size_t n = std::size_t(in.GetLastCount());
        if (at + n > data.size() || std::memcmp(buffer.data(), data.data() + at, n) != 0)
            return false;
        at += n;
        if (!in.IsClear())
            break;
    }
    return !in.Failed() && at == data.size();
}

// 10000-byte file reads inflated into the caller's 64 KB buffer, each compared likewise.
bool DirectRead(const std::string& path, const std::string& data)
{
    TKRCountedPtr<IKRFile> file = krbench::FileOn(path);
    file->SetPermission(KRFilePermissionRead);
    if (file->Open() != KRNoErr)
        return false;
    z_stream z{};
    if (inflateInit2(&z, 31) != Z_OK)
        return false;
    std::vector<Bytef> in(kBufferSize);
    std::vector<char> buffer(kCall);
    std::size_t at = 0;
    int answer = Z_OK;
    bool ok = true;
    while (ok && answer != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = kCall;
        while (ok && z.avail_out > 0 && answer != Z_STREAM_END) {
            if (z.avail_in == 0) {
                uint32_t got = 0;
                const KRErr result = file->Read(in.data(), kBufferSize, &got);
                if ((result != KRNoErr && result != KRErrEndOfFile) || got == 0)
                    ok = false;
                z.next_in = in.data();
                z.avail_in = got;
            }
            answer = inflate(&z, Z_NO_FLUSH);
            if (answer != Z_OK && answer != Z_STREAM_END)
                ok = false;
        }
        const std::size_t n = std::size_t(kCall) - z.avail_out;
        if (at + n > data.size() || std::memcmp(buffer.data(), data.data() + at, n) != 0)
            ok = false;
        at += n;
    }
    inflateEnd(&z);
    file->Close();
    return ok && at == data.size();
}

// Byte by byte, as the token reader reads; the sum keeps the loop honest.
bool StreamGetBytes(const std::string& path, const std::string& data, uint64_t& sum)
{
    KRZlibStream in(true, kBufferSize);
    if (in.OpenFile(path.c_str(), KRFilePermissionRead, 2) != KRNoErr)
        return false;
    std::size_t count = 0;
    char c = 0;
    for (;;) {
        in.GetByte(c);
        if (!in.IsClear())
            break;
        sum += uint8_t(c);
        ++count;
    }
    return !in.Failed() && count == data.size();
}

uint32_t SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d) ? d.nFileSizeLow : 0;
}

} // namespace

int main()
{
    const double made = Now();
    const std::string data = krsample::TokenText(kTargetBytes, 1);
    std::printf("token text: %u bytes, made in %.1f s\n", unsigned(data.size()), Now() - made);
    const std::string streamPath = krbench::TempPath("krbench_stream.gz");
    const std::string directPath = krbench::TempPath("krbench_direct.gz");
    const double mb = double(data.size()) / (1024.0 * 1024.0);

    std::vector<double> streamWrites, directWrites, streamReads, directReads, getBytes;
    uint64_t sum = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool stream = (turn == 0) == (run % 2 == 0);
            const double t0 = Now();
            const bool ok = stream ? StreamWrite(streamPath, data) : DirectWrite(directPath, data);
            (stream ? streamWrites : directWrites).push_back(Now() - t0);
            if (!ok) {
                std::printf("%s write failed\n", stream ? "stream" : "zlib");
                return 1;
            }
        }
        for (int turn = 0; turn < 2; ++turn) {
            const bool stream = (turn == 0) == (run % 2 == 0);
            const double t0 = Now();
            const bool ok = stream ? StreamRead(streamPath, data) : DirectRead(directPath, data);
            (stream ? streamReads : directReads).push_back(Now() - t0);
            if (!ok) {
                std::printf("%s read failed\n", stream ? "stream" : "zlib");
                return 1;
            }
        }
        const double t0 = Now();
        if (!StreamGetBytes(streamPath, data, sum)) {
            std::printf("GetByte read failed\n");
            return 1;
        }
        getBytes.push_back(Now() - t0);
    }
    const uint32_t streamSize = SizeOf(streamPath), directSize = SizeOf(directPath);
    const double sw = Median(streamWrites), dw = Median(directWrites);
    const double sr = Median(streamReads), dr = Median(directReads), gb = Median(getBytes);
    std::printf("compress: stream %.0f ms (%.2f MB/s), zlib %.0f ms (%.2f MB/s), ratio %.3f\n",
                sw * 1000, mb / sw, dw * 1000, mb / dw, sw / dw);
    std::printf("decompress: stream %.0f ms (%.2f MB/s), zlib %.0f ms (%.2f MB/s), ratio %.3f\n",
                sr * 1000, mb / sr, dr * 1000, mb / dr, sr / dr);
    std::printf("GetByte read: %.0f ms (%.2f MB/s), %.2f x the stream's Read\n", gb * 1000, mb / gb,
                gb / sr);
    std::printf("compressed: stream %u bytes (%.2f %%), zlib %u bytes (%.2f %%)\n", streamSize,
                100.0 * streamSize / double(data.size()), directSize,
                100.0 * directSize / double(data.size()));
    std::printf("(medians of %d; checksum %llu)\n", kRuns, static_cast<unsigned long long>(sum));
    DeleteFileA(streamPath.c_str());
    DeleteFileA(directPath.c_str());
    return 0;
}
