// Image controls and scalable image parts in a dialog, in-process: their images are
// in no file the extractor has, so every id stays pending, and each part comes back
// as it was written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

std::string SiftonImagePartsLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string Header(const char* className)
{
    return SiftonImagePartsLines({"PCls {", std::string("ClsN \"") + className + "\"", "PExt ''''",
                                  std::string("RClN \"") + className + "\""});
}

// An image control as the framework writes it: the leaf part's tokens (its cursor -1),
// its options, the seven looks in their order, each with an id of its own.
std::string ImageControl(int partID, int firstImage, const std::string& options)
{
    std::string text =
        Header("TKFImageControlPart") +
        SiftonImagePartsLines({"ImgB {", "PIDT " + std::to_string(partID), "PInT {", "CrID -1", "}",
                               "PPsT 10,10", "PSzT 20,10", "Targ 0", "PVrs 1"}) +
        options;
    int image = firstImage;
    for (const char* key : {"Unpr", "MOvr", "UPHl", "Prsd", "PMOv", "PHil", "Disa"})
        text += SiftonImagePartsLines(
            {std::string(key) + " {", "Imag " + std::to_string(image++), "}"});
    return text + SiftonImagePartsLines({"}", "}"});
}

// A scalable image part with a 'Body' id that no file holds.
std::string ScalableImagePart(int partID, int bodyID, const char* size)
{
    return Header("TKFScalableImagePart") +
           SiftonImagePartsLines({"SIPt {", "PIDT " + std::to_string(partID), "PInT {", "}",
                                  "PPsT 0,30", std::string("PSzT ") + size, "Targ 0", "PVrs 1",
                                  "ImgT {", "}", "tile 0", "DynS 0", "OtoF 0", "CInN 1",
                                  "Imag " + std::to_string(bodyID), "}", "}"});
}

// A dialog holding the children, its title as given (the extractor writes the title's
// index and a line end).
std::string Dialog(const std::vector<std::string>& children, const std::vector<std::string>& title)
{
    std::string text =
        Header("TKFDialog") +
        SiftonImagePartsLines({"Dlog {", "PIDT 1", "PInT {", "CrID -1", "}", "PPsT 0,0", "PSzT 0,0",
                               "Targ 0", "PVrs 1", "ImgT {", "}", "tile 0", "DynS 0", "OtoF 0"});
    for (const std::string& child : children)
        text += "Chld {\r\n" + child + "}\r\n";
    text += SiftonImagePartsLines({"CInN 1", "WInf {", "WndT 2", "Clos 1", "Resz 0",
                                   "RLim 20,20,32767,32767", "Flt 0", "Togl 0", "Zoom 0", "Dock 0",
                                   "ClkS 0"}) +
            SiftonImagePartsLines(title);
    return text + SiftonImagePartsLines({"Bnds 100,100,300,180", "SzSt 1", "Dokd 0", "GrwS 0",
                                         "IniV 0", "}", "OkID 1", "CnID 2", "}", "}"});
}

class ImageParts : public ExtractionFixture {};

TEST_F(ImageParts, ADialogOfImageControlsAndScalableImagesComesBackUnchanged)
{
    const std::vector<std::string> children = {
        ImageControl(5, 400, ""),
        ImageControl(6, 500, SiftonImagePartsLines({"Stik 0", "Togl 0", "SDCM 1"})),
        ScalableImagePart(7, 10014, "100,20"),
        ScalableImagePart(8, 10015, "7,300"),
    };
    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 300, Raw(Dialog(children, {"Titl \"Pick one\""})));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string text(out[0].data.begin(), out[0].data.end());
    for (const std::string& child : children)
        EXPECT_NE(std::string::npos, text.find("Chld {\r\n" + child + "}\r\n")) << text;
    EXPECT_EQ(Dialog(children, {"Titl 0", ""}), text);
    EXPECT_EQ(StringsFile(Block("Dlog", 300, {"Pick one"})), KRReadWholeFile(Strings()));
}

} // namespace
