// Token blocks of three plain records: window information, text styles and RGB
// colours. A handler points to the caller's record (it neither owns nor frees it) and
// lives for one read or write; the free functions are what callers use.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRException.h"
#include "KRStreamBased.h"
#include "KRTextStyle.h"
#include "KRWindowInfo.h"

// Holds the record for reading and writing, or (made from a constant record) for
// writing only: a read into it raises KRErrBadParameter. Its constructors are public
// because the handlers below take them over; it is not meant to be made on its own.
template <class Record> class TKRRecordTokenHandler : public TKRStreamBased {
public:
    explicit TKRRecordTokenHandler(Record* record) : fRecord(record), fWritable(record) {}
    explicit TKRRecordTokenHandler(const Record* record) : fRecord(record), fWritable(nullptr) {}

protected:
    ~TKRRecordTokenHandler() = default;

    const Record& Get() const { return *fRecord; }
    Record& Change()
    {
        if (fWritable == nullptr)
            KR_THROW(KRErrBadParameter);
        return *fWritable;
    }

private:
    const Record* fRecord;
    Record* fWritable;
};

class TKRWindowInfoTokenHandler : public TKRRecordTokenHandler<TKRWindowInfo> {
public:
    using TKRRecordTokenHandler::TKRRecordTokenHandler;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
};

// 'Face', 'LogS', 'FntN' and 'UISt' with the style's effective values: a style that
// follows a standard style writes that style's values and its index. A 'UISt' outside
// -1 to 11 is refused with KRErrBadFormat.
class TKRTextStyleTokenHandler : public TKRRecordTokenHandler<TKRTextStyle> {
public:
    using TKRRecordTokenHandler::TKRRecordTokenHandler;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
};

class TKRRGBColorTokenHandler : public TKRRecordTokenHandler<TKRColorRGB16> {
public:
    using TKRRecordTokenHandler::TKRRecordTokenHandler;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
};

void KRWriteWindowInfoToken(TKRiostream& stream, uint32_t key, const TKRWindowInfo& info);
void KRReadWindowInfoToken(TKRiostream& stream, TKRWindowInfo& info);
// Writes nothing for the style of a new record (standard style 2, plain face).
void KRWriteTextStyleToken(TKRiostream& stream, uint32_t key, const TKRTextStyle& style);
void KRReadTextStyleToken(TKRiostream& stream, TKRTextStyle& style);
void KRWriteRGBColorToken(TKRiostream& stream, uint32_t key, const TKRColorRGB16& colour);
void KRReadRGBColorToken(TKRiostream& stream, TKRColorRGB16& colour);
