// The scroll-bar plug-in: an untouched apply changes nothing, each field is applied and
// undone, and a new range goes in before the value, so that a value inside the new
// range but outside the old one is kept.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "QMPluginTestSupport.h"
#include "editors/parteditors/QMScrollbarPEP.h"
#include "editors/support/QMUpdateMembersInterface.h"
#include "lists/KFScrollbarPart.h"

namespace qmscrollbarplugintest {

// Panel control IDs are signed, while QMCodeOf packs the four characters into an unsigned number,
// first character highest: "CurV" gives 0x43757256. It reads exactly four characters, so a shorter
// string must not be passed.
int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

// Puts the whole state in one line, so a single comparison also catches a field that changed when
// it should not have. A bar fresh from NewBar(0, 100, 40) reads "40 in 0..100 page 10 arrow 2
// fixed 0 vertical 0 members 21".
std::string StateOf(TKFScrollbarPart* bar)
{
    std::ostringstream out;
    // Value and range must stay in front, because the range test compares only the start of this
    // text.
    out << bar->GetIntValue() << " in " << bar->GetMinimum() << ".." << bar->GetMaximum()
        << " page " << bar->GetPageStep() << " arrow " << bar->GetArrowStep() << " fixed "
        << bar->IsFixedThumb() << " vertical " << bar->IsVertical() << " members";
    for (uint32_t i = 0; i < bar->GetMemberIDs().GetCount(); ++i)
        out << " " << bar->GetMemberIDs()[i];
    return out.str();
}

class ScrollbarPlugin : public QMPluginTest {
protected:
    // The returned pointer is borrowed: Hold adds the bar to the window, which keeps it. Bars made
    // by earlier rows therefore stay in the window during later ones.
    TKFScrollbarPart* NewBar(int32_t minimum, int32_t maximum, int32_t value)
    {
        TKRCountedPtr<TKFScrollbarPart> made;
        TKFScrollbarPart::Create(made);
        made->SetBounds(TKRRect(0, 0, 100, 16), false, false);
        made->SetOrientation(0);
        // The range is set before the value, so the value is not measured against whatever range
        // the new bar started with.
        made->SetMinimum(minimum);
        made->SetMaximum(maximum);
        // The value is passed by address, so the type constant must match the int32_t it points
        // to.
        made->SetValue(&value, KFValueTypeInt32, false, false);
        made->SetPageStep(10);
        made->SetArrowStep(2);
        TKRArray<int32_t> ids;
        ids.Append(21);
        made->SetMemberIDs(ids);
        return Hold(made);
    }
};

TEST_F(ScrollbarPlugin, AnUntouchedApplyChangesNothing)
{
    TKFScrollbarPart* bar = NewBar(0, 100, 40);
    const std::string before = StateOf(bar);
    Fill(&QMScrollbarPEP::Create, bar);
    EXPECT_EQ(QMField(plugin, Code("CurV"))->GetValueAsInt32(), 40);
    // Apply builds and performs an action even though no field was edited, so the equal state
    // below is the result of a real change action and not of a skipped one.
    EXPECT_EQ(Apply(bar)->GetCommand(), 23151);
    EXPECT_EQ(StateOf(bar), before);
}

TEST_F(ScrollbarPlugin, EachFieldIsAppliedUndoneAndRedone)
{
    using P = QMPartEditorPlugin*;
    // Returns an edit to be run later. Field and value are captured by copy, as the inner function
    // outlives this call.
    auto number = [](const char* field, int32_t value) {
        return [field, value](P p) { QMField(p, Code(field))->SetValueAsInt32(value, true); };
    };
    // Each row makes one edit to a bar at 40 in 0..100. Lowering only the maximum to 30 also pulls
    // the value from 40 to 30, and undo must bring back both.
    const struct {
        const char* name;
        std::function<void(P)> change;
        const char* after;
    } rows[] = {
        {"value", number("CurV", 70), "70 in 0..100 page 10 arrow 2 fixed 0 vertical 0 members 21"},
        {"a value past the end is held at it", number("CurV", 170),
         "100 in 0..100 page 10 arrow 2 fixed 0 vertical 0 members 21"},
        {"page", number("PgeD", 25), "40 in 0..100 page 25 arrow 2 fixed 0 vertical 0 members 21"},
        {"arrow", number("ArwD", 5), "40 in 0..100 page 10 arrow 5 fixed 0 vertical 0 members 21"},
        {"fixed", [](P p) { QMBox(p, Code("FixT"))->SetChecked(true, true); },
         "40 in 0..100 page 10 arrow 2 fixed 1 vertical 0 members 21"},
        {"vertical", [](P p) { QMBox(p, Code("Vert"))->SetChecked(true, true); },
         "40 in 0..100 page 10 arrow 2 fixed 0 vertical 1 members 21"},
        {"a narrower range takes the value with it", number("MaxV", 30),
         "30 in 0..30 page 10 arrow 2 fixed 0 vertical 0 members 21"},
        {"members",
         [](P p) {
             // The new list replaces the old one: 21 is gone afterwards, not joined by 7 and 8.
             TKRArray<int32_t> ids;
             ids.Append(7);
             ids.Append(8);
             QMControl<TQMUpdateMembersInterface>(p, Code("UMBN"))->SetMembers(ids);
         },
         "40 in 0..100 page 10 arrow 2 fixed 0 vertical 0 members 7 8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TKFScrollbarPart* bar = NewBar(0, 100, 40);
        const std::string before = StateOf(bar);
        // Fill closes the plug-in of the row before, then builds a new one from this bar.
        Fill(&QMScrollbarPEP::Create, bar);
        row.change(plugin);
        Apply(bar);
        EXPECT_EQ(StateOf(bar), row.after);
        Undo();
        EXPECT_EQ(StateOf(bar), before);
        Redo();
        EXPECT_EQ(StateOf(bar), row.after);
    }
}

TEST_F(ScrollbarPlugin, AValueInsideTheNewRangeIsKeptAndUndoRestoresAllThree)
{
    // Each value lies outside the old 0..100, so setting it before the range would lose it: 150
    // would be held at 100. In the second row even the new minimum, 200, is above the old maximum.
    const struct {
        int32_t minimum, maximum, value;
        const char* after;
    } rows[] = {
        {0, 200, 150, "150 in 0..200"},
        {200, 300, 250, "250 in 200..300"},
        {-50, -10, -20, "-20 in -50..-10"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.after);
        TKFScrollbarPart* bar = NewBar(0, 100, 60);
        Fill(&QMScrollbarPEP::Create, bar);
        // These calls change only the panel's fields; the bar keeps 60 in 0..100 until Apply.
        QMField(plugin, Code("MinV"))->SetValueAsInt32(row.minimum, true);
        QMField(plugin, Code("MaxV"))->SetValueAsInt32(row.maximum, true);
        QMField(plugin, Code("CurV"))->SetValueAsInt32(row.value, true);
        Apply(bar);
        EXPECT_EQ(StateOf(bar).substr(0, std::string(row.after).size()), row.after);
        Undo();
        // Eleven characters end inside the maximum, "60 in 0..10", so this checks the value and
        // minimum, and the next line checks the full maximum.
        EXPECT_EQ(StateOf(bar).substr(0, 11), "60 in 0..10");
        EXPECT_EQ(bar->GetMaximum(), 100);
        Redo();
        EXPECT_EQ(StateOf(bar).substr(0, std::string(row.after).size()), row.after);
    }
}

} // namespace qmscrollbarplugintest
