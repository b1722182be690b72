// The editor's part classes and their aliases. The editor's windows, dialogs and rows
// are parts of its own classes, named in the part trees of its resource file; the same
// trees must load inside the visual editor as plain framework parts. A name therefore
// has an alias that makes the plain framework class (enabled) beside the editor's own
// registration (disabled); the editor's own loads switch the pair for one load.
#pragma once

#include <cstdint>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "core/KFCode.h"
#include "parts/KFLeafPart.h"

class TClassRegistry;
class TKFLeafPart;
class TKRString;

// The alias registered under the class name, or null.
TClassRegistry* QMFindClassAlias(const TKRString& className);
// The part tree of the resource loaded with the class name's own registrations
// enabled and its alias disabled; both flags are as they were afterwards, also when the
// load raises (which passes on). A name without an alias loads as it stands.
void QMLoadWithOwnClass(const TKRString& className, uint32_t type, int16_t id,
                        TKRCountedPtr<TKFLeafPart>& out);
// QMLoadWithOwnClass with the program's own resources current for the load: a
// document's resource of the same type and id never stands in for the editor's own.
void QMLoadProgramPart(const TKRString& className, uint32_t type, int16_t id,
                       TKRCountedPtr<TKFLeafPart>& out);
// An editor's window, the program's 'Wind' of that id loaded with the window's own
// class; a tree of any other class is closed and KRErrBadParameter raised at the
// caller's source and line.
template <class Window>
void QMLoadEditorWindow(int16_t id, const char* sourcePath, int32_t line,
                        TKRCountedPtr<Window>& out)
{
    out = nullptr;
    TKRCountedPtr<TKFLeafPart> part;
    QMLoadProgramPart(TKRDynamicString(Window::kClassName), KFCode("Wind"), id, part);
    out = dynamic_cast<Window*>(part.Get());
    if (!out) {
        if (part)
            part->AsPart()->Close();
        KRThrow(KRErrBadParameter, sourcePath, line);
    }
}

// For its lifetime the name's alias is the only enabled registration of the name (the
// visual editor reads an edited 'Wind' with "TKFWindow" making a windoid); every flag of
// the name is as it was afterwards. A name without an alias is left as it stands.
class QMAliasOnlyScope {
public:
    explicit QMAliasOnlyScope(const TKRString& className);
    ~QMAliasOnlyScope();
    QMAliasOnlyScope(const QMAliasOnlyScope&) = delete;
    QMAliasOnlyScope& operator=(const QMAliasOnlyScope&) = delete;

private:
    struct Kept {
        TClassRegistry* registration;
        bool enabled;
    };
    std::vector<Kept> fKept;
};
