// The one walker over a shape tree: pre, the shape's own outline (moveTo or begin,
// then knots or flattened points, then end), each child's subtree followed by
// afterChild, post.
#include "CBezierFlattener.h"
#include "CShape.h"

// A shape's own outline comes before its children. The result is 0 after the last step, or 1 with
// KRApplyInvert; an early return gives the other value and skips post.
int16_t CShape::Apply(CShapeApplyParams& params, void* user)
{
    const int16_t inverted = (params.options & KRApplyInvert) ? 1 : 0;
    const bool stops = (params.options & KRApplyStop) != 0;
    if (params.pre)
        params.pre(user, this);
    if (ApplyToOutline(params, user) != 0 && stops)
        return static_cast<int16_t>(1 - inverted);
    if (!(params.options & KRApplySkipChildren)) {
        for (CQueue* link = children.First(); link != &children;) {
            CShape* child = FromLink(link);
            // The next link is read before the child is walked, so afterChild may unlink or delete
            // the child it is given. The following sibling must stay in the list.
            link = link->next;
            if (child->Apply(params, user) != 0 && stops)
                return static_cast<int16_t>(1 - inverted);
            if (params.afterChild)
                params.afterChild(user, child, this);
        }
    }
    if (params.post)
        params.post(user, this);
    return inverted;
}

// A nonzero result from moveTo, knot or a segment's lineTo counts only with KRApplyStop, and then
// returns at once without calling end.
int16_t CShape::ApplyToOutline(CShapeApplyParams& params, void* user)
{
    params.stopIndex = -1;
    params.stopShape = nullptr;
    const uint16_t options = params.options;
    const bool stops = (options & KRApplyStop) != 0;
    const bool points = (options & KRApplyPoints) != 0;
    if (HasOutline()) {
        if (points && params.moveTo) {
            const int16_t r = params.moveTo(user, records[0].point, &records[0]);
            if (r != 0 && stops) {
                params.stopIndex = 0;
                params.stopShape = this;
                return r;
            }
        } else if (params.begin) {
            params.begin(user, this, &records[0]);
        }
        // Knots win over points: when both are asked for and a knot callback is set, no segment is
        // flattened.
        const bool knots = (options & KRApplyKnots) && params.knot;
        const bool lines = points && params.lineTo;
        CBezierFlattener* flattener = lines ? KRSharedBezierFlattener() : nullptr;
        for (int16_t i = 0; i < count; ++i) {
            CCurvePoint& record = records[i];
            if (knots) {
                CFixedPoint* in = nullptr;
                // The handle arriving at a knot is stored in the record before it. Knot 0 of a
                // closed path takes it from the last record: with count 4, from records[3].
                if (i > 0)
                    in = &records[i - 1].inHandle;
                else if (!IsOpen())
                    in = &records[count - 1].inHandle;
                const int16_t r = params.knot(user, &record, in, &record.point, &record.outHandle);
                if (r != 0 && stops) {
                    params.stopShape = this;
                    return r;
                }
            } else if (lines && flattener && record.StartsSegment()) {
                const CFixedPoint* flat = nullptr;
                // The next record exists for each knot that starts a segment: a closed path ends
                // in its copy of records[0], and an open path's last knot has kind 0 and is passed
                // over.
                flattener->Flatten(record.point, record.outHandle, record.inHandle,
                                   records[i + 1].point, params.tolerance);
                const int16_t n = flattener->GetPoints(flat);
                // Point 0 is the segment's start, already delivered by moveTo or by the segment
                // before.
                for (int16_t k = 1; k < n; ++k) {
                    const int16_t r = params.lineTo(user, flat[k], &record);
                    if (r != 0 && stops) {
                        params.stopIndex = i;
                        params.stopShape = this;
                        return r;
                    }
                }
            }
        }
        if ((options & KRApplyCloseOpen) && lines && IsOpen())
            params.lineTo(user, records[0].point, &records[count - 1]);
    }
    // This stands outside the outline test, so a shape without knots still gets its end call.
    if (params.end) {
        const int16_t r = params.end(user, this);
        if (stops) {
            params.stopIndex = -1;
            params.stopShape = this;
            return r;
        }
    }
    return 0;
}
