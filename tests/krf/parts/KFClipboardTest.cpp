// Clippings and the framework clipboard, with another program scripted behind the
// system's clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KROffscreen.h"
#include "parts/KFClipboard.h"
#include "parts/KFStandardClippings.h"

namespace kfclipboardtest {

// Puts the first character into the highest byte, so "abcd" becomes 0x61626364. The array of five
// admits only literals of four characters and their NUL, and the cast to uint8_t keeps a character
// above 127 from spreading its sign into the other bytes.
constexpr uint32_t Flavor(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// The system's clipboard as another program leaves it, and what this program wrote.
struct ScriptedSystem {
    KRClipboardOwner owner = reinterpret_cast<KRClipboardOwner>(0x1000);
    std::string text;
    bool hasText = false;
    bool hasImage = false;
    int textWrites = 0;
    int imageWrites = 0;
    int textReads = 0;
};
// The functions in the table below capture nothing, so what they share has to be global. SetUp
// renews it, which keeps one test from seeing what another left.
ScriptedSystem g_sys;
const KRClipboardOwner kThisProgram = reinterpret_cast<KRClipboardOwner>(0x2000);

// The entries are matched by position: is there text, is there an image, who owns the clipboard,
// read text, write text, read an image, write an image.
const KFClipboardSystem kScripted = {
    [] { return g_sys.hasText; },
    [] { return g_sys.hasImage; },
    [](KRClipboardOwner& owner) -> KRErr {
        owner = g_sys.owner;
        return 0;
    },
    [](TKRString& text, KRClipboardOwner& owner) -> KRErr {
        // Counted before the check for text, so a failed read counts too; a count of 0 therefore
        // means that the system was not even asked.
        ++g_sys.textReads;
        owner = g_sys.owner;
        if (!g_sys.hasText)
            return KRErrClipboard;
        text.SetText(g_sys.text.data(), uint32_t(g_sys.text.size()));
        return 0;
    },
    [](const TKRString& text, KRClipboardOwner& owner) -> KRErr {
        ++g_sys.textWrites;
        g_sys.text.assign(text.GetCString(), text.GetByteLength());
        g_sys.hasText = true;
        // The script and the caller learn the same new owner, so when the owner is asked for later
        // the clipboard can recognise its own write.
        g_sys.owner = owner = kThisProgram;
        return 0;
    },
    [](TKROffscreen*& image, KRClipboardOwner& owner) -> KRErr {
        // Reading an image fails every time, though the owner is still reported; only text can
        // come in from the scripted program.
        owner = g_sys.owner;
        image = nullptr;
        return KRErrClipboard;
    },
    [](TKROffscreen*, KRClipboardOwner& owner) -> KRErr {
        // An image written is counted but not kept, so it cannot be read back.
        ++g_sys.imageWrites;
        g_sys.owner = owner = kThisProgram;
        return 0;
    },
};

class FrameworkClipboard : public testing::Test {
protected:
    void SetUp() override
    {
        g_sys = ScriptedSystem();
        // The script is installed before the clipboard is made, so whatever the clipboard asks
        // while it is being made goes to the script and not to the real system.
        fBefore = KFSetClipboardSystem(&kScripted);
        KFNewClipboard(fClipboard);
        ASSERT_NE(fClipboard.Get(), nullptr);
    }
    void TearDown() override { KFSetClipboardSystem(fBefore); }

    TKRCountedPtr<IKFClipping> Text(const char* text)
    {
        TKRCountedPtr<IKFClipping> c;
        KFNewTextClipping(c, TKRDynamicString(text));
        return c;
    }
    std::vector<uint32_t> Flavors(bool translations = true)
    {
        TKRArray<uint32_t> list;
        fClipboard->GetFlavors(list, translations);
        return std::vector<uint32_t>(&list[0], &list[0] + list.GetCount());
    }
    static std::string TextOf(IKFClipping* c)
    {
        // Goes by the stated size, which does not include the NUL that a text clipping keeps
        // behind its text.
        return std::string(static_cast<const char*>(c->GetData()), c->GetDataSize());
    }

    const KFClipboardSystem* fBefore = nullptr;
    TKRCountedPtr<TKFClipboard> fClipboard;
};

std::unique_ptr<TKROffscreen> Image(int32_t width, int32_t height)
{
    std::unique_ptr<TKROffscreen> image(KRNewOffscreen(width, height, 32, 0, 0, true, true));
    if (image && image->GetBits()) {
        // Every pixel gets a value of its own: x + 1 in the highest byte and y in the lowest, so
        // the one at (2, 1) is 0x03000001. Mixed-up rows or columns would show in a comparison.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                *image->GetPixelMap()->GetPixelAddress32(x, y) = uint32_t(0x01000000 * (x + 1) + y);
    }
    return image;
}

// Translates 'abcd' to 'text' (and back), by a text clipping naming what it came from.
class TestTranslator : public TKFClipboardTranslator {
public:
    TestTranslator() : TKFClipboardTranslator(Flavor("abcd"), KFFlavorText, kBothWays) {}
    void Translate(IKFClipping* source, uint32_t, TKRCountedPtr<IKFClipping>& out) override
    {
        ++calls;
        KFNewTextClipping(
            out,
            TKRDynamicString(source->GetFlavor() == Flavor("abcd") ? "from abcd" : "from text"));
    }
    int calls = 0;
};

TEST(Clippings, ModesCopyKeepOrRefuse)
{
    const char bytes[] = "abc";
    try {
        // The constructor itself throws for a mode that is neither copy nor keep, so the line
        // after it is reached only when the refusal fails to happen.
        TKFClipping refused(Flavor("abcd"), bytes, 3, 0);
        ADD_FAILURE() << "mode 0 is refused";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrInvalidSocketArgument);
    }
    TKRCountedPtr<TKFClipping> copied;
    KFNewClipping(copied, Flavor("abcd"), bytes, 3, KFClippingCopy);
    EXPECT_NE(copied->GetData(), bytes);
    EXPECT_EQ(std::memcmp(copied->GetData(), bytes, 3), 0);
    EXPECT_EQ(copied->GetConvertedFlavor(), KFFlavorAny);
    TKRCountedPtr<IKFClipping> out;
    EXPECT_FALSE(copied->Convert(out, 0));
    TKRCountedPtr<TKFClipping> kept;
    // In this mode the clipping points at the caller's own bytes, so they must outlive it; here
    // the array is declared first and so goes last.
    KFNewClipping(kept, Flavor("abcd"), bytes, 3, KFClippingKeep);
    EXPECT_EQ(kept->GetData(), bytes);
    TKRCountedPtr<TKFClipping> none;
    // A size of zero leaves the clipping without data, even though an address was passed.
    KFNewClipping(none, Flavor("abcd"), bytes, 0, KFClippingCopy);
    EXPECT_EQ(none->GetData(), nullptr);
    EXPECT_EQ(none->GetDataSize(), 0u);
    TKRCountedPtr<TKFClipping> empty(new TKFClipping);
    // Gives back the reference the new object began with, since the counted pointer has taken one
    // of its own.
    empty->Release();
    EXPECT_EQ(empty->GetFlavor(), KFFlavorAny);

    // A flat clipping converts to itself.
    TKRCountedPtr<TKFFlatClipping> flat;
    KFNewFlatClipping(flat, Flavor("flat"), bytes, 3, KFClippingCopy);
    EXPECT_EQ(flat->GetConvertedFlavor(), Flavor("flat"));
    ASSERT_TRUE(flat->Convert(out, 0));
    EXPECT_EQ(out.Get(), static_cast<IKFClipping*>(flat.Get()));
    // Converting made no second object: flat and out each hold a reference to the same one, which
    // makes two.
    EXPECT_EQ(flat->GetRefCount(), 2u);
}

TEST(Clippings, TextAndPixels)
{
    TKRCountedPtr<IKFClipping> text;
    KFNewTextClipping(text, TKRDynamicString("Caf\xC3\xA9"));
    EXPECT_EQ(text->GetFlavor(), KFFlavorText);
    // The last letter takes two bytes in UTF-8, so four letters make five bytes. The size leaves
    // out the NUL, which is found at index 5.
    EXPECT_EQ(text->GetDataSize(), 5u);
    EXPECT_EQ(static_cast<const char*>(text->GetData())[5], 0) << "kept with its NUL";
    TKRDynamicString back("stale");
    static_cast<TKFTextClipping*>(text.Get())->GetText(back);
    EXPECT_STREQ(back.GetCString(), "Caf\xC3\xA9");

    std::unique_ptr<TKROffscreen> image = Image(3, 2);
    ASSERT_TRUE(image && image->GetPixelMap());
    const TKRPixelBufferInfo& source = *image->GetPixelMap();
    TKRCountedPtr<IKFClipping> pixels;
    KFNewPixelClipping(pixels, source);
    EXPECT_EQ(pixels->GetFlavor(), KFFlavorPixels);
    // The block starts with 64 bytes that hold the description, and the rows of pixels follow at
    // full row length.
    ASSERT_EQ(pixels->GetDataSize(), source.rowBytes * uint32_t(source.height) + 64);
    auto* block = static_cast<uint8_t*>(pixels->GetData());
    TKRPixelBufferInfo description;
    std::memcpy(&description, block, sizeof description);
    // The stored description points at the pixels inside the block and names no owner, so the
    // clipping does not depend on the image it was made from.
    EXPECT_EQ(description.base, block + 64);
    EXPECT_EQ(description.owner, nullptr);
    EXPECT_EQ(description.width, 3);
    uint8_t* stored = nullptr;
    std::memcpy(&stored, block + 60, sizeof stored);
    EXPECT_EQ(stored, block + 64);
    EXPECT_EQ(*description.GetPixelAddress32(2, 1), *source.GetPixelAddress32(2, 1));
    EXPECT_EQ(std::memcmp(block + 64, source.base, source.rowBytes * 2), 0);

    TKRPixelBufferInfo invalid = source;
    invalid.valid = 0;
    // An invalid source is no error: the pointer is given an empty clipping of no particular
    // flavour in place of the earlier one.
    KFNewPixelClipping(pixels, invalid);
    EXPECT_EQ(pixels->GetFlavor(), KFFlavorAny);
    EXPECT_EQ(pixels->GetData(), nullptr);
}

TEST_F(FrameworkClipboard, EmptyAndNotNewerListsNothingAndHasNothing)
{
    // After Clear the clipboard counts its own contents as the latest, even though it has none.
    // The system's text set below is therefore neither listed nor read.
    fClipboard->Clear();
    g_sys.hasText = true;
    EXPECT_TRUE(Flavors().empty());
    TKRCountedPtr<IKFClipping> out;
    for (uint32_t f : {KFFlavorText, KFFlavorImage, KFFlavorPixels, Flavor("abcd")})
        EXPECT_EQ(fClipboard->GetClipping(f, out, 1), KRErrClipboard);
    EXPECT_EQ(out.Get(), nullptr);
    EXPECT_EQ(g_sys.textReads, 0);
}

TEST_F(FrameworkClipboard, AddingReplacesTheSameFlavourOrWhatConvertsToIt)
{
    fClipboard->Clear();
    std::unique_ptr<TKROffscreen> offscreen = Image(4, 3);
    TKRCountedPtr<IKFClipping> image;
    KFNewImageClipping(image, offscreen.get());
    fClipboard->AddClipping(Text("first"), 0);
    fClipboard->AddClipping(image, 0);
    fClipboard->AddClipping(Text("second"), 0);
    // The second text took the place of the first, so one text and one image remain. It was added
    // at the end, which is why the list below has the image with its converted flavour first and
    // the text last.
    EXPECT_EQ(fClipboard->GetContentCount(), 2u);
    TKRCountedPtr<IKFClipping> out;
    ASSERT_EQ(fClipboard->GetClipping(KFFlavorText, out, 0), 0);
    EXPECT_EQ(TextOf(out), "second");
    EXPECT_EQ(Flavors(), (std::vector<uint32_t>{KFFlavorImage, KFFlavorPixels, KFFlavorText}));

    // Asked for pixels, the image clipping makes a new pixel clipping of its offscreen.
    ASSERT_EQ(fClipboard->GetClipping(KFFlavorPixels, out, 0), 0);
    EXPECT_EQ(out->GetFlavor(), KFFlavorPixels);
    EXPECT_EQ(out->GetDataSize(), offscreen->GetPixelMap()->rowBytes * 3 + 64);
    EXPECT_NE(out.Get(), image.Get());

    // A pixel clipping replaces the image, whose converted flavour is its own.
    TKRCountedPtr<IKFClipping> pixels;
    KFNewPixelClipping(pixels, *offscreen->GetPixelMap());
    fClipboard->AddClipping(pixels, 0);
    EXPECT_EQ(fClipboard->GetContentCount(), 2u);
    // Conversion goes one way: an image can give pixels, but the pixel clipping that replaced it
    // gives no image.
    EXPECT_EQ(fClipboard->GetClipping(KFFlavorImage, out, 0), KRErrClipboard);
    ASSERT_EQ(fClipboard->GetClipping(KFFlavorPixels, out, 0), 0);
    EXPECT_EQ(out.Get(), pixels.Get());
}

TEST_F(FrameworkClipboard, AnotherProgramsTextComesFirstWhileTheSystemIsNewer)
{
    g_sys.hasText = true;
    g_sys.text = "theirs";
    // Coming to the front with synchronising on makes the clipboard look at the system's owner. It
    // is not one the clipboard knows as its own, so the system counts as newer.
    fClipboard->HandleApplicationSwitch(true, true);
    EXPECT_TRUE(fClipboard->SystemIsNewer());
    // Adding leaves the system the newer of the two, unlike SetClipping, which makes the
    // clipboard's own contents the latest.
    fClipboard->AddClipping(Text("ours"), 0);
    EXPECT_EQ(Flavors()[0], KFFlavorText);
    TKRCountedPtr<IKFClipping> out;
    ASSERT_EQ(fClipboard->GetClipping(KFFlavorText, out, 0), 0);
    EXPECT_EQ(TextOf(out), "theirs");
    EXPECT_EQ(fClipboard->GetContentCount(), 1u) << "an imported clipping is not kept";
    // A failed system read falls through to the clipboard's own.
    g_sys.hasText = false;
    ASSERT_EQ(fClipboard->GetClipping(KFFlavorText, out, 0), 0);
    EXPECT_EQ(TextOf(out), "ours");
    // One failed read does not settle the question: the system stays preferred and is asked again
    // the next time.
    EXPECT_TRUE(fClipboard->SystemIsNewer());
}

TEST_F(FrameworkClipboard, DeactivationExportsAndTheNextActivationKeepsOurs)
{
    g_sys.hasText = true;
    g_sys.text = "theirs";
    fClipboard->HandleApplicationSwitch(true, true);
    fClipboard->SetClipping(Text("copied"), 0);
    EXPECT_FALSE(fClipboard->SystemIsNewer());
    // Without synchronising nothing is exchanged.
    fClipboard->HandleApplicationSwitch(false, false);
    EXPECT_EQ(g_sys.textWrites, 0);
    // Going to the back with synchronising on writes the copied text out, and the owner that this
    // write leaves is remembered for the next activation.
    fClipboard->HandleApplicationSwitch(false, true);
    EXPECT_EQ(g_sys.textWrites, 1);
    EXPECT_EQ(g_sys.text, "copied");
    fClipboard->HandleApplicationSwitch(true, true);
    EXPECT_FALSE(fClipboard->SystemIsNewer()) << "the owner is the one our write left";
    // Another program writes: its text is preferred again.
    g_sys.owner = reinterpret_cast<KRClipboardOwner>(0x3000);
    fClipboard->HandleApplicationSwitch(true, true);
    EXPECT_TRUE(fClipboard->SystemIsNewer());
}

TEST_F(FrameworkClipboard, OnlyTextAndImagesGoToTheSystem)
{
    const char bytes[] = "records";
    TKRCountedPtr<TKFFlatClipping> parts;
    KFNewFlatClipping(parts, KFFlavorParts, bytes, sizeof bytes, KFClippingCopy);
    fClipboard->SetClipping(parts, 0);
    fClipboard->HandleApplicationSwitch(false, true);
    // Both counters are added up, so a write of either kind would show.
    EXPECT_EQ(g_sys.textWrites + g_sys.imageWrites, 0);

    std::unique_ptr<TKROffscreen> offscreen = Image(2, 2);
    TKRCountedPtr<IKFClipping> image;
    KFNewImageClipping(image, offscreen.get());
    fClipboard->SetClipping(image, 0);
    fClipboard->HandleApplicationSwitch(false, true);
    EXPECT_EQ(g_sys.imageWrites, 1);
}

TEST_F(FrameworkClipboard, TranslatorsOnlyWhenAskedAndBothWays)
{
    fClipboard->Clear();
    // The test keeps this pointer only to read the counter and does not delete the translator
    // itself.
    auto* translator = new TestTranslator;
    fClipboard->AddTranslator(translator);
    const char bytes[] = "x";
    TKRCountedPtr<TKFFlatClipping> abcd;
    KFNewFlatClipping(abcd, Flavor("abcd"), bytes, 1, KFClippingCopy);
    fClipboard->SetClipping(abcd, 0);
    TKRCountedPtr<IKFClipping> out;
    // With 0 as the last argument translators are left out, so the request fails although one
    // could serve it; with 1 the same request succeeds.
    EXPECT_EQ(fClipboard->GetClipping(KFFlavorText, out, 0), KRErrClipboard);
    EXPECT_EQ(translator->calls, 0);
    ASSERT_EQ(fClipboard->GetClipping(KFFlavorText, out, 1), 0);
    EXPECT_EQ(TextOf(out), "from abcd");
    EXPECT_EQ(Flavors(false), (std::vector<uint32_t>{Flavor("abcd")}));
    // With translations the flavour that the translator can make is listed after the clipping's
    // own.
    EXPECT_EQ(Flavors(true), (std::vector<uint32_t>{Flavor("abcd"), KFFlavorText}));

    // SetClipping drops the earlier contents, so the 'abcd' asked for next can only come from the
    // text by way of the translator, this time in the other direction.
    fClipboard->SetClipping(Text("t"), 0);
    ASSERT_EQ(fClipboard->GetClipping(Flavor("abcd"), out, 1), 0);
    EXPECT_EQ(TextOf(out), "from text");
}

} // namespace kfclipboardtest
