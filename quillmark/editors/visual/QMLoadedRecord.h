// What the visual editor loaded, kept so that a save writes the record it read with only
// the person's edits in it. The editor shows a tree of the classes it knows (substitutes
// for others, a windoid for a framework window), and such a tree does not write the
// record it was read from. So the load keeps three things: the record's text, the part
// each of its part records became, and the tree as it wrote itself just after the load
// (the baseline). A save compares the tree as it writes itself now with the baseline,
// entry by entry and part by part, and carries what differs into the record's own text:
// a changed value replaces the record's value, a new entry goes in beside its neighbour,
// an entry gone is taken out, a new part's record is the framework's, and a part that
// moved takes its own text along. Everything else stays byte for byte.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "editors/visual/QMRecordText.h"

class TKFLeafPart;
class TKRiostream;

class QMLoadedRecord {
public:
    // The record's text; text the token readers would refuse raises TKRException.
    QMLoadedRecord(const void* bytes, uint32_t size);
    ~QMLoadedRecord();
    QMLoadedRecord(const QMLoadedRecord&) = delete;
    QMLoadedRecord& operator=(const QMLoadedRecord&) = delete;

    // While it lasts, every part the editor's part reader makes from the stream is
    // noted with the place of its record (reads from other streams, such as a shared
    // tree a node reference loads, are not).
    class Reading {
    public:
        // No record: nothing is noted.
        Reading(QMLoadedRecord* record, TKRiostream& stream);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        QMLoadedRecord* fSaved;
        TKRiostream* fSavedStream;
    };
    // Called by the part reader with the stream's place inside the record it made the
    // part from.
    static void NoteRead(TKRiostream& stream, int32_t offset, TKFLeafPart* part);

    // After the read, with the tree as it was read: the baseline. False when the tree's
    // own record does not match the parts (the save then writes the tree as it is).
    bool TakeBaseline(TKFLeafPart* root);

    // The record with the tree's edits since the baseline, given the tree's record as
    // the framework writes it now. False, with out untouched, when the two cannot be
    // matched part by part.
    bool Rewrite(TKFLeafPart* root, const std::string& written, std::string& out);

    // The parts given back, so that none is held after its window closed.
    void Clear();

    // A part's record as it stands in one text.
    struct View;
    struct Original;
    struct Tree;
    struct Save;

private:
    using Views = std::map<TKFLeafPart*, View>;
    void DropBaseline();
    void MatchOriginals();
    bool MatchWritten(const QMRecordText& text, TKFLeafPart* root, Views& views,
                      std::deque<QMRecordText>& ownTexts);
    bool IsShownOnly(TKFLeafPart* part) const;
    void Targets(TKFLeafPart* part, const Views& views, std::vector<TKFLeafPart*>& out,
                 int32_t depth) const;
    void Structure(TKFLeafPart* root, const Views& views, Tree& tree) const;
    void FindMoves(TKFLeafPart* root, Save& save) const;
    std::string Generate(TKFLeafPart* part, const Save& save, int32_t depth) const;
    std::string GenerateOriginal(TKFLeafPart* part, const Original& original, const Save& save,
                                 int32_t depth) const;
    std::string GenerateNew(TKFLeafPart* part, const Save& save, int32_t depth) const;

    QMRecordText fText;
    std::vector<std::pair<int32_t, TKRCountedPtr<TKFLeafPart>>> fReads;
    std::map<TKFLeafPart*, std::unique_ptr<Original>> fOriginals;
    // Every part of the tree after the load, held so that no later part takes the
    // address of one that was deleted.
    std::vector<TKRCountedPtr<TKFLeafPart>> fLoadedParts;
    std::set<TKFLeafPart*> fLoaded;
    // Windoids shown for framework windows: their own tokens are the window's.
    std::set<TKFLeafPart*> fShownAsWindoid;
    std::unique_ptr<QMRecordText> fBaselineText;
    std::deque<QMRecordText> fBaselineOwnTexts;
    std::unique_ptr<Views> fBaseline;
    // The texts of the save being made.
    const QMRecordText* fNowText = nullptr;
};
