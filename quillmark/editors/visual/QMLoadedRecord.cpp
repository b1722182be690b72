#include "editors/visual/QMLoadedRecord.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "KRException.h"
#include "KRFixedString.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "core/KFCode.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFWindoidPart.h"
#include "windows/KFWindow.h"

struct QMLoadedRecord::View {
    const QMTextEntry* record = nullptr;
    std::vector<const QMTextEntry*> header;
    // The section's entries but its children; in ownText, which is the record's own
    // text but for a windoid shown for a window.
    std::vector<const QMTextEntry*> own;
    const QMRecordText* ownText = nullptr;
    // The part's children whose records it writes, in order, with those records.
    std::vector<TKFLeafPart*> children;
    std::vector<const QMTextEntry*> childRecords;
};

// A child record of a loaded record: in a 'Chld' block of its own in the section, or
// one of several in an older record's group after the section.
struct TSlot {
    const QMTextEntry* holder;
    const QMTextEntry* record;
    TKFLeafPart* part;
    bool grouped;
};

// The parts of a tree as the record holds them: each part's children (the parts its
// shown class made itself passed through) and each child's parent.
struct QMLoadedRecord::Tree {
    std::map<TKFLeafPart*, std::vector<TKFLeafPart*>> children;
    std::map<TKFLeafPart*, TKFLeafPart*> parent;
};

// What one save writes from: the tree's records now, its structure, and the loaded
// parts whose records leave their places (deleted, or gone elsewhere).
struct QMLoadedRecord::Save {
    const Views& now;
    Tree after;
    std::set<TKFLeafPart*> leaving;
};

struct QMLoadedRecord::Original {
    const QMTextEntry* record = nullptr;
    const QMTextEntry* section = nullptr;
    std::vector<const QMTextEntry*> header;
    std::vector<const QMTextEntry*> own;
    std::vector<TSlot> slots;
};

namespace {

QMLoadedRecord* gReading = nullptr;
TKRiostream* gReadingStream = nullptr;

// Deeper than the reader lets parts nest.
constexpr int32_t kMaxDepth = 2 * KFMaxPartNesting;

void CheckDepth(int32_t depth)
{
    if (depth > kMaxDepth)
        throw TKRException(KRErrBadFormat);
}

// The innermost part record that holds the place.
const QMTextEntry* RecordAt(const std::vector<QMTextEntry>& top, int32_t offset)
{
    const QMTextEntry* record = nullptr;
    const std::vector<QMTextEntry>* entries = &top;
    for (;;) {
        const QMTextEntry* inside = nullptr;
        for (const QMTextEntry& entry : *entries)
            if (entry.block && entry.valueStart <= offset && offset < entry.end) {
                inside = &entry;
                break;
            }
        if (!inside)
            return record;
        if (inside->key == KFCode("PCls"))
            record = inside;
        entries = &inside->entries;
    }
}

// The section of a record is the entry after both class names, as the reader takes it;
// the count of the record's entries when there is none.
size_t SectionIndex(const QMTextEntry& record)
{
    bool className = false, ancestor = false;
    for (size_t i = 0; i < record.entries.size(); ++i) {
        const uint32_t key = record.entries[i].key;
        className = className || key == KFCode("ClsN");
        ancestor = ancestor || key == KFCode("RClN");
        if (className && ancestor)
            return i + 1 < record.entries.size() && record.entries[i + 1].block
                       ? i + 1
                       : record.entries.size();
    }
    return record.entries.size();
}

// The record a 'Chld' block holds, or null.
const QMTextEntry* ChildRecordOf(const QMTextEntry& holder)
{
    if (holder.key != KFCode("Chld") || !holder.block || holder.entries.empty())
        return nullptr;
    const QMTextEntry& first = holder.entries.front();
    return first.key == KFCode("PCls") && first.block ? &first : nullptr;
}

std::string Unquoted(const std::string& value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// A list of whole numbers between commas, as points and rectangles are written.
bool ReadNumbers(const std::string& text, std::vector<int64_t>& out)
{
    out.clear();
    size_t at = 0;
    for (;;) {
        size_t end = at;
        if (end < text.size() && text[end] == '-')
            ++end;
        const size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == digits || end - digits > 10)
            return false;
        out.push_back(std::strtoll(text.substr(at, end - at).c_str(), nullptr, 10));
        if (end == text.size())
            return out.size() >= 2 && out.size() <= 4;
        if (text[end] != ',')
            return false;
        at = end + 1;
    }
}

struct TEdit {
    int32_t start;
    int32_t end;
    std::string text;
    size_t order;
};

class TEdits {
public:
    void Replace(int32_t start, int32_t end, std::string text)
    {
        fEdits.push_back({start, end, std::move(text), fEdits.size()});
    }
    void Insert(int32_t at, std::string text) { Replace(at, at, std::move(text)); }
    void Remove(int32_t start, int32_t end) { Replace(start, end, std::string()); }

    // The text from..to with the edits made.
    std::string Apply(const std::string& text, int32_t from, int32_t to)
    {
        std::stable_sort(fEdits.begin(), fEdits.end(), [](const TEdit& a, const TEdit& b) {
            if (a.start != b.start)
                return a.start < b.start;
            return (a.end == a.start) && (b.end != b.start);
        });
        std::string out;
        int32_t at = from;
        for (const TEdit& edit : fEdits) {
            if (edit.start < at || edit.end > to)
                throw TKRException(KRErrBadFormat);
            out.append(text, static_cast<size_t>(at), static_cast<size_t>(edit.start - at));
            out += edit.text;
            at = edit.end;
        }
        out.append(text, static_cast<size_t>(at), static_cast<size_t>(to - at));
        return out;
    }

private:
    std::vector<TEdit> fEdits;
};

using TEntries = std::vector<const QMTextEntry*>;

const QMTextEntry* Occurrence(const TEntries& entries, uint32_t key, int32_t n)
{
    for (const QMTextEntry* entry : entries)
        if (entry->key == key && n-- == 0)
            return entry;
    return nullptr;
}

TEntries Pointers(const std::vector<QMTextEntry>& entries)
{
    TEntries out;
    for (const QMTextEntry& entry : entries)
        out.push_back(&entry);
    return out;
}

struct TTexts {
    const QMRecordText& original;
    const QMRecordText& baseline;
    const QMRecordText& now;
};

// The value the record takes for an entry the person changed: the new value, but a
// point or rectangle that the shown class holds elsewhere than the record (a windoid's
// frame round a window's content) moves by what the person moved it.
std::string NewValue(const TTexts& texts, const QMTextEntry& original, const QMTextEntry* baseline,
                     const QMRecordText& baselineText, const QMTextEntry& now,
                     const QMRecordText& nowText)
{
    const std::string value = nowText.Value(now);
    if (!baseline || original.block || baseline->block || now.block)
        return value;
    const std::string read = texts.original.Value(original);
    const std::string shown = baselineText.Value(*baseline);
    std::vector<int64_t> o, b, c;
    if (read == shown || !ReadNumbers(read, o) || !ReadNumbers(shown, b) ||
        !ReadNumbers(value, c) || o.size() != b.size() || o.size() != c.size())
        return value;
    std::string out;
    for (size_t i = 0; i < o.size(); ++i) {
        const int64_t moved = o[i] + c[i] - b[i];
        if (moved < std::numeric_limits<int32_t>::min() ||
            moved > std::numeric_limits<int32_t>::max())
            return value;
        out += (i ? "," : "") + std::to_string(moved);
    }
    return out;
}

// The edits that carry the change from the baseline's entries to the present ones into
// the original's. Entries are matched by key and by their count among those of the key.
// openAt: where an entry goes that has no neighbour before it in the original.
void Merge(const TTexts& texts, const TEntries& original, const QMRecordText& baselineText,
           const TEntries& baseline, const QMRecordText& nowText, const TEntries& now,
           int32_t openAt, TEdits& edits, int32_t depth)
{
    CheckDepth(depth);
    const std::string& lineEnd = texts.original.LineEnd();
    std::map<uint32_t, int32_t> seen;
    int32_t anchor = openAt;
    for (const QMTextEntry* entry : now) {
        const int32_t n = seen[entry->key]++;
        const QMTextEntry* was = Occurrence(baseline, entry->key, n);
        const QMTextEntry* read = Occurrence(original, entry->key, n);
        if (was && QMSameValue(baselineText, *was, nowText, *entry)) {
            if (read)
                anchor = read->end;
            continue;
        }
        if (!read) {
            edits.Insert(anchor, lineEnd + nowText.Whole(*entry));
            continue;
        }
        if (was && read->block && was->block && entry->block)
            Merge(texts, Pointers(read->entries), baselineText, Pointers(was->entries), nowText,
                  Pointers(entry->entries), read->valueStart + 1, edits, depth + 1);
        else
            edits.Replace(read->keyEnd, read->end,
                          " " + NewValue(texts, *read, was, baselineText, *entry, nowText));
        anchor = read->end;
    }
    std::map<uint32_t, int32_t> counts;
    for (const QMTextEntry* entry : baseline) {
        const int32_t n = counts[entry->key]++;
        if (Occurrence(now, entry->key, n))
            continue;
        if (const QMTextEntry* read = Occurrence(original, entry->key, n))
            edits.Remove(read->start, read->end);
    }
}

bool IsPartNode(TKFLeafPart* part) { return part && part->IsNodePart(); }

std::vector<TKFLeafPart*> WrittenChildren(TKFLeafPart* part)
{
    std::vector<TKFLeafPart*> out;
    if (!IsPartNode(part))
        return out;
    TKRCountedPtrArray<TKFLeafPart>& children =
        static_cast<TKFNodePart*>(part)->TKFNodePart::GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] && children[i]->IsPersistent())
            out.push_back(children[i]);
    return out;
}

void CollectParts(TKFLeafPart* part, std::vector<TKRCountedPtr<TKFLeafPart>>& out, int32_t depth)
{
    CheckDepth(depth);
    out.push_back(TKRCountedPtr<TKFLeafPart>(part));
    if (!IsPartNode(part))
        return;
    TKRCountedPtrArray<TKFLeafPart>& children =
        static_cast<TKFNodePart*>(part)->TKFNodePart::GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i])
            CollectParts(children[i], out, depth + 1);
}

std::string TextOf(TKRstrstream& stream)
{
    if (stream.Failed())
        throw TKRException(KRErrOutOfMemory);
    return std::string(reinterpret_cast<const char*>(stream.GetStart()),
                       static_cast<size_t>(stream.GetOffset()));
}

// A window's size is its content's: the frame a windoid draws round it (a title bar the
// person takes away) is the windoid's own.
std::string WindowSized(std::string tokens, TKFLeafPart* content)
{
    if (!content)
        return tokens;
    const QMRecordText text(tokens);
    for (const QMTextEntry& entry : text.Entries())
        if (entry.key == KFCode("PSzT") && !entry.block) {
            TKRPoint size;
            content->GetSize(size);
            return tokens.replace(static_cast<size_t>(entry.valueStart),
                                  static_cast<size_t>(entry.end - entry.valueStart),
                                  std::to_string(size.x) + "," + std::to_string(size.y));
        }
    return tokens;
}

} // namespace

// ---- the load

QMLoadedRecord::QMLoadedRecord(const void* bytes, uint32_t size)
    : fText(bytes && size ? std::string(static_cast<const char*>(bytes), size) : std::string(),
            true)
{
}

QMLoadedRecord::~QMLoadedRecord() { Clear(); }

void QMLoadedRecord::Clear()
{
    fReads.clear();
    DropBaseline();
}

void QMLoadedRecord::DropBaseline()
{
    fOriginals.clear();
    fLoadedParts.clear();
    fLoaded.clear();
    fShownAsWindoid.clear();
    fBaseline.reset();
    fBaselineOwnTexts.clear();
    fBaselineText.reset();
}

QMLoadedRecord::Reading::Reading(QMLoadedRecord* record, TKRiostream& stream)
    : fSaved(gReading), fSavedStream(gReadingStream)
{
    gReading = record;
    gReadingStream = &stream;
}

QMLoadedRecord::Reading::~Reading()
{
    gReading = fSaved;
    gReadingStream = fSavedStream;
}

void QMLoadedRecord::NoteRead(TKRiostream& stream, int32_t offset, TKFLeafPart* part)
{
    if (gReading && gReadingStream == &stream && part)
        gReading->fReads.push_back({offset, TKRCountedPtr<TKFLeafPart>(part)});
}

void QMLoadedRecord::MatchOriginals()
{
    std::map<const QMTextEntry*, TKFLeafPart*> parts;
    for (const auto& read : fReads)
        if (const QMTextEntry* record = RecordAt(fText.Entries(), read.first))
            parts[record] = read.second.Get();
    for (const auto& found : parts) {
        const QMTextEntry& record = *found.first;
        std::unique_ptr<Original> original(new Original);
        original->record = &record;
        const size_t section = SectionIndex(record);
        for (size_t i = 0; i < record.entries.size(); ++i) {
            const QMTextEntry& entry = record.entries[i];
            if (i < section) {
                original->header.push_back(&entry);
                const uint32_t key = entry.key;
                if ((key == KFCode("ClsN") || key == KFCode("RClN")) &&
                    TKRString255(Unquoted(fText.Value(entry)).c_str())
                        .EqualsIgnoreCase(TKRString255(TKFWindow::kClassName)) &&
                    dynamic_cast<TKFWindoidPart*>(found.second))
                    fShownAsWindoid.insert(found.second);
            } else if (i == section) {
                original->section = &entry;
                for (const QMTextEntry& inner : entry.entries) {
                    const QMTextEntry* child = ChildRecordOf(inner);
                    const auto part = child ? parts.find(child) : parts.end();
                    if (part != parts.end())
                        original->slots.push_back({&inner, child, part->second, false});
                    else
                        original->own.push_back(&inner);
                }
            } else if (entry.key == KFCode("Chld") && entry.block) {
                // An older record's children, after the section.
                for (const QMTextEntry& inner : entry.entries) {
                    const auto part =
                        inner.key == KFCode("PCls") ? parts.find(&inner) : parts.end();
                    if (part != parts.end())
                        original->slots.push_back({&entry, &inner, part->second, true});
                }
            }
        }
        if (original->section)
            fOriginals[found.second] = std::move(original);
    }
}

bool QMLoadedRecord::MatchWritten(const QMRecordText& text, TKFLeafPart* root, Views& views,
                                  std::deque<QMRecordText>& ownTexts)
{
    struct Level {
        const QMTextEntry* record;
        TKFLeafPart* part;
    };
    const QMTextEntry* top = nullptr;
    for (const QMTextEntry& entry : text.Entries())
        if (entry.key == KFCode("PCls") && entry.block) {
            top = &entry;
            break;
        }
    if (!top)
        return false;
    std::vector<Level> pending{{top, root}};
    while (!pending.empty()) {
        const Level level = pending.back();
        pending.pop_back();
        const QMTextEntry& record = *level.record;
        const size_t section = SectionIndex(record);
        if (section >= record.entries.size())
            return false;
        View view;
        view.record = &record;
        view.ownText = &text;
        for (size_t i = 0; i < section; ++i)
            view.header.push_back(&record.entries[i]);
        for (const QMTextEntry& inner : record.entries[section].entries) {
            if (inner.key != KFCode("Chld")) {
                view.own.push_back(&inner);
                continue;
            }
            const QMTextEntry* child = ChildRecordOf(inner);
            if (!child)
                return false;
            view.childRecords.push_back(child);
        }
        // A class that writes none of its children (a node reference) has them from
        // elsewhere; one that writes some must write them all.
        if (!view.childRecords.empty()) {
            view.children = WrittenChildren(level.part);
            if (view.children.size() != view.childRecords.size())
                return false;
        }
        if (fShownAsWindoid.count(level.part)) {
            // The window's own tokens, as a window would write them.
            auto* windoid = static_cast<TKFWindoidPart*>(level.part);
            TKRstrstream out(KRTranscoderMacRoman);
            static_cast<TKFBaseWindow*>(windoid)->TKFBaseWindow::WriteTokens(out);
            ownTexts.emplace_back(WindowSized(TextOf(out), windoid->GetContentPartRaw()));
            view.ownText = &ownTexts.back();
            view.own.clear();
            for (const QMTextEntry& entry : ownTexts.back().Entries())
                if (entry.key != KFCode("Chld"))
                    view.own.push_back(&entry);
        }
        for (size_t i = view.children.size(); i-- > 0;)
            pending.push_back({view.childRecords[i], view.children[i]});
        if (!views.emplace(level.part, std::move(view)).second)
            return false;
    }
    return true;
}

bool QMLoadedRecord::TakeBaseline(TKFLeafPart* root)
{
    DropBaseline();
    try {
        if (!root)
            return false;
        CollectParts(root, fLoadedParts, 0);
        for (const auto& part : fLoadedParts)
            fLoaded.insert(part.Get());
        MatchOriginals();
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, root);
        fBaselineText.reset(new QMRecordText(TextOf(out), true));
        fBaseline.reset(new Views);
        if (fOriginals.count(root) &&
            MatchWritten(*fBaselineText, root, *fBaseline, fBaselineOwnTexts))
            return true;
    } catch (const TKRException&) {
        // Not matched: saves write the tree as it is.
    }
    DropBaseline();
    return false;
}

// ---- the save

bool QMLoadedRecord::IsShownOnly(TKFLeafPart* part) const
{
    return fLoaded.count(part) && !fOriginals.count(part);
}

void QMLoadedRecord::Targets(TKFLeafPart* part, const Views& views, std::vector<TKFLeafPart*>& out,
                             int32_t depth) const
{
    CheckDepth(depth);
    const auto view = views.find(part);
    if (view == views.end())
        return;
    // A part the shown class made itself (a windoid's content) is no part of the record:
    // what it holds belongs to the part that holds it.
    for (TKFLeafPart* child : view->second.children)
        if (IsShownOnly(child))
            Targets(child, views, out, depth + 1);
        else
            out.push_back(child);
}

void QMLoadedRecord::Structure(TKFLeafPart* root, const Views& views, Tree& tree) const
{
    std::vector<std::pair<TKFLeafPart*, int32_t>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto level = pending.back();
        pending.pop_back();
        std::vector<TKFLeafPart*>& children = tree.children[level.first];
        Targets(level.first, views, children, level.second);
        for (size_t i = children.size(); i-- > 0;) {
            // A part met twice is no tree the reader made.
            if (!tree.parent.emplace(children[i], level.first).second)
                throw TKRException(KRErrBadFormat);
            pending.push_back({children[i], level.second + 1});
        }
    }
}

void QMLoadedRecord::FindMoves(TKFLeafPart* root, Save& save) const
{
    Tree before;
    Structure(root, *fBaseline, before);
    Structure(root, save.now, save.after);
    for (const auto& original : fOriginals) {
        TKFLeafPart* part = original.first;
        const auto was = before.parent.find(part);
        const auto is = save.after.parent.find(part);
        const bool gone = was != before.parent.end() && is == save.after.parent.end();
        const bool moved = is != save.after.parent.end() &&
                           (was == before.parent.end() || was->second != is->second);
        if (gone || moved)
            save.leaving.insert(part);
    }
    // Children that stayed with their parent but changed their order: the longest run
    // still in the old order stays, the others move (the old places of those that
    // stayed, in the order they have now: its longest rising run).
    for (const auto& entry : save.after.children) {
        const auto was = before.children.find(entry.first);
        if (was == before.children.end())
            continue;
        std::map<TKFLeafPart*, size_t> place;
        for (TKFLeafPart* part : was->second)
            if (!save.leaving.count(part) && save.after.parent.count(part))
                place.emplace(part, place.size());
        std::vector<TKFLeafPart*> order;
        std::vector<size_t> places;
        for (TKFLeafPart* part : entry.second) {
            const auto found = place.find(part);
            if (found != place.end()) {
                order.push_back(part);
                places.push_back(found->second);
            }
        }
        if (std::is_sorted(places.begin(), places.end()))
            continue;
        // Patience: ends[k] is the index in places of the smallest end of a rising run
        // of k + 1; back[i] the index before i in the run i ends.
        std::vector<size_t> ends;
        std::vector<size_t> back(places.size(), places.size());
        for (size_t i = 0; i < places.size(); ++i) {
            const auto at =
                std::lower_bound(ends.begin(), ends.end(), places[i],
                                 [&](size_t end, size_t value) { return places[end] < value; });
            if (at != ends.begin())
                back[i] = *(at - 1);
            if (at == ends.end())
                ends.push_back(i);
            else
                *at = i;
        }
        std::set<TKFLeafPart*> kept;
        for (size_t i = ends.empty() ? places.size() : ends.back(); i < places.size(); i = back[i])
            kept.insert(order[i]);
        for (TKFLeafPart* part : order)
            if (!kept.count(part))
                save.leaving.insert(part);
    }
}

std::string QMLoadedRecord::Generate(TKFLeafPart* part, const Save& save, int32_t depth) const
{
    CheckDepth(depth);
    const auto original = fOriginals.find(part);
    if (original != fOriginals.end())
        return GenerateOriginal(part, *original->second, save, depth);
    return GenerateNew(part, save, depth);
}

std::string QMLoadedRecord::GenerateOriginal(TKFLeafPart* part, const Original& original,
                                             const Save& save, int32_t depth) const
{
    const QMTextEntry& record = *original.record;
    const auto was = fBaseline->find(part);
    const auto is = save.now.find(part);
    // A part read but not written, then or now, keeps its text as it was read.
    if (was == fBaseline->end() || is == save.now.end())
        return fText.Whole(record);
    const View& baseline = was->second;
    const View& present = is->second;
    const TTexts texts{fText, *fBaselineText, *fNowText};
    TEdits edits;
    Merge(texts, original.header, *fBaselineText, baseline.header, *fNowText, present.header,
          record.valueStart + 1, edits, 0);
    Merge(texts, original.own, *baseline.ownText, baseline.own, *present.ownText, present.own,
          original.section->valueStart + 1, edits, 0);

    // The children: each that stays keeps its place with its own edits; one that left
    // (deleted, or gone to another place) is taken out; one that came (new, or from
    // another place) goes in after the child before it that stayed.
    const std::vector<TSlot>& slots = original.slots;
    std::map<TKFLeafPart*, const TSlot*> slotOf;
    for (const TSlot& slot : slots)
        slotOf.emplace(slot.part, &slot);
    const auto staying = [&](TKFLeafPart* child) -> const TSlot* {
        const auto found = slotOf.find(child);
        return found == slotOf.end() || save.leaving.count(child) ? nullptr : found->second;
    };
    // New, or come from another place (a child that stays where the record has it
    // elsewhere, as a windoid's controller its content holds, is neither).
    const auto arriving = [&](TKFLeafPart* child) {
        return !fOriginals.count(child) || save.leaving.count(child);
    };
    static const std::vector<TKFLeafPart*> kNone;
    const auto found = save.after.children.find(part);
    const std::vector<TKFLeafPart*>& after =
        found == save.after.children.end() ? kNone : found->second;
    bool changed = false;
    bool grouped = false;
    for (const TSlot& slot : slots) {
        changed = changed || save.leaving.count(slot.part);
        grouped = grouped || slot.grouped;
    }
    for (TKFLeafPart* child : after)
        changed = changed || arriving(child);
    // Where a child goes that follows no child of the record: before the record's count
    // of children when it has one, else at the end of the section.
    const QMTextEntry& section = *original.section;
    int32_t open = section.entries.empty() ? section.valueStart + 1 : section.entries.back().end;
    for (const QMTextEntry& entry : section.entries)
        if (entry.key == KFCode("CInN")) {
            open = entry.start;
            break;
        }
    const std::string& lineEnd = fText.LineEnd();
    const auto wrapped = [&](TKFLeafPart* child) {
        return lineEnd + "Chld {" + lineEnd + Generate(child, save, depth + 1) + lineEnd + "}";
    };
    if (changed && grouped) {
        // An older record's counted group takes no part out and none in: its children go
        // into the section, where the reader then takes them, in their order.
        std::set<const QMTextEntry*> removed;
        for (const TSlot& slot : slots)
            if (removed.insert(slot.holder).second)
                edits.Remove(slot.holder->start, slot.holder->end);
        for (TKFLeafPart* child : after)
            if (staying(child) || arriving(child))
                edits.Insert(open, wrapped(child));
        for (const TSlot& slot : slots)
            if (!save.leaving.count(slot.part) &&
                std::find(after.begin(), after.end(), slot.part) == after.end())
                edits.Insert(open, wrapped(slot.part));
        return edits.Apply(fText.Text(), record.keyStart, record.end);
    }
    for (const TSlot& slot : slots)
        if (save.leaving.count(slot.part))
            edits.Remove(slot.holder->start, slot.holder->end);
        else
            edits.Replace(slot.record->keyStart, slot.record->end,
                          Generate(slot.part, save, depth + 1));
    for (size_t i = 0; i < after.size(); ++i) {
        if (!arriving(after[i]))
            continue;
        int32_t at = open;
        bool placed = false;
        for (size_t j = i; j-- > 0 && !placed;)
            if (const TSlot* slot = staying(after[j])) {
                at = slot->holder->end;
                placed = true;
            }
        for (size_t j = i + 1; j < after.size() && !placed; ++j)
            if (const TSlot* slot = staying(after[j])) {
                at = slot->holder->start;
                placed = true;
            }
        edits.Insert(at, wrapped(after[i]));
    }
    return edits.Apply(fText.Text(), record.keyStart, record.end);
}

std::string QMLoadedRecord::GenerateNew(TKFLeafPart* part, const Save& save, int32_t depth) const
{
    const auto is = save.now.find(part);
    if (is == save.now.end())
        throw TKRException(KRErrBadFormat);
    const View& view = is->second;
    TEdits edits;
    for (size_t i = 0; i < view.children.size(); ++i)
        edits.Replace(view.childRecords[i]->keyStart, view.childRecords[i]->end,
                      Generate(view.children[i], save, depth + 1));
    return edits.Apply(fNowText->Text(), view.record->keyStart, view.record->end);
}

bool QMLoadedRecord::Rewrite(TKFLeafPart* root, const std::string& written, std::string& out)
{
    if (!fBaseline || !root || !fOriginals.count(root))
        return false;
    try {
        const QMRecordText now(written, true);
        Views views;
        std::deque<QMRecordText> ownTexts;
        if (!MatchWritten(now, root, views, ownTexts))
            return false;
        fNowText = &now;
        const QMTextEntry& record = *fOriginals.at(root)->record;
        std::string text;
        try {
            Save save{views, Tree(), std::set<TKFLeafPart*>()};
            FindMoves(root, save);
            text = fText.Slice(0, record.keyStart) + Generate(root, save, 0) +
                   fText.Slice(record.end, static_cast<int32_t>(fText.Text().size()));
        } catch (...) {
            fNowText = nullptr;
            throw;
        }
        fNowText = nullptr;
        // What is written must read as token text again.
        const QMRecordText check(text, true);
        out.swap(text);
        return true;
    } catch (const TKRException&) {
        return false;
    }
}
