// 'Body' token text for tests of parts drawn with scalable images, and the scroll bar's
// artwork (the 'Body' resources 10014 to 10019) over 'UImg' images of one grey level.
#pragma once

#include <string>

#include "lists/KFScrollbarPart.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

// Token text as a resource's bytes.
inline kruimage::Bytes KFResourceText(const std::string& text)
{
    return kruimage::Bytes(text.begin(), text.end());
}

// One slice; sticks: left, right, top and bottom, '1' or '0'.
inline std::string KFBodySlice(const char* rect, const char* sticks, int function)
{
    return std::string("Slce {\r\nRect ") + rect + "\r\nCstr {\r\nSLft " + sticks[0] + "\r\nSRig " +
           sticks[1] + "\r\nSTop " + sticks[2] + "\r\nSBot " + sticks[3] + "\r\n}\r\nFunc " +
           std::to_string(function) + "\r\n}\r\n";
}

// The first three state images all of one 'UImg', then the slices.
inline std::string KFBodyText(int image, const std::string& slices)
{
    const std::string i = std::to_string(image);
    return "Body {\r\nBImg {\r\nImag " + i + "\r\n}\r\nAImg {\r\nImag " + i +
           "\r\n}\r\nCImg {\r\nImag " + i + "\r\n}\r\n" + slices + "}\r\n";
}

// Images firstImage to firstImage + 2 and the six bodies: arrows 16 x 64 (64 x 16
// across) whose first is the arrow-size slice, 20 pixels long; a track that stretches;
// a thumb of 16 x 16.
inline void KFAddScrollbarArtwork(ResourceFileBuilder& b, int firstImage = 1,
                                  uint8_t trackLevel = 90, uint8_t thumbLevel = 40)
{
    using kruimage::GreyImage;
    const int along = firstImage, across = firstImage + 1, thumb = firstImage + 2;
    b.Add(FourCC("UImg"), along, GreyImage(16, 64, trackLevel));
    b.Add(FourCC("UImg"), across, GreyImage(64, 16, trackLevel));
    b.Add(FourCC("UImg"), thumb, GreyImage(16, 16, thumbLevel));
    b.Add(FourCC("Body"), KFScrollbarVerticalArrowsBody,
          KFResourceText(KFBodyText(along, KFBodySlice("0,0,16,20", "1010", 6) +
                                               KFBodySlice("0,44,16,64", "1001", 16))));
    b.Add(FourCC("Body"), KFScrollbarHorizontalArrowsBody,
          KFResourceText(KFBodyText(across, KFBodySlice("0,0,20,16", "1010", 6) +
                                                KFBodySlice("44,0,64,16", "0110", 8))));
    b.Add(FourCC("Body"), KFScrollbarVerticalTrackBody,
          KFResourceText(KFBodyText(along, KFBodySlice("0,0,16,64", "1111", 1))));
    b.Add(FourCC("Body"), KFScrollbarHorizontalTrackBody,
          KFResourceText(KFBodyText(across, KFBodySlice("0,0,64,16", "1111", 1))));
    b.Add(FourCC("Body"), KFScrollbarVerticalThumbBody,
          KFResourceText(KFBodyText(thumb, KFBodySlice("0,0,16,16", "1111", 1))));
    b.Add(FourCC("Body"), KFScrollbarHorizontalThumbBody,
          KFResourceText(KFBodyText(thumb, KFBodySlice("0,0,16,16", "1111", 1))));
}
