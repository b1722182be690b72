// A part record's token text as entries that know where they stand in it: each entry's
// key, value and, for a block, the entries inside it, with the byte offsets of each. The
// visual editor splices a loaded record with these offsets, so that what it writes back
// is the record's own text wherever the person changed nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct QMTextEntry {
    uint32_t key = 0;
    // Where the white space (and comments) before the key begin.
    int32_t start = 0;
    int32_t keyStart = 0;
    int32_t keyEnd = 0;
    // The value's first byte ("{" of a block) and the byte after it ("}" included);
    // both keyEnd for a key without a value.
    int32_t valueStart = 0;
    int32_t end = 0;
    bool block = false;
    std::vector<QMTextEntry> entries;
};

class QMRecordText {
public:
    // Reads the text as the token readers do; text that is no sequence of entries
    // raises TKRException (KRErrBadFormat, or the token layer's error). With firstOnly
    // only the first entry is read, as the part reader reads one record: what follows
    // it is left as it stands.
    explicit QMRecordText(std::string text, bool firstOnly = false);

    const std::string& Text() const { return fText; }
    const std::vector<QMTextEntry>& Entries() const { return fEntries; }
    std::string Slice(int32_t from, int32_t to) const;
    // The entry's value as it stands in the text, and the entry from its key on.
    std::string Value(const QMTextEntry& entry) const;
    std::string Whole(const QMTextEntry& entry) const;
    // The line end the text uses (CR LF when it has none).
    const std::string& LineEnd() const { return fLineEnd; }

private:
    std::string fText;
    std::string fLineEnd;
    std::vector<QMTextEntry> fEntries;
};

// Whether two entries hold the same value, each in its own text: the same tokens, and
// for blocks the same entries in the same order; white space does not count.
bool QMSameValue(const QMRecordText& a, const QMTextEntry& x, const QMRecordText& b,
                 const QMTextEntry& y);
