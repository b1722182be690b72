// What the part-editor tests share: a set of part kinds of the test's own in place of
// the program's for one test (the program's set is made once and, once deleted, never
// again), and the editor's form with the built resource data open as the application's
// resource file, so that plug-ins find their panels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "core/KFEditorBuild.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartKind.h"
#include "parts/KFLeafPart.h"
#include "support/KFTestApplication.h"

class QMOwnPartKinds {
public:
    QMOwnPartKinds() : fBefore(QMSwapPartKindSet(&fSet)) {}
    ~QMOwnPartKinds() { QMSwapPartKindSet(fBefore); }
    QMOwnPartKinds(const QMOwnPartKinds&) = delete;
    QMOwnPartKinds& operator=(const QMOwnPartKinds&) = delete;

    QMPartKindSet& Set() { return fSet; }

private:
    QMPartKindSet fSet;
    QMPartKindSet* fBefore;
};

class QMEditorTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKRCountedPtr<IKRFile> path;
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        TKRResourceFile* data = new TKRResourceFile(path, false, false);
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
    }

    KFScopedEditorBuild editor{true};
};

// Every base field of the part as a change action holds it (the cursor id is the part's
// own, not what its cursor query answers).
inline QMPartValues QMPartValuesOf(TKFLeafPart* part)
{
    QMPartValues v;
    const TKFPartInfo& info = part->GetPartInfo();
    v.partID = part->GetPartID();
    part->GetPosition(v.position);
    part->GetSize(v.size);
    v.enableFamily = info.enableFamily;
    v.helpListID = info.helpListID;
    v.helpIndex = info.helpIndex;
    v.toolTipListID = info.toolTipListID;
    v.toolTipIndex = info.toolTipIndex;
    v.cursorID = info.cursorID;
    v.contextualMenuID = info.contextualMenuID;
    v.storedClassName = part->GetStoredClassName();
    v.keptTokens = part->GetKeptTokenText();
    if (const TKRString* link = part->GetWebLink())
        v.webLink = *link;
    v.extension = part->GetExtensionCode();
    v.sendsEnable = info.sendsEnable;
    v.receivesEnable = info.receivesEnable;
    v.constraints.Assign(info.constraints);
    v.enabled = info.enabled;
    v.shown = part->IsShown() ? 1 : 0;
    v.clipsToParent = info.clipsToParent;
    v.embossed = info.embossed;
    v.erasesBackground = info.erasesBackground;
    v.targetable = part->AcceptsFirstResponder() ? 1 : 0;
    v.invalidatesWhole = info.invalidatesWhole;
    v.swapsOrientation = info.swapsOrientation;
    v.group = part->GetGroupFlag();
    return v;
}

// The fields that differ, by name, for a readable failure.
inline std::string QMDifferingFields(const QMPartValues& a, const QMPartValues& b)
{
    std::string out;
    auto note = [&](bool same, const char* name) {
        if (!same)
            out += std::string(out.empty() ? "" : ", ") + name;
    };
    note(a.partID == b.partID, "partID");
    note(a.position == b.position, "position");
    note(a.size == b.size, "size");
    note(a.enableFamily == b.enableFamily, "enableFamily");
    note(a.helpListID == b.helpListID, "helpListID");
    note(a.helpIndex == b.helpIndex, "helpIndex");
    note(a.toolTipListID == b.toolTipListID, "toolTipListID");
    note(a.toolTipIndex == b.toolTipIndex, "toolTipIndex");
    note(a.cursorID == b.cursorID, "cursorID");
    note(a.contextualMenuID == b.contextualMenuID, "contextualMenuID");
    note(a.storedClassName == b.storedClassName, "storedClassName");
    note(a.keptTokens == b.keptTokens, "keptTokens");
    note(a.webLink == b.webLink, "webLink");
    note(a.extension == b.extension, "extension");
    note(a.sendsEnable == b.sendsEnable, "sendsEnable");
    note(a.receivesEnable == b.receivesEnable, "receivesEnable");
    note(a.constraints.stickLeft == b.constraints.stickLeft, "stickLeft");
    note(a.constraints.stickTop == b.constraints.stickTop, "stickTop");
    note(a.constraints.stickRight == b.constraints.stickRight, "stickRight");
    note(a.constraints.stickBottom == b.constraints.stickBottom, "stickBottom");
    note(a.enabled == b.enabled, "enabled");
    note(a.shown == b.shown, "shown");
    note(a.clipsToParent == b.clipsToParent, "clipsToParent");
    note(a.embossed == b.embossed, "embossed");
    note(a.erasesBackground == b.erasesBackground, "erasesBackground");
    note(a.targetable == b.targetable, "targetable");
    note(a.invalidatesWhole == b.invalidatesWhole, "invalidatesWhole");
    note(a.swapsOrientation == b.swapsOrientation, "swapsOrientation");
    note(a.group == b.group, "group");
    return out;
}
