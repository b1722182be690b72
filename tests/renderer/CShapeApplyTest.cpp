// The walker over shape trees: callback order, stops, knots and the closing edge.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "CShape.h"
#include "support/KRShapeTestSupport.h"

namespace {

CFixedPoint CShapeApplyP(double x, double y) { return KRFixedAt(x, y); }

// The shift drops the fraction, so 2.5 would print as 2. The tests use whole coordinates to keep
// the texts distinct, and stopAt is matched against this same form.
std::string CShapeApplyText(const CFixedPoint& p)
{
    return std::to_string(p.x >> 16) + "," + std::to_string(p.y >> 16);
}

// Returns a heap object that the caller owns until it is handed to AddChild; the tests here do not
// delete the shapes they have added to a tree.
CShape* Polyline(const std::vector<CFixedPoint>& points, bool closed)
{
    return KRNewPolyline(points, closed);
}

// Turns each callback into a line of text, so a whole walk can be compared as one list. The
// callbacks are static functions and find their log through the user pointer, which must therefore
// point to a TLog.
struct TLog {
    std::map<const CShape*, std::string> names;
    std::vector<std::string> events;
    // lineTo answers nonzero at this point.
    std::string stopAt;
    int16_t endAnswer = 0;

    // Looking up a shape that was not registered adds it to the map with an empty name, so a walk
    // into an unexpected shape shows as an event without one.
    std::string Name(const CShape* s) { return names[s]; }

    static TLog& Of(void* user) { return *static_cast<TLog*>(user); }
    static void Pre(void* u, CShape* s) { Of(u).events.push_back("pre " + Of(u).Name(s)); }
    static void Post(void* u, CShape* s) { Of(u).events.push_back("post " + Of(u).Name(s)); }
    static void AfterChild(void* u, CShape* c, CShape* p)
    {
        Of(u).events.push_back("after " + Of(u).Name(c) + " in " + Of(u).Name(p));
    }
    static void Begin(void* u, CShape* s, CCurvePoint* first)
    {
        Of(u).events.push_back("begin " + Of(u).Name(s) + " " + CShapeApplyText(first->point));
    }
    static int16_t End(void* u, CShape* s)
    {
        Of(u).events.push_back("end " + Of(u).Name(s));
        return Of(u).endAnswer;
    }
    static int16_t MoveTo(void* u, CFixedPoint p, CCurvePoint*)
    {
        Of(u).events.push_back("move " + CShapeApplyText(p));
        return 0;
    }
    static int16_t LineTo(void* u, CFixedPoint p, CCurvePoint*)
    {
        Of(u).events.push_back("line " + CShapeApplyText(p));
        // The comparison is by point, not by segment. MoveTo answers 0 whatever the point, so a
        // stop at the start point can only come from the closing line.
        return CShapeApplyText(p) == Of(u).stopAt ? 1 : 0;
    }
    static int16_t Knot(void* u, CCurvePoint*, CFixedPoint* in, CFixedPoint* p, CFixedPoint* out)
    {
        // The in handle is null at the first knot of an open path and is then written as a dash;
        // the other two pointers are read without a check.
        Of(u).events.push_back("knot " + (in ? CShapeApplyText(*in) : std::string("-")) + " " +
                               CShapeApplyText(*p) + " " + CShapeApplyText(*out));
        return 0;
    }
};

// Fills in the whole set of callbacks. Tests that follow only points then set knot to null, and
// with those parameters begin is not called either.
CShapeApplyParams Params(uint16_t options)
{
    CShapeApplyParams params;
    params.Init(options);
    params.pre = TLog::Pre;
    params.post = TLog::Post;
    params.afterChild = TLog::AfterChild;
    params.begin = TLog::Begin;
    params.end = TLog::End;
    params.moveTo = TLog::MoveTo;
    params.lineTo = TLog::LineTo;
    params.knot = TLog::Knot;
    return params;
}

// A closed triangle with a closed child holding an open child, and an open sibling.
struct TTree {
    CShape root;
    CShape* a;
    CShape* a1;
    CShape* b;
    TLog log;

    TTree()
    {
        root.BeginPath();
        root.MoveTo(CShapeApplyP(0, 0));
        root.LineTo(CShapeApplyP(9, 0));
        root.LineTo(CShapeApplyP(0, 9));
        root.EndPath();
        a = Polyline({CShapeApplyP(1, 1), CShapeApplyP(2, 1), CShapeApplyP(1, 2)}, true);
        a1 = Polyline({CShapeApplyP(5, 5), CShapeApplyP(6, 6)}, false);
        b = Polyline({CShapeApplyP(3, 3), CShapeApplyP(4, 4)}, false);
        a->AddChild(a1);
        root.AddChild(a);
        root.AddChild(b);
        // The log keeps the addresses of the shapes, the root member's among them, so a TTree must
        // stay where it was built and not be copied.
        log.names = {{&root, "root"}, {a, "a"}, {a1, "a1"}, {b, "b"}};
    }
};

TEST(CShapeApply, PointsReachTheCallbacksInTreeOrder)
{
    TTree t;
    CShapeApplyParams params = Params(KRApplyPoints);
    params.knot = nullptr;
    EXPECT_EQ(t.root.Apply(params, &t.log), 0);
    // A child is walked after its parent's end and before its parent's post, and afterChild
    // follows the child's own post. Closed shapes get a line back to their start, open ones do
    // not. The 27 events are also the count expected for a walk without a stop.
    const std::vector<std::string> want = {
        "pre root", "move 0,0",        "line 9,0", "line 0,9", "line 0,0", "end root",
        "pre a",    "move 1,1",        "line 2,1", "line 1,2", "line 1,1", "end a",
        "pre a1",   "move 5,5",        "line 6,6", "end a1",   "post a1",  "after a1 in a",
        "post a",   "after a in root", "pre b",    "move 3,3", "line 4,4", "end b",
        "post b",   "after b in root", "post root"};
    EXPECT_EQ(t.log.events, want);
}

TEST(CShapeApply, KnotsCarryTheInHandleOfTheSegmentBefore)
{
    TTree t;
    CShapeApplyParams params = Params(KRApplyKnots | KRApplySkipChildren);
    // A record holds the handles of the segment that leaves it, so the in handle of the first knot
    // is stored in the last record, index 2. It appears as 7,7 in the first knot event.
    t.root.records[2].inHandle = CShapeApplyP(7, 7); // the closing segment's second handle
    EXPECT_EQ(t.root.Apply(params, &t.log), 0);
    const std::vector<std::string> want = {
        "pre root",         "begin root 0,0", "knot 7,7 0,0 0,0", "knot 9,0 9,0 9,0",
        "knot 0,9 0,9 0,9", "end root",       "post root"};
    EXPECT_EQ(t.log.events, want);

    // An open path's first knot has none; the pointers reach into the records.
    t.log.events.clear();
    // The null check runs before the point is moved, so only the first knot, at x = 3, may come
    // without an in handle. Writing through p moves (3, 3) to (4, 3) and (4, 4) to (5, 4).
    params.knot = [](void*, CCurvePoint*, CFixedPoint* in, CFixedPoint* p, CFixedPoint*) {
        EXPECT_EQ(in == nullptr, p->x == CShapeApplyP(3, 3).x);
        p->x += KRFixedOne;
        // The cast gives the lambda the return type int16_t, without which it would not convert to
        // the callback's type.
        return int16_t(0);
    };
    t.b->Apply(params, &t.log);
    EXPECT_TRUE(t.b->records[0].point.Equal(CShapeApplyP(4, 3)));
    EXPECT_TRUE(t.b->records[1].point.Equal(CShapeApplyP(5, 4)));
}

TEST(CShapeApply, StopsWithTheSegmentIndexAndShape)
{
    struct TCase {
        const char* name;
        uint16_t options;
        const char* stopAt;
        int16_t result;
        int16_t index;
        const char* shape;
        size_t events;
    };
    // Lines count from 0, so the line to 0,9 is segment 1 and the closing line segment 2. A stop
    // cuts the walk at once, without end or post: the stop in a1 comes after 6 events of the root,
    // 6 of a and 3 of its own, 15 in all. Inverting changes the result to 0 but not the recorded
    // place.
    const TCase cases[] = {
        {"stop in the root", KRApplyPoints | KRApplyStop, "0,9", 1, 1, "root", 4},
        {"stop, inverted", KRApplyPoints | KRApplyStop | KRApplyInvert, "0,9", 0, 1, "root", 4},
        {"stop at the closing segment", KRApplyPoints | KRApplyStop, "0,0", 1, 2, "root", 5},
        {"stop in a child", KRApplyPoints | KRApplyStop, "6,6", 1, 0, "a1", 15},
        {"no stop without the option", KRApplyPoints, "0,9", 0, -1, "", 27},
    };
    for (const TCase& c : cases) {
        TTree t;
        t.log.stopAt = c.stopAt;
        CShapeApplyParams params = Params(c.options);
        params.knot = nullptr;
        EXPECT_EQ(t.root.Apply(params, &t.log), c.result) << c.name;
        EXPECT_EQ(params.stopIndex, c.index) << c.name;
        if (*c.shape) {
            EXPECT_EQ(t.log.Name(params.stopShape), c.shape) << c.name;
        }
        EXPECT_EQ(t.log.events.size(), c.events) << c.name;
    }
}

TEST(CShapeApply, TheEndCallbackStopsWithItsAnswer)
{
    TTree t;
    t.log.endAnswer = 3;
    CShapeApplyParams params = Params(KRApplyPoints | KRApplyStop | KRApplySkipChildren);
    params.knot = nullptr;
    // ApplyToOutline passes on the answer of end itself, 3, while Apply below reports the same
    // stop as 1. No segment caused it, so the index stays -1 although the shape is recorded.
    EXPECT_EQ(t.root.ApplyToOutline(params, &t.log), 3);
    EXPECT_EQ(params.stopIndex, -1);
    EXPECT_EQ(params.stopShape, &t.root);
    EXPECT_EQ(t.root.Apply(params, &t.log), 1);
}

TEST(CShapeApply, OpenPathsGetTheirClosingEdgeOnlyWhenAsked)
{
    for (bool close : {false, true}) {
        TTree t;
        CShapeApplyParams params =
            Params(KRApplyPoints | KRApplySkipChildren | (close ? KRApplyCloseOpen : 0));
        params.knot = nullptr;
        t.b->Apply(params, &t.log);
        std::vector<std::string> want = {"pre b", "move 3,3", "line 4,4"};
        if (close)
            want.push_back("line 3,3");
        want.insert(want.end(), {"end b", "post b"});
        EXPECT_EQ(t.log.events, want) << close;
        // A closed path has its own.
        t.log.events.clear();
        t.a->Apply(params, &t.log);
        // pre, move, two lines, the closing line, end and post make 7. The option must not add a
        // second closing line to a path that has one.
        EXPECT_EQ(t.log.events.size(), 7u) << close;
    }
}

TEST(CShapeApply, AShapeWithoutKnotsDeliversNothingButItsEnd)
{
    CShape none;
    CShape begun; // records, no knot yet
    begun.BeginPath();
    for (CShape* s : {&none, &begun}) {
        TLog log;
        log.names = {{s, "s"}};
        // Points, knots and closing are all asked for, yet neither shape has a knot to start from:
        // no begin, move, line or knot may be logged.
        CShapeApplyParams params = Params(KRApplyPoints | KRApplyKnots | KRApplyCloseOpen);
        EXPECT_EQ(s->Apply(params, &log), 0);
        EXPECT_EQ(log.events, std::vector<std::string>({"pre s", "end s", "post s"}));
    }
}

} // namespace
