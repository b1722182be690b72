// The sample window's record read back as the visual editor reads it (the editor's
// part reader, "TKFWindow" making a windoid), flattened into the sample's own table
// form so that a saved record can be compared with the table part by part.
#pragma once

#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRResourceFile.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "core/QMClassRegistrations.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMPartReader.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/QMSampleFile.h"
#include "windows/KFBaseWindow.h"

namespace qmsample {

struct ReadPart {
    std::string className;
    int32_t id;
    int32_t parentID;
    int32_t x, y, width, height;
    std::string title; // empty: none
};

struct ReadTree {
    std::string rootClass;
    int32_t rootID = 0;
    std::string windowTitle;
    // The root's position and size as the editor shows it.
    TKRPoint rootPosition;
    TKRPoint rootSize;
    std::vector<ReadPart> parts; // depth first, in child order
};

// A set of part kinds of its own for a while: the reader makes only the classes that
// have a kind, and the program's set is gone once its creators are torn down.
class FreshPartKinds {
public:
    FreshPartKinds() : fBefore(QMSwapPartKindSet(&fSet)) { QMCreatePartKinds(); }
    ~FreshPartKinds() { QMSwapPartKindSet(fBefore); }
    FreshPartKinds(const FreshPartKinds&) = delete;
    FreshPartKinds& operator=(const FreshPartKinds&) = delete;

private:
    QMPartKindSet fSet;
    QMPartKindSet* fBefore;
};

namespace detail {

inline std::string Text(const TKRString& s)
{
    return std::string(s.GetCString(), s.GetByteLength());
}

inline void Flatten(TKFLeafPart* part, int32_t parentID, std::vector<ReadPart>& out)
{
    TKRPoint at, size;
    part->GetPosition(at);
    part->GetSize(size);
    ReadPart read{Text(part->GetStoredClassName()),
                  part->GetPartID(),
                  parentID,
                  at.x,
                  at.y,
                  size.x,
                  size.y,
                  std::string()};
    if (auto* label = dynamic_cast<TKFStaticTextPart*>(part))
        read.title = Text(label->GetTitle());
    else if (auto* button = dynamic_cast<TKFTextButtonPart*>(part))
        read.title = Text(button->GetTitle());
    out.push_back(read);
    if (auto* node = dynamic_cast<TKFNodePart*>(part)) {
        TKRCountedPtrArray<TKFLeafPart>& children = node->GetChildren();
        for (uint32_t i = 0; i < children.GetCount(); ++i)
            Flatten(children[i], part->GetPartID(), out);
    }
}

} // namespace detail

// One resource as the core's reader gives it.
struct ReadRecord {
    bool found = false;
    std::vector<uint8_t> bytes;
    std::string name;
    uint32_t attributes = 0;
};

inline ReadRecord ReadRecordOf(TKRResourceFile& file, uint32_t type, int16_t id)
{
    ReadRecord read;
    TKRResourceHandle* handle = nullptr;
    if (file.GetResourceHere(type, id, handle, true) != KRNoErr || !handle)
        return read;
    TKRHeldResource held(handle);
    read.found = true;
    read.bytes.assign(handle->GetData(), handle->GetData() + handle->GetSize());
    read.name = detail::Text(handle->GetName());
    handle->GetAttributes(read.attributes);
    return read;
}

// Raises what the reader raises for a record that does not load.
inline ReadTree ReadWindowRecord(const std::vector<uint8_t>& record)
{
    std::string copy(record.begin(), record.end());
    copy.push_back('\0');
    TKRstrstreamFromBuffer in(&copy[0], static_cast<int32_t>(record.size()), KRTranscoderMacRoman,
                              1);
    TKRCountedPtr<TKFLeafPart> root;
    {
        QMInstallPartReaderFactory reader(&QMCreatePartReader);
        QMAliasOnlyScope windows(TKRString255("TKFWindow"));
        KFReadPartFromStream(in, root);
    }
    ReadTree tree;
    if (!root)
        return tree;
    tree.rootClass = detail::Text(root->GetStoredClassName());
    tree.rootID = root->GetPartID();
    if (auto* window = dynamic_cast<TKFBaseWindow*>(root.Get())) {
        tree.windowTitle = detail::Text(window->GetWindowInfo().title);
    }
    root->GetPosition(tree.rootPosition);
    root->GetSize(tree.rootSize);
    if (auto* node = dynamic_cast<TKFNodePart*>(root.Get())) {
        TKRCountedPtrArray<TKFLeafPart>& children = node->GetChildren();
        for (uint32_t i = 0; i < children.GetCount(); ++i)
            detail::Flatten(children[i], tree.rootID, tree.parts);
    }
    root->AsPart()->Close();
    return tree;
}

// The table's parts in the same form, the first label moved right by labelShift.
inline std::vector<ReadPart> ExpectedParts(int32_t labelShift)
{
    std::vector<ReadPart> out;
    for (const SamplePart& p : SampleParts())
        out.push_back({p.className, p.id, p.parentID, p.x + (p.id == kLabelPartID ? labelShift : 0),
                       p.y, p.width, p.height, p.title ? p.title : ""});
    return out;
}

// One line per difference between two trees; empty when they agree.
inline std::vector<std::string> TreeDifferences(const std::vector<ReadPart>& expected,
                                                const std::vector<ReadPart>& read)
{
    auto line = [](const ReadPart& p) {
        return p.className + " " + std::to_string(p.id) + " in " + std::to_string(p.parentID) +
               " at " + std::to_string(p.x) + "," + std::to_string(p.y) + " size " +
               std::to_string(p.width) + "," + std::to_string(p.height) + " \"" + p.title + "\"";
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < expected.size() || i < read.size(); ++i) {
        const std::string want = i < expected.size() ? line(expected[i]) : "(none)";
        const std::string got = i < read.size() ? line(read[i]) : "(none)";
        if (want != got)
            out.push_back("expected " + want + ", read " + got);
    }
    return out;
}

} // namespace qmsample
