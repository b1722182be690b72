// zlib called directly beside the stream, the data the round trips use and the whole
// trips through a stream on a file.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

#include "KRTranscoder.h"
#include "KRZlibStream.h"

namespace zlibtest {

constexpr int32_t kBuffer = 10000;

// One member or stream of the bytes, made by zlib in one call.
inline std::string Deflated(const std::string& data, bool gzip, int level = 6)
{
    z_stream z{};
    EXPECT_EQ(Z_OK, deflateInit2(&z, level, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY));
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// What zlib makes of the bytes: true when they are exactly one whole member or stream,
// nothing behind it.
inline bool Inflated(const std::string& bytes, bool gzip, std::string& data)
{
    z_stream z{};
    if (inflateInit2(&z, gzip ? 31 : 15) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    data.clear();
    int answer = Z_OK;
    char chunk[16384];
    while (answer == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        answer = inflate(&z, Z_NO_FLUSH);
        data.append(chunk, sizeof chunk - z.avail_out);
    }
    const bool whole = answer == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

// Random bytes, about a third of them zero, in runs.
inline std::string RandomWithZeros(std::size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n;) {
        const std::size_t run = 1 + random() % 40;
        const bool zeros = random() % 3 == 0;
        for (std::size_t k = 0; k < run && i < n; ++k, ++i)
            s[i] = zeros ? '\0' : char(random());
    }
    return s;
}

// Written through a stream in calls of the given size; the stream's state after Close.
inline testing::AssertionResult WriteThrough(const std::string& path, const std::string& data,
                                             bool gzip, int32_t bufferSize = kBuffer,
                                             std::size_t call = 4099)
{
    KRZlibStream out(gzip, bufferSize);
    if (KRErr opened = out.OpenFile(path.c_str(), KRFilePermissionWrite, KRTranscoderUTF8))
        return testing::AssertionFailure() << "open answered " << opened;
    for (std::size_t at = 0; at < data.size(); at += call) {
        const std::size_t n = data.size() - at < call ? data.size() - at : call;
        out.Write(data.data() + at, int32_t(n));
        if (out.Failed())
            return testing::AssertionFailure() << "write failed at " << at;
        if (out.Tell() != int32_t(at + n))
            return testing::AssertionFailure() << "told " << out.Tell() << " at " << at + n;
    }
    out.Close();
    if (out.Failed())
        return testing::AssertionFailure() << "close failed";
    return testing::AssertionSuccess();
}

// How a whole read ended.
struct ReadBack {
    std::string data;
    bool failed = false;
    bool ended = false;
};

// Read calls of the given size until a short one, or GetByte until the state is not
// clear.
inline ReadBack ReadThrough(KRZlibStream& in, bool byByte, int32_t call = 65536)
{
    ReadBack back;
    if (byByte) {
        char c = 0;
        for (;;) {
            in.GetByte(c);
            if (!in.IsClear())
                break;
            back.data += c;
        }
    } else {
        std::string chunk(std::size_t(call), '\0');
        for (;;) {
            in.Read(&chunk[0], call);
            back.data.append(chunk, 0, std::size_t(in.GetLastCount()));
            if (in.GetLastCount() < call || !in.IsClear())
                break;
        }
    }
    back.failed = in.Failed();
    back.ended = in.AtEnd();
    return back;
}

inline ReadBack ReadFile(const std::string& path, bool gzip, bool byByte,
                         int32_t bufferSize = kBuffer)
{
    KRZlibStream in(gzip, bufferSize);
    if (in.OpenFile(path.c_str(), KRFilePermissionRead, KRTranscoderUTF8) != KRNoErr) {
        ReadBack failed;
        failed.failed = true;
        return failed;
    }
    return ReadThrough(in, byByte);
}

} // namespace zlibtest
