#include "KRTypeNameList.h"

namespace {

// The table's own growth word in place of the default one.
class TKRTypeNameTable : public TKRClassArray<TKRTypeNameEntry> {
public:
    TKRTypeNameTable()
    {
        this->fFlags =
            (this->fFlags & ~(KRArrayStepMask | KRArrayProportional)) | KRTypeNameListGrowth;
    }
};

TKRClassArray<TKRTypeNameEntry>* g_typeNames = nullptr;

} // namespace

TKRClassArray<TKRTypeNameEntry>* KRGetTypeNameList()
{
    if (!g_typeNames)
        g_typeNames = new TKRTypeNameTable;
    return g_typeNames;
}
