// A colour of three floating-point channels from 0 to 1.
#pragma once

struct TKRColorRGB {
    float red;
    float green;
    float blue;
};
