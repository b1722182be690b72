/*
 * Takes a record's text apart into a tree of entries with byte offsets, and gives back or compares
 * pieces of that text. TParser runs the token reader over a copy of the text and notes the stream
 * position before and after each token. The offsets are therefore valid only for the text of the
 * QMRecordText that produced them, which is why QMSameValue takes both texts along with the
 * entries.
 */
#include "editors/visual/QMRecordText.h"

#include "KRException.h"
#include "KRToken.h"
#include "KRTokenInternal.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "parts/KFPartRegistry.h"

namespace {

// Deeper than the part reader lets records nest (three levels a part), with room for
// the blocks inside a part's section.
constexpr int32_t kMaxDepth = 4 * KFMaxPartNesting + 16;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past white space and comments, as the token reader passes them.
int32_t SkipSpace(const std::string& text, int32_t at)
{
    const int32_t n = static_cast<int32_t>(text.size());
    for (;;) {
        while (at < n && IsWhite(text[at]))
            ++at;
        if (at >= n || text[at] != '#')
            return at;
        while (at < n && text[at] != '\r' && text[at] != '\n')
            ++at;
    }
}

class TParser {
public:
    // fText stays a reference, so the caller's string must outlive the parser. The added zero byte
    // gives the stream a buffer to point at even for empty text and is not counted in its size.
    explicit TParser(const std::string& text)
        : fBuffer(text + '\0'), fText(text),
          fStream(&fBuffer[0], static_cast<int32_t>(text.size()), KRTranscoderMacRoman, 1)
    {
        if (text.empty())
            fStream.SetEnd();
    }

    void Parse(std::vector<QMTextEntry>& out, bool firstOnly)
    {
        fFirstOnly = firstOnly;
        Entries(0, false, out);
    }

private:
    TKRTokenRead Next()
    {
        // End of file is passed on, since only Entries knows whether the text may end at that
        // point.
        const TKRTokenRead read = KRReadTokenWithKind(fStream, fToken, false);
        if (read.result != KRNoErr && read.result != KRErrEndOfFile)
            throw TKRException(read.result);
        return read;
    }

    void Entries(int32_t depth, bool inBlock, std::vector<QMTextEntry>& out)
    {
        if (depth > kMaxDepth)
            throw TKRException(KRErrBadFormat);
        // Each round reads a key and then its value. For "a 1 b { c 2 }", a has its key at 0 to 1
        // and its value at 2 to 3; b has start 3, key 4 to 5 and value 6 to 13, with c nested
        // inside it. The text may end between top-level entries or after a key, but not inside a
        // block.
        for (;;) {
            const int32_t before = fStream.Tell();
            TKRTokenRead read = Next();
            if (read.result == KRErrEndOfFile) {
                if (inBlock)
                    throw TKRException(KRErrEndOfFile);
                return;
            }
            if (read.kind == TKRTokenKind::EndBlock) {
                if (!inBlock)
                    throw TKRException(KRErrBadFormat);
                return;
            }
            if (read.kind == TKRTokenKind::BeginBlock)
                throw TKRException(KRErrBadFormat);
            QMTextEntry entry;
            entry.key = KRKeyFromString(fToken);
            entry.start = before;
            entry.keyStart = SkipSpace(fText, before);
            entry.keyEnd = fStream.Tell();
            entry.valueStart = entry.end = entry.keyEnd;
            const int32_t valueAt = entry.keyEnd;
            read = Next();
            if (read.result == KRErrEndOfFile) {
                if (inBlock)
                    throw TKRException(KRErrEndOfFile);
                out.push_back(std::move(entry));
                return;
            }
            if (read.kind == TKRTokenKind::EndBlock) {
                // A key without a value: the brace closes the block.
                fStream.Seek(valueAt, 0);
                out.push_back(std::move(entry));
                if (fFirstOnly && depth == 0)
                    return;
                continue;
            }
            entry.valueStart = SkipSpace(fText, valueAt);
            if (read.kind == TKRTokenKind::BeginBlock) {
                entry.block = true;
                Entries(depth + 1, true, entry.entries);
            }
            entry.end = fStream.Tell();
            out.push_back(std::move(entry));
            if (fFirstOnly && depth == 0)
                return;
        }
    }

    std::string fBuffer;
    const std::string& fText;
    TKRstrstreamFromBuffer fStream;
    char fToken[KRTokenBufferSize];
    bool fFirstOnly = false;
};

} // namespace

QMRecordText::QMRecordText(std::string text, bool firstOnly) : fText(std::move(text))
{
    // The first line end found decides for the whole text. The parameter has been moved from, so
    // from here on only fText holds the text.
    const size_t line = fText.find_first_of("\r\n");
    if (line == std::string::npos || fText.compare(line, 2, "\r\n") == 0)
        fLineEnd = "\r\n";
    else
        fLineEnd = fText.substr(line, 1);
    TParser(fText).Parse(fEntries, firstOnly);
}

std::string QMRecordText::Slice(int32_t from, int32_t to) const
{
    // The signs are checked before the casts, as a negative offset would turn into a huge size_t.
    if (from < 0 || to < from || static_cast<size_t>(to) > fText.size())
        throw TKRException(KRErrBadParameter);
    return fText.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

std::string QMRecordText::Value(const QMTextEntry& entry) const
{
    return Slice(entry.valueStart, entry.end);
}

std::string QMRecordText::Whole(const QMTextEntry& entry) const
{
    return Slice(entry.keyStart, entry.end);
}

bool QMSameValue(const QMRecordText& a, const QMTextEntry& x, const QMRecordText& b,
                 const QMTextEntry& y)
{
    // The keys of x and y themselves are not compared, only those of entries inside them. Plain
    // values are compared byte by byte, so 1 and 01 differ, and two keys without a value match as
    // empty ranges.
    if (x.block != y.block)
        return false;
    if (!x.block)
        return a.Text().compare(static_cast<size_t>(x.valueStart),
                                static_cast<size_t>(x.end - x.valueStart), b.Text(),
                                static_cast<size_t>(y.valueStart),
                                static_cast<size_t>(y.end - y.valueStart)) == 0;
    if (x.entries.size() != y.entries.size())
        return false;
    for (size_t i = 0; i < x.entries.size(); ++i)
        if (x.entries[i].key != y.entries[i].key || !QMSameValue(a, x.entries[i], b, y.entries[i]))
            return false;
    return true;
}
