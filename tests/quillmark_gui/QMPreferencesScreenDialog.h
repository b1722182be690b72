// The preferences dialog of the screen test on its colour page, built apart from the
// test's system calls (the component headers and the system's name one identifier
// alike): the test's dialog and page records, and the dialog made from them with two
// categories of the application's records.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "support/ResourceFileBuilder.h"

class TKFApplication;
class TKFLeafPart;

constexpr int32_t QMScreenSwatches = 8;
constexpr int32_t QMScreenFirstRole = 2;
// Each swatch is this wide; the row is three pixels wider than the swatches.
constexpr int32_t QMScreenSwatchWidth = 40;

void QMAddPreferencesScreenResources(ResourceFileBuilder& b);

class QMShownPreferences {
public:
    QMShownPreferences();
    // The dialog closed and the categories gone.
    ~QMShownPreferences();
    QMShownPreferences(const QMShownPreferences&) = delete;
    QMShownPreferences& operator=(const QMShownPreferences&) = delete;

    // Loaded from the current resources, the colour page shown; false when a step fails.
    bool Open(TKFApplication& application);
    // The dialog closed and the categories gone (also at destruction).
    void Close();
    // Null before Open and after Close.
    TKFLeafPart* Dialog() const;
    TKFLeafPart* Swatches() const;

private:
    struct State;
    State* fState;
};
