// The interface's colours as roles of a scheme: seven base colours, and for each role a
// shade of its base colour at the role's lightness (the ramp). Parts keep a role code,
// not a colour, so a changed scheme recolours everything. The scheme reads and writes
// itself as token text and loads from 'CSch' resources.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRErrors.h"
#include "KRStreamBased.h"

constexpr int32_t KRColorRoleCount = 32;
// Roles 16 to 20 and 26 are their base colour itself, whatever their ramp value.
constexpr int32_t KRFirstHighlightRole = 16;
constexpr int32_t KRLastHighlightRole = 20;
constexpr int32_t KRDragRole = 26;

class TKRColorScheme : public TKRStreamBased {
public:
    // The default scheme.
    TKRColorScheme();
    TKRColorScheme(const TKRColorScheme&) = default;
    TKRColorScheme& operator=(const TKRColorScheme&) = default;
    virtual ~TKRColorScheme() = default;

    // Each setter recomputes the derived colours.
    void SetMajorColor(const TKRColorRGB16& colour);
    void SetMinorColor(const TKRColorRGB16& colour);
    void SetControlColor(const TKRColorRGB16& colour);
    void SetHighlightColor(const TKRColorRGB16& colour);
    void SetBackgroundColor(const TKRColorRGB16& colour);
    void SetDragColor(const TKRColorRGB16& colour);
    void SetTextBaseColor(const TKRColorRGB16& colour);
    // A role outside 0 to 31 changes nothing.
    void SetRampValue(int32_t role, float value);

    const TKRColorRGB16& GetMajorColor() const { return fBase[KRMajorBase]; }
    const TKRColorRGB16& GetMinorColor() const { return fBase[KRMinorBase]; }
    const TKRColorRGB16& GetControlColor() const { return fBase[KRControlBase]; }
    const TKRColorRGB16& GetHighlightColor() const { return fBase[KRHighlightBase]; }
    const TKRColorRGB16& GetBackgroundColor() const { return fBase[KRBackgroundBase]; }
    const TKRColorRGB16& GetDragColor() const { return fBase[KRDragBase]; }
    const TKRColorRGB16& GetTextBaseColor() const { return fBase[KRTextBase]; }
    // 0.0 for a role outside 0 to 31.
    float GetRampValue(int32_t role) const;
    // A role outside 0 to 31 answers role 0's black.
    const TKRColorRGB16& GetRoleColor(int32_t role) const;

    void ComputeDerivedColors();

    // Reads the 'CSch' resource of the id from the resource chain as token text. Id 0
    // does nothing; a missing resource, or a text that raises, answers its error and
    // leaves the scheme as it was.
    KRErr LoadFromResource(int16_t id);

    // 'MajB', 'MinB', 'CtrB', 'HilB', 'BckB', 'DnDB' and 'Text' as colour blocks, then
    // 'Ramp' with the 32 ramp values.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // The seven base colours, in the order they are set and written.
    enum BaseColor {
        KRMajorBase,
        KRMinorBase,
        KRControlBase,
        KRHighlightBase,
        KRBackgroundBase,
        KRDragBase,
        KRTextBase,
        KRBaseColorCount
    };

private:
    void SetBaseColor(BaseColor which, const TKRColorRGB16& colour);

    TKRColorRGB16 fBase[KRBaseColorCount];
    TKRColorRGB16 fDerived[KRColorRoleCount];
    float fRamp[KRColorRoleCount];
};

// The role of a four-character code: 0 for '****' and any code that names none.
int32_t KRColorRoleFromCode(uint32_t code);
// The code of a role: '****' for 0 and any role outside 1 to 31.
uint32_t KRColorRoleToCode(int32_t role);
