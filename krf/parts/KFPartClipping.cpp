/*
 * Packs a list of parts into one block of clipping data and unpacks it again. Each record is
 * preceded by a byte of 1, and a 0 ends the list, so the reader needs no count. Null entries are
 * skipped.
 */
#include "parts/KFPartClipping.h"

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"

namespace {

void WriteByte(TKRstrstream& stream, uint8_t byte) { stream.Write(&byte, 1); }

} // namespace

TKFPartClipping::TKFPartClipping(const TKRCountedPtrArray<TKFLeafPart>& parts)
{
    TKRstrstream stream(KRTranscoderUTF8);
    const uint32_t count = parts.GetCount();
    uint32_t first = 0;
    // With only null entries first reaches count, nothing is written, and GetParts later returns
    // at its size check.
    while (first < count && !parts[first])
        ++first;
    if (first < count) {
        WriteByte(stream, 1);
        for (uint32_t i = first; i < count; ++i) {
            if (!parts[i])
                continue;
            KFWritePartToStream(stream, parts[i]);
            // The byte depends on position alone: a part followed only by nulls still gets a 1,
            // and the reader then stops because the data is at its end.
            WriteByte(stream, i + 1 < count ? 1 : 0);
            if (stream.Failed())
                KRThrow(KRErrOutOfMemory, nullptr, 0);
        }
    }
    const int32_t written = stream.GetOffset();
    // The detached memory now belongs to this object; the destructor frees it.
    fBuffer = stream.DetachBuffer();
    SetData(KFFlavorParts, fBuffer, static_cast<uint32_t>(written), KFClippingKeep);
}

TKFPartClipping::~TKFPartClipping() { KRFree(fBuffer); }

void TKFPartClipping::GetParts(TKRCountedPtrArray<TKFLeafPart>& parts)
{
    if (!fData || fSize == 0)
        return;
    TKRstrstreamFromBuffer stream(fData, static_cast<int32_t>(fSize), KRTranscoderUTF8, 1 | 2);
    char more = 0;
    stream.GetByte(more);
    // The end is where the data ends, not only where a read has failed.
    while (more != 0 && !stream.AtEnd() && !stream.Failed() &&
           stream.GetOffset() < static_cast<int32_t>(fSize)) {
        TKRCountedPtr<TKFLeafPart> part;
        KFReadPartFromStream(stream, part);
        // Parts are added behind what the caller's list already holds, and a record that yields no
        // part is passed over.
        if (part && !parts.Append(part.Get()))
            KR_THROW(KRErrOutOfMemory);
        // The record reader stops at its closing brace; the line end it wrote after it
        // comes before the continuation byte.
        more = 0;
        do
            stream.GetByte(more);
        while ((more == '\r' || more == '\n') && !stream.AtEnd() &&
               stream.GetOffset() < static_cast<int32_t>(fSize));
    }
}

void KFNewPartClipping(TKRCountedPtr<IKFClipping>& out,
                       const TKRCountedPtrArray<TKFLeafPart>& parts)
{
    TKRCountedPtrOut<IKFClipping>(&out).AdoptNew(
        static_cast<IKFClipping*>(new TKFPartClipping(parts)));
}
