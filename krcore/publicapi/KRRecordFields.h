// Shared value records as sequences of typed stream operations: a text stream gets
// their text form, a big-endian stream their binary layout.
#pragma once

#include "KRColorRGB16.h"
#include "KRRect.h"
#include "KRTextStyle.h"
#include "KRWindowInfo.h"
#include "KRiostream.h"

void KRWriteTextStyleFields(TKRiostream& stream, const TKRTextStyle& style);
// The word after the size is cleared.
void KRReadTextStyleFields(TKRiostream& stream, TKRTextStyle& style);
// The second title and the two limit rectangles are left as they are.
void KRReadWindowInfoFields(TKRiostream& stream, TKRWindowInfo& info);
// A rectangle travels as top, left, bottom, right.
void KRWriteRectFields(TKRiostream& stream, const TKRRect& rect);
void KRReadRectFields(TKRiostream& stream, TKRRect& rect);
void KRWriteRGBColorFields(TKRiostream& stream, const TKRColorRGB16& colour);
void KRReadRGBColorFields(TKRiostream& stream, TKRColorRGB16& colour);
void KRWritePointFields(TKRiostream& stream, const TKRPoint& point);
void KRReadPointFields(TKRiostream& stream, TKRPoint& point);
