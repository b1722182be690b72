// A scan converter that only keeps the edges it is given, for tests of what feeds one.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "CScanConverterBase.h"

struct KRRecordedEdge {
    int32_t x1, y1, x2, y2;
    bool operator==(const KRRecordedEdge& o) const
    {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};

class KREdgeRecorder : public CScanConverterBase {
public:
    bool Begin(uint8_t, uint16_t, uint16_t) override
    {
        edges.clear();
        return true;
    }
    bool AddLine(float x1, float y1, float x2, float y2) override
    {
        return AddEdge(int32_t(x1 * 65536.0f), int32_t(y1 * 65536.0f), int32_t(x2 * 65536.0f),
                       int32_t(y2 * 65536.0f));
    }
    bool AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        edges.push_back({x1, y1, x2, y2});
        return true;
    }
    bool Render(void*, KRSpanCallback) override { return false; }

    // Every point is left as often as it is reached: the edges form closed loops.
    bool ClosesIntoLoops() const
    {
        std::map<std::pair<int32_t, int32_t>, int32_t> balance;
        for (const KRRecordedEdge& e : edges) {
            ++balance[{e.x1, e.y1}];
            --balance[{e.x2, e.y2}];
        }
        for (const auto& b : balance)
            if (b.second != 0)
                return false;
        return true;
    }

    // The loops' signed area in square pixels, positive for clockwise on the screen.
    double SignedArea() const
    {
        double sum = 0.0;
        for (const KRRecordedEdge& e : edges)
            sum += (double(e.x1) * e.y2 - double(e.x2) * e.y1) / (65536.0 * 65536.0);
        return sum / 2.0;
    }

    std::vector<KRRecordedEdge> edges;
};
