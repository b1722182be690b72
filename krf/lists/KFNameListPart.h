// Two lists that draw their own cells. The name list keeps one name per cell, draws it
// in a filled, lined cell inside a frame and gives and takes the selection's name as
// its 'str ' value. The ruled list draws a rule along every cell height and a frame;
// its cells are still its owner's to draw. Neither writes more than the list's 'List'
// section: the names are not stored.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "lists/KFListPart.h"

// The scheme's derived colours the ruled list draws its rules and its frame in.
extern int32_t g_KFRuledListRuleColor;
extern int32_t g_KFRuledListFrameColor;

class TKFNameListPart : public TKFListPart {
public:
    static const char kClassName[];

    TKFNameListPart();
    static void Create(TKRCountedPtr<TKFNameListPart>& out);
    ~TKFNameListPart() override;

    const char* GetClassName() override;
    // The list's drawing, then a frame around the part's visible rectangle.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The owner's kind 0 message with the text rectangle, then the name over it.
    void DrawCell(IKRGraphicContext* context, const TKRRect& cellRect, int32_t cell,
                  bool selected) override;

    // ---- IKFListPart: the names follow the cells
    // An empty name per new cell where the list puts the cells; after a failure the
    // names are as they were.
    KRErr InsertCells(int32_t at, int32_t count, bool redraw) override;
    // The names of exactly the cells the list removes.
    KRErr RemoveCells(int32_t at, int32_t count, bool redraw) override;
    // Every cell replaced: one enabled, unselected cell per name.
    void SetNames(const TKRClassArray<TKRDynamicString>& names) override;

    // ---- IKFPart
    // 'str ': the first selected cell's name; without a selection the caller's string
    // stays as it is.
    void GetValue(void* value, uint32_t type) override;
    // 'str ': every cell from the first to the last selected one takes the string.
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;

    // ---- plain members
    const TKRClassArray<TKRDynamicString>& GetNames() const { return fNames; }
    // Empty for a cell outside the list.
    const TKRString& GetName(int32_t cell) const;

private:
    TKRClassArray<TKRDynamicString> fNames;
};

class TKFRuledListPart : public TKFListPart {
public:
    static const char kClassName[];

    TKFRuledListPart();
    static void Create(TKRCountedPtr<TKFRuledListPart>& out);
    ~TKFRuledListPart() override;

    const char* GetClassName() override;
    // The list's drawing, the rules every cell height over the update and the frame.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
};
