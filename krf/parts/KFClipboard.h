// Clippings, items of data typed by a four-character flavour, and the framework
// clipboard: it holds what the program put there, answers requests for a flavour,
// converts between flavours and keeps in step with the system's clipboard (text and
// images go out when the program is deactivated, and come in first when another
// program has written there since).
#pragma once

#include <cstdint>
#include <vector>

#include "KRArray.h"
#include "KRClipboard.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"

class TKROffscreen;
class TKRString;

constexpr uint32_t KFFlavorAny = 0x2A2A2A2A;    // '****'
constexpr uint32_t KFFlavorText = 0x74657874;   // 'text'
constexpr uint32_t KFFlavorPixels = 0x7069786C; // 'pixl'
constexpr uint32_t KFFlavorImage = 0x696D6167;  // 'imag'
constexpr uint32_t KFFlavorParts = 0x70617274;  // 'part'

class IKFClipping : public IKRUnknown {
public:
    virtual uint32_t GetFlavor() = 0;
    virtual void* GetData() = 0;
    virtual uint32_t GetDataSize() = 0;
    // The flavour Convert makes.
    virtual uint32_t GetConvertedFlavor() = 0;
    virtual bool Convert(TKRCountedPtr<IKFClipping>& out, uint32_t options) = 0;

protected:
    ~IKFClipping() = default;
};

// Modes of SetData.
enum : uint32_t {
    KFClippingCopy = 1,    // copy the bytes into a block of the clipping's own
    KFClippingKeep = 2,    // keep the caller's pointer; the clipping never frees it
    KFClippingNoBytes = 4, // nothing to copy; as a copy
};

class TKFClipping : public TKRCountedObject, public IKFClipping {
public:
    TKFClipping();
    // Raises as SetData.
    TKFClipping(uint32_t flavor, const void* data, uint32_t size, uint32_t mode);
    ~TKFClipping() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    uint32_t GetFlavor() override { return fFlavor; }
    void* GetData() override { return fData; }
    uint32_t GetDataSize() override { return fSize; }
    uint32_t GetConvertedFlavor() override { return KFFlavorAny; }
    bool Convert(TKRCountedPtr<IKFClipping>& out, uint32_t options) override;

    // A mode without any of the three bits raises KRErrInvalidSocketArgument (the
    // invalid-argument code), a failed copy KRErrOutOfMemory.
    void SetData(uint32_t flavor, const void* data, uint32_t size, uint32_t mode);

protected:
    uint32_t fFlavor;
    void* fData;
    uint32_t fSize;
    uint8_t fOwnsData;
};

// Flat bytes that stand for themselves: converted, it answers itself.
class TKFFlatClipping : public TKFClipping {
public:
    using TKFClipping::TKFClipping;
    uint32_t GetConvertedFlavor() override { return fFlavor; }
    bool Convert(TKRCountedPtr<IKFClipping>& out, uint32_t options) override;
};

// Turns a clipping of one flavour into another.
class TKFClipboardTranslator {
public:
    // Works from toFlavor back to fromFlavor too.
    static constexpr uint32_t kBothWays = 2;

    TKFClipboardTranslator(uint32_t fromFlavor, uint32_t toFlavor, uint32_t flags)
        : fFromFlavor(fromFlavor), fToFlavor(toFlavor), fFlags(flags)
    {
    }
    virtual ~TKFClipboardTranslator() = default;
    virtual void Translate(IKFClipping* source, uint32_t flavor,
                           TKRCountedPtr<IKFClipping>& out) = 0;

    uint32_t fFromFlavor;
    uint32_t fToFlavor;
    uint32_t fFlags;
};

class IKFClipboard : public IKRUnknown {
public:
    virtual void Clear() = 0;
    virtual bool SetClipping(IKFClipping* clipping, uint32_t options) = 0;
    virtual bool AddClipping(IKFClipping* clipping, uint32_t options) = 0;
    // 0, or KRErrClipboard when no clipping of the flavour can be had; options bit 1
    // lets translators make one.
    virtual KRErr GetClipping(uint32_t flavor, TKRCountedPtr<IKFClipping>& out,
                              uint32_t options) = 0;
    // Appends the flavours to be had that the list does not hold yet.
    virtual void GetFlavors(TKRArray<uint32_t>& flavors, bool includeTranslations) = 0;

protected:
    ~IKFClipboard() = default;
};

// The system clipboard as the framework clipboard reaches it: tests put another
// program behind it.
struct KFClipboardSystem {
    bool (*hasText)();
    bool (*hasImage)();
    KRErr (*getOwner)(KRClipboardOwner& owner);
    KRErr (*readText)(TKRString& text, KRClipboardOwner& owner);
    KRErr (*writeText)(const TKRString& text, KRClipboardOwner& owner);
    KRErr (*readImage)(TKROffscreen*& image, KRClipboardOwner& owner);
    KRErr (*writeImage)(TKROffscreen* image, KRClipboardOwner& owner);
};
// Installs the calls (null: the system's own) and answers the ones installed before.
const KFClipboardSystem* KFSetClipboardSystem(const KFClipboardSystem* system);

class TKFClipboard : public TKRCountedObject, public IKFClipboard {
public:
    TKFClipboard();
    ~TKFClipboard() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    void Clear() override;
    bool SetClipping(IKFClipping* clipping, uint32_t options) override;
    bool AddClipping(IKFClipping* clipping, uint32_t options) override;
    KRErr GetClipping(uint32_t flavor, TKRCountedPtr<IKFClipping>& out, uint32_t options) override;
    void GetFlavors(TKRArray<uint32_t>& flavors, bool includeTranslations) override;

    // With synchronise clear nothing is exchanged with the system's clipboard.
    virtual void HandleApplicationSwitch(bool becomingActive, bool synchronise);
    // The text or image goes to the system's clipboard.
    void ExportToSystem();

    // The clipboard keeps the translator and deletes it.
    void AddTranslator(TKFClipboardTranslator* translator);
    bool SystemIsNewer() const { return fSystemIsNewer != 0; }
    uint32_t GetContentCount() const { return static_cast<uint32_t>(fContents.size()); }

    IKFClipboard* AsInterface() { return this; }

private:
    std::vector<TKRCountedPtr<IKFClipping>> fContents;
    std::vector<TKFClipboardTranslator*> fTranslators;
    KRClipboardOwner fSystemOwner = nullptr;
    uint8_t fSystemIsNewer = 1;
};

// A new empty clipboard into out (what out held is released).
void KFNewClipboard(TKRCountedPtr<TKFClipboard>& out);
void KFNewClipping(TKRCountedPtr<TKFClipping>& out, uint32_t flavor, const void* data,
                   uint32_t size, uint32_t mode);
void KFNewFlatClipping(TKRCountedPtr<TKFFlatClipping>& out, uint32_t flavor, const void* data,
                       uint32_t size, uint32_t mode);
