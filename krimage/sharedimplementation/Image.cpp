// Images: the object, its attributes, its channels and colour modes, its versions.
#include "sharedimplementation/Image.h"

#include <climits>
#include <cstdlib>

#include "KRException.h"
#include "KRUnknownInterface.h"
#include "sharedimplementation/ChangeRecord.h"
#include "sharedimplementation/Channel.h"
#include "sharedimplementation/ColorConstants.h"
#include "sharedimplementation/ImageIterators.h"

namespace {

// What the plain image fills the channels of a mode with.
constexpr uint32_t kNewColourSample = 60;

// Pairs of channel kind and instance, in the order the index caches use. The alpha, kind 9, stands
// last in both sets, so a caller that asks for the first 3 or 4 entries gets the colours alone.
const TKRChannelID kRGBA[4] = {{1, 1}, {2, 1}, {3, 1}, {9, 1}};
const TKRChannelID kCMYKA[5] = {{4, 1}, {5, 1}, {6, 1}, {7, 1}, {9, 1}};

// Only the first count entries of kinds are valid. The colours field leaves out the alpha and ends
// up in fColourChannels.
struct TModeRow {
    int32_t mode;
    int32_t kinds[5];
    int32_t count;
    uint16_t colours;
};

// The order of kinds is the order in which SetColourMode creates the channels, and so their
// indices. Grey with alpha puts the alpha at index 0 and the grey at 1; CMYK with alpha puts the
// alpha at 0 and the inks at 1 to 4.
const TModeRow kModes[] = {
    {KRModeRGB, {1, 2, 3}, 3, 3},     {KRModeRGBA, {1, 2, 3, 9}, 4, 3},
    {KRModeGrey, {8}, 1, 1},          {KRModeGreyAlpha, {9, 8}, 2, 1},
    {KRModeCMYK, {4, 5, 6, 7}, 4, 4}, {KRModeCMYKA, {9, 4, 5, 6, 7}, 5, 4},
};

const TModeRow* RowOf(int32_t mode)
{
    for (const TModeRow& row : kModes)
        if (row.mode == mode)
            return &row;
    return nullptr;
}

} // namespace

// An index of -1 in fRGBA or fCMYKA means that the channel is absent. With fLaidOut at 0, the
// first AddChannel takes the geometry from the channel it is given, unless Layout has run before.
TKRImage::TKRImage()
    : fWidth(0), fHeight(0), fBounds(0, 0, 0, 0), fColourChannels(0), fRGBAdded(0), fCMYKAdded(0),
      fMode(0), fRGBA{-1, -1, -1, -1}, fCMYKA{-1, -1, -1, -1, -1}, fVisible(1), fFlagA(0),
      fFlagB(0), fLaidOut(0), fLocked(1), fSampleValue(kKRColorOne), fResolution(72.0f),
      fFillsNewChannels(true)
{
    // Two separate channels let a listener follow the pixels without hearing about attributes, or
    // the reverse: PostContentChange uses the first, PostAttribute the second.
    KRNewChangeChannel(&fContent, KRAnonymousChannel);
    KRNewChangeChannel(&fAttributes, KRAnonymousChannel);
}

TKRImage::~TKRImage()
{
    // The conversion providers' listeners that the added colour sets registered go first.
    for (bool cmyk : {false, true}) {
        if (!(cmyk ? fCMYKAdded : fRGBAdded))
            continue;
        // The argument is negated just as in AddMissingSet, so this is the same listener that was
        // registered there. It has to be removed while fContent and fAttributes are still held.
        IChangeListener* listener = KRGetConversionListener(!cmyk);
        fContent->RemoveListener(listener);
        fAttributes->RemoveListener(listener);
    }
    fExtra = nullptr;
    fContent = nullptr;
    fAttributes = nullptr;
    fClient = nullptr;
    fScratch = nullptr;
    // Silent, so that no removal is posted for an image that is being destroyed.
    RemoveAllChannels(false);
}

void TKRImage::Create(TKRCountedPtr<TKRImage>& out)
{
    TKRCountedPtrOut<TKRImage>(&out).AdoptNew(new TKRImage);
}

// Gets the concrete class behind an interface, or null when the object doesn't answer to
// IID_KRImageObject. The local counted pointer gives up its reference on return, so the result is
// borrowed: the caller must keep the object alive while using it.
TKRImage* TKRImage::From(IKRUnknown* object)
{
    if (!object)
        return nullptr;
    TKRCountedPtr<TKRImage> image;
    if (object->QueryInterface(IID_KRImageObject, &image) != KRNoErr)
        return nullptr;
    return image.Get();
}

// The slot is untyped, so the caller must pass a TKRCountedPtr of exactly the type that belongs to
// the id; a mismatch would go unnoticed by the compiler. Ids not handled here go to the base
// class.
KRErr TKRImage::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (!slot)
        return KRErrNullPointer;
    if (id == IID_KRImageObject) {
        TKRCountedPtrOut<TKRImage>(static_cast<TKRCountedPtr<TKRImage>*>(slot)).Assign(this);
    } else if (id == IID_IKRImage) {
        TKRCountedPtrOut<IKRImage>(static_cast<TKRCountedPtr<IKRImage>*>(slot)).Assign(this);
    } else if (id == IID_IKRImageStorage) {
        TKRCountedPtrOut<IKRImageStorage>(static_cast<TKRCountedPtr<IKRImageStorage>*>(slot))
            .Assign(this);
    } else if (id == IID_IUnknown) {
        // The explicit cast names one base as the source of the IKRUnknown pointer, so each query
        // for IID_IUnknown on this image yields the same address.
        TKRCountedPtrOut<IKRUnknown>(static_cast<TKRCountedPtr<IKRUnknown>*>(slot))
            .Assign(static_cast<TKRSMPCountedObject*>(this));
    } else {
        return TKRSMPCountedObject::QueryInterface(id, slot);
    }
    return KRNoErr;
}

// ---- layout, bounds and plain attributes

void TKRImage::Layout(int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const TKRTileFormat& format, int32_t mode, TKRScratchFile* scratch,
                      TKRTileStoreClient* client)
{
    fWidth = right - left;
    fHeight = bottom - top;
    fBounds = TKRRect(left, top, right, bottom);
    fFormat = format;
    SetVisible(true);
    // Declared outside the block so that a newly made client stays referenced until fClient has
    // taken it.
    TKRCountedPtr<TKRTileStoreClient> own;
    if (!client) {
        KRGetTileStore()->NewClient(own);
        client = own.Get();
    }
    fClient = client;
    fScratch = scratch;
    // SetColourMode also empties the image, but announces each removal. Emptying it silently first
    // leaves nothing to announce.
    RemoveAllChannels(false);
    // Must be set before SetColourMode, whose first AddChannel would otherwise take bounds,
    // format, client and scratch file from the channel instead of keeping those given here.
    fLaidOut = 1;
    SetColourMode(mode);
}

KRErr TKRImage::GetBounds(TKRRect& out)
{
    out = fBounds;
    return KRNoErr;
}

// Changes the image's own rectangle and size and posts the change; the channels stay where they
// are. ShiftBounds is the call that moves both.
KRErr TKRImage::SetBounds(const TKRRect& bounds)
{
    fBounds = bounds;
    fWidth = bounds.right - bounds.left;
    fHeight = bounds.bottom - bounds.top;
    PostAttribute(KRChangeBounds, nullptr);
    return KRNoErr;
}

// The whole int32_t range, whatever the current bounds. Its width doesn't fit in an int32_t, so
// right minus left must not be computed on it in that type.
KRErr TKRImage::GetMaximumBounds(TKRRect& out)
{
    out = TKRRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    return KRNoErr;
}

KRErr TKRImage::SetBoundsFromEdges(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return SetBounds(TKRRect(left, top, right, bottom));
}

// Bytes for one channel at the image's own sample size: 1000 by 500 at 2 bytes gives 1,000,000.
// The arithmetic is unsigned 32-bit and wraps at 4 GiB.
uint32_t TKRImage::ByteCount(int32_t width, int32_t height)
{
    return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) *
           static_cast<uint32_t>(fFormat.bytesPerSample);
}

void TKRImage::PostAttribute(uint32_t kind, IKRUnknown* data)
{
    KRGetChangeManager()->PostChange(fAttributes, kind, data);
}

KRErr TKRImage::GetContentChannel(TKRCountedPtr<IChangeChannel>* out)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtrOut<IChangeChannel>(out).Assign(fContent.Get());
    return KRNoErr;
}

KRErr TKRImage::GetAttributeChannel(TKRCountedPtr<IChangeChannel>* out)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtrOut<IChangeChannel>(out).Assign(fAttributes.Get());
    return KRNoErr;
}

// Bit i of the mask stands for the channel at index i, the same numbering as in GetRGBMask,
// GetCMYKMask and GetAlphaMask.
KRErr TKRImage::PostContentChange(const TKRRect& rect, uint32_t mask)
{
    TKRCountedPtr<TKRChangeRecord> record;
    TKRChangeRecord::Create(record, rect, AsImage(), mask);
    KRGetChangeManager()->PostChange(fContent, KRChangeContent, record->AsRecord());
    return KRNoErr;
}

void TKRImage::GetName(TKRString& out) { out = fName; }
void TKRImage::SetName(const TKRString& name) { fName = name; }

void TKRImage::SetVisible(bool visible)
{
    const uint8_t value = visible ? 1 : 0;
    // Setting the same state again posts nothing.
    if (value == fVisible)
        return;
    fVisible = value;
    PostAttribute(KRChangeVisible, AsImage());
}

IKRImage* TKRImage::SetLocked(uint32_t value)
{
    fLocked = value;
    return this;
}

KRErr TKRImage::ShiftBounds(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return KRNoErr;
    // Channels for which From returns null are passed over.
    for (uint32_t i = 0; i < fChannels.GetCount(); ++i)
        if (TKRImageChannel* channel = TKRImageChannel::From(fChannels[i]))
            channel->Shift(dx, dy);
    const TKRRect old = fBounds;
    TKRRect moved = old;
    moved.Offset(dx, dy);
    SetBounds(moved);
    // One bit per channel, so 4 channels give 0xF. Shifting a 32-bit value by 32 is undefined,
    // hence the separate case for 32 channels or more.
    const uint32_t all =
        fChannels.GetCount() >= 32 ? 0xFFFFFFFFu : (1u << fChannels.GetCount()) - 1;
    const int32_t half = fWidth / 2;
    // A small move posts one rectangle covering old and new place; a large one posts two, to spare
    // listeners the area between. With bounds 0, 0, 400, 300, a shift by 50, 20 posts 0, 0, 450,
    // 320, while a shift by 250, 0 posts both rectangles apart.
    if (std::abs(dx) < half && std::abs(dy) < half) {
        TKRRect both = old;
        both.Union(moved);
        PostContentChange(both, all);
    } else {
        PostContentChange(old, all);
        PostContentChange(moved, all);
    }
    return KRNoErr;
}

// ---- the storage side

uint32_t TKRImage::BeginChange() { return fClient ? fClient->BeginChange() : 0; }
void TKRImage::EndChange()
{
    if (fClient)
        fClient->EndChange();
}
void TKRImage::DiscardBefore(uint32_t version)
{
    if (fClient)
        fClient->DiscardBefore(version);
}
void TKRImage::RevertTo(uint32_t version)
{
    if (fClient)
        fClient->RevertTo(version);
}
uint32_t TKRImage::GetCurrentVersion() { return fClient ? fClient->GetCurrentVersion() : 0; }
void TKRImage::SetCurrentVersion(uint32_t version)
{
    if (fClient)
        fClient->SetCurrentVersion(version);
}

void TKRImage::ChannelChanged(IChangeChannel*, uint32_t, IKRUnknown*) {}

// ---- channels

TKRTileFormat TKRImage::FormatFor(uint8_t bitsPerSample) const
{
    TKRTileFormat format = fFormat;
    if (bitsPerSample)
        format.SetBitsPerSample(bitsPerSample);
    return format;
}

// Creates a zero-filled channel with the image's bounds and storage, but doesn't add it; that is
// left to the caller, through AddChannel.
KRErr TKRImage::NewChannelOfKind(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                                 uint8_t bitsPerSample)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtr<TKRImageChannel> channel;
    TKRImageChannel::Create(channel, AsImage());
    channel->Layout(fBounds, id, fClient, fScratch, FormatFor(bitsPerSample));
    channel->FillZero();
    TKRCountedPtrOut<IKRImageChannel>(out).Assign(channel->AsChannel());
    return KRNoErr;
}

KRErr TKRImage::NewConvertedChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                                    uint8_t bitsPerSample)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtr<TKRProviderChannel> channel;
    // The provider is chosen by the image's present mode: a CMYK image gets the one for true,
    // which matches the listener AddMissingSet registers when it adds RGB channels to such an
    // image.
    TKRProviderChannel::Create(channel, AsImage(), KRGetConversionProvider(IsCMYK()));
    channel->LayoutPartial(fBounds, id, fClient, fScratch, FormatFor(bitsPerSample), false);
    TKRCountedPtrOut<IKRImageChannel>(out).Assign(channel->AsChannel());
    return KRNoErr;
}

KRErr TKRImage::NewChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                           uint8_t bitsPerSample)
{
    return NewConvertedChannel(id, out, bitsPerSample);
}

KRErr TKRImage::GetChannel(uint32_t index, TKRCountedPtr<IKRImageChannel>* out)
{
    if (!out)
        return KRErrNullPointer;
    if (index >= fChannels.GetCount())
        return KRErrWrongState;
    TKRCountedPtrOut<IKRImageChannel>(out).Assign(fChannels[index]);
    return KRNoErr;
}

KRErr TKRImage::AddChannel(IKRImageChannel* channel)
{
    if (!channel)
        return KRErrNullPointer;
    if (!fLaidOut) {
        // The first channel gives an image without geometry its own.
        TKRRect bounds;
        channel->GetBounds(bounds);
        fBounds = bounds;
        fWidth = bounds.right - bounds.left;
        fHeight = bounds.bottom - bounds.top;
        // For a channel of another implementation From gives null, and only the bounds are taken
        // over.
        if (TKRImageChannel* own = TKRImageChannel::From(channel)) {
            fFormat = own->GetFormat();
            fClient = own->GetClient();
            fScratch = own->GetScratchFile();
        }
        fLaidOut = 1;
    }
    TKRChannelID id;
    channel->GetIdentifier(id);
    // Instance 0 asks for the first free number of its kind. If 9, 1 is already held, a channel 9,
    // 0 finds 1 taken and becomes 9, 2. Any other instance is kept as given, even when it repeats
    // one already held.
    if (id.instance == 0) {
        int32_t instance = 1;
        while (CountChannels(TKRChannelID(id.kind, instance)) != 0)
            ++instance;
        id.instance = instance;
        channel->SetIdentifier(id);
    }
    fChannels.Append(channel);
    // The array holds plain pointers, so the image's reference is counted by hand; RemoveChannel
    // and RemoveAllChannels release it.
    channel->AddRef();
    PostAttribute(KRChangeChannelAdded, channel);
    RebuildIndexCaches();
    return KRNoErr;
}

// Matches by pointer, not by identifier, and returns an error when the image doesn't hold the
// channel.
KRErr TKRImage::RemoveChannel(IKRImageChannel* channel)
{
    for (uint32_t i = 0; i < fChannels.GetCount(); ++i) {
        if (fChannels[i] != channel)
            continue;
        fChannels.RemoveElements(i, 1);
        KRGetChangeManager()->PostChangeToID(KRRemovedChannelsID, KRChangeChannelRemoved, channel);
        RebuildIndexCaches();
        // Released last, because the posted change still carries the channel and this may be the
        // final reference.
        channel->Release();
        return KRNoErr;
    }
    return KRErrNoImplementation;
}

void TKRImage::RemoveAllChannels(bool announce)
{
    // Works from the end, so no remaining element has to move. Each pass removes one entry on
    // either path, which ends the loop.
    while (fChannels.GetCount() > 0) {
        IKRImageChannel* last = fChannels[fChannels.GetCount() - 1];
        if (announce) {
            RemoveChannel(last);
            continue;
        }
        fChannels.RemoveElements(fChannels.GetCount() - 1, 1);
        last->Release();
    }
    RebuildIndexCaches();
}

KRErr TKRImage::NewChannelIterator(TKRCountedPtr<IKRChannelIterator>* out)
{
    if (!out)
        return KRErrNullPointer;
    TKRChannelIterator::Create(out, AsImage());
    return KRNoErr;
}

// Kind and instance must both match, so a result above 1 means that the same identifier was added
// more than once.
uint16_t TKRImage::CountChannels(const TKRChannelID& id)
{
    uint16_t count = 0;
    for (uint32_t i = 0; i < fChannels.GetCount(); ++i) {
        TKRChannelID held;
        fChannels[i]->GetIdentifier(held);
        if (held == id)
            ++count;
    }
    return count;
}

KRErr TKRImage::FindChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out)
{
    if (!out)
        return KRErrNullPointer;
    for (uint32_t i = 0; i < fChannels.GetCount(); ++i) {
        TKRChannelID held;
        fChannels[i]->GetIdentifier(held);
        if (held == id) {
            TKRCountedPtrOut<IKRImageChannel>(out).Assign(fChannels[i]);
            return KRNoErr;
        }
    }
    // The braces matter: with parentheses this statement would declare a variable named out
    // instead of building a temporary on the caller's slot.
    TKRCountedPtrOut<IKRImageChannel>{out};
    return KRErrNoImplementation;
}

// Stops at the first identifier not found: earlier slots hold indices, that one holds
// KRMissingChannel and later ones are untouched. Callers should use the results only on KRNoErr.
KRErr TKRImage::FindChannelIndices(const TKRChannelID* ids, uint16_t* out, uint32_t count)
{
    if (!ids || !out)
        return KRErrNullPointer;
    for (uint32_t n = 0; n < count; ++n) {
        out[n] = KRMissingChannel;
        for (uint32_t i = 0; i < fChannels.GetCount() && out[n] == KRMissingChannel; ++i) {
            TKRChannelID held;
            fChannels[i]->GetIdentifier(held);
            if (held == ids[n])
                out[n] = static_cast<uint16_t>(i);
        }
        if (out[n] == KRMissingChannel)
            return KRErrWrongState;
    }
    return KRNoErr;
}

// Must run after every change to fChannels, since removing a channel shifts the indices behind it.
// A CMYK image with alpha gets fCMYKA 1, 2, 3, 4, 0; a plain RGB image gets fRGBA 0, 1, 2, -1.
// Only instance 1 of each kind counts.
void TKRImage::RebuildIndexCaches()
{
    // With all four of a set, or the colours alone without the alpha, or nothing.
    uint16_t found[5];
    if (FindChannelIndices(kRGBA, found, 4) == KRNoErr) {
        for (int i = 0; i < 4; ++i)
            fRGBA[i] = static_cast<int16_t>(found[i]);
    } else {
        fRGBA[3] = -1;
        const bool colours = FindChannelIndices(kRGBA, found, 3) == KRNoErr;
        for (int i = 0; i < 3; ++i)
            fRGBA[i] = colours ? static_cast<int16_t>(found[i]) : int16_t(-1);
    }
    if (FindChannelIndices(kCMYKA, found, 5) == KRNoErr) {
        for (int i = 0; i < 5; ++i)
            fCMYKA[i] = static_cast<int16_t>(found[i]);
    } else {
        fCMYKA[4] = -1;
        const bool colours = FindChannelIndices(kCMYKA, found, 4) == KRNoErr;
        for (int i = 0; i < 4; ++i)
            fCMYKA[i] = colours ? static_cast<int16_t>(found[i]) : int16_t(-1);
    }
}

// Replaces all channels with the new mode's, discarding their pixels. A mode without a row in
// kModes leaves the image empty and still returns KRNoErr.
KRErr TKRImage::SetColourMode(int32_t mode)
{
    fMode = mode;
    RemoveAllChannels(true);
    const TModeRow* row = RowOf(mode);
    if (!row)
        return KRNoErr;
    for (int32_t i = 0; i < row->count; ++i) {
        TKRCountedPtr<IKRImageChannel> channel;
        const KRErr made = NewChannelOfKind(TKRChannelID(row->kinds[i], 1), &channel, 0);
        if (made != KRNoErr)
            return made;
        AddChannel(channel);
        // Without filling, the channel keeps the zeros from NewChannelOfKind.
        if (!fFillsNewChannels)
            continue;
        channel->SetVisible(true);
        const int32_t kind = row->kinds[i];
        if (kind >= KRChannelRed && kind <= KRChannelBlue)
            channel->Fill(kNewColourSample);
        else if (kind >= KRChannelCyan && kind <= KRChannelBlack)
            channel->Fill(0);
        else
            channel->Clear();
    }
    fColourChannels = row->colours;
    return KRNoErr;
}

KRErr TKRImage::Clone(TKRCountedPtr<IKRImage>* out)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtr<TKRImage> copy;
    Create(copy);
    copy->fWidth = fWidth;
    copy->fHeight = fHeight;
    copy->fBounds = fBounds;
    copy->fColourChannels = fColourChannels;
    copy->fMode = fMode;
    copy->fFormat = fFormat;
    copy->fScratch = fScratch;
    copy->fClient = fClient;
    copy->fName = fName;
    copy->fVisible = fVisible;
    copy->fFlagA = fFlagA;
    copy->fFlagB = fFlagB;
    copy->fLaidOut = fLaidOut;
    copy->fLocked = fLocked;
    copy->fSampleValue = fSampleValue;
    copy->fResolution = fResolution;
    // The copy's fields are set first, so that fLaidOut keeps AddChannel from replacing them with
    // the channel's. If a duplicate fails, the counted pointer drops the half-built copy and out
    // is left alone.
    for (uint32_t i = 0; i < fChannels.GetCount(); ++i) {
        TKRCountedPtr<IKRImageChannel> channel;
        const KRErr status = fChannels[i]->DuplicateWithStorage(&channel, fClient);
        if (status != KRNoErr)
            return status;
        copy->AddChannel(channel);
    }
    TKRCountedPtrOut<IKRImage>(out).Assign(copy->AsImage());
    return KRNoErr;
}

// ---- colour sets added on demand

KRErr TKRImage::AddMissingSet(bool cmyk)
{
    uint8_t& added = cmyk ? fCMYKAdded : fRGBAdded;
    if ((cmyk ? IsCMYK() : IsRGB()) || added)
        return KRNoErr;
    // The destructor reads this flag to decide which listeners to remove, so it must be set
    // whenever they are registered.
    added = 1;
    // The RGB set is the CMYK images' provider's to compute, the CMYK set the other's.
    IChangeListener* listener = KRGetConversionListener(!cmyk);
    fContent->AddListener(listener);
    fAttributes->AddListener(listener);
    const TKRChannelID* ids = cmyk ? kCMYKA : kRGBA;
    for (int i = 0; i < (cmyk ? 4 : 3); ++i) {
        if (CountChannels(ids[i]) != 0)
            continue;
        TKRCountedPtr<IKRImageChannel> channel;
        const KRErr made = NewConvertedChannel(ids[i], &channel, 0);
        if (made != KRNoErr)
            return made;
        AddChannel(channel);
    }
    return KRNoErr;
}

KRErr TKRImage::AddMissingRGBChannels() { return AddMissingSet(false); }
KRErr TKRImage::AddMissingCMYKChannels() { return AddMissingSet(true); }

// ---- the sets' indices and masks

uint32_t TKRImage::GetRGBMask()
{
    uint32_t mask = 0;
    for (int i = 0; i < 3; ++i)
        if (fRGBA[i] >= 0)
            mask |= 1u << fRGBA[i];
    return mask;
}

uint32_t TKRImage::GetCMYKMask()
{
    uint32_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (fCMYKA[i] >= 0)
            mask |= 1u << fCMYKA[i];
    return mask;
}

uint32_t TKRImage::GetAlphaMask()
{
    // Both caches refer to the same alpha, kind 9 instance 1, so when both are set it doesn't
    // matter which is read.
    const int16_t alpha = fRGBA[3] >= 0 ? fRGBA[3] : fCMYKA[4];
    return alpha >= 0 ? 1u << alpha : 0;
}

namespace {

// Copies until it meets an absent index. For an RGB image without alpha, GetRGBAIndices writes 0,
// 1, 2 and then fails, so out may be partly written on an error.
KRErr CopyIndices(const int16_t* from, int16_t* out, int count)
{
    if (!out)
        return KRErrNullPointer;
    for (int i = 0; i < count; ++i) {
        if (from[i] < 0)
            return KRErrNoImplementation;
        out[i] = from[i];
    }
    return KRNoErr;
}

} // namespace

KRErr TKRImage::GetRGBIndices(int16_t out[3]) { return CopyIndices(fRGBA, out, 3); }
KRErr TKRImage::GetRGBAIndices(int16_t out[4]) { return CopyIndices(fRGBA, out, 4); }
KRErr TKRImage::GetCMYKIndices(int16_t out[4]) { return CopyIndices(fCMYKA, out, 4); }
KRErr TKRImage::GetCMYKAIndices(int16_t out[5]) { return CopyIndices(fCMYKA, out, 5); }
