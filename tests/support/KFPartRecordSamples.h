// A part record for every registered class, for tests that go over the whole registry:
// the resource kind a tree of the class roots and the record as the framework's writer
// writes it. Until a table of sample records exists, the record is that of a default
// instance of each registration, written as resources hold token text (also for the
// classes whose parts are not written with their tree).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRArray.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"

struct KFPartRecordSample {
    std::string className; // the registered name, as the registry keeps it
    uint32_t resourceType; // 'Wind', 'Dlog' or 'Node'
    std::string record;
};

// The resource kind whose root a part of the class is: windows root a 'Wind', dialogs a
// 'Dlog', every other part sits in a 'Node'.
inline uint32_t KFSampleResourceType(TKFLeafPart* part)
{
    if (dynamic_cast<TKFDialog*>(part) || dynamic_cast<TKFDialogoidPart*>(part))
        return KFCode("Dlog");
    TKRCountedPtr<IKFWindow> window;
    if (part->QueryInterface(g_KFWindowInterfaceID, &window) == KRNoErr && window)
        return KFCode("Wind");
    return KFCode("Node");
}

// One sample per registration, in the registry's order; the default instances are
// closed again, so none stays listed as a window.
inline std::vector<KFPartRecordSample> KFPartRecordSamples()
{
    std::vector<KFPartRecordSample> samples;
    TKRArray<TClassRegistry*> registrations;
    KFListClassRegistrations(registrations);
    for (uint32_t i = 0; i < registrations.GetCount(); ++i) {
        TKRCountedPtr<TKFLeafPart> part;
        registrations[i]->GetFactory()(&part);
        if (!part)
            continue;
        // Parts their parent builds (adornments) write no record of their own; written
        // as if they did, their class can be tried by name too.
        part->SetPersistent(true);
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, part);
        samples.push_back({registrations[i]->GetClassName().GetCString(),
                           KFSampleResourceType(part),
                           std::string(reinterpret_cast<const char*>(out.GetStart()),
                                       static_cast<size_t>(out.GetOffset()))});
        part->AsPart()->Close();
    }
    return samples;
}
