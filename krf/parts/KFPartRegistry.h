// Part classes by name, and part trees as token text. Every part class a record may
// name is announced by one static registration object (TClassRegister<T>) that binds
// the class name to the code creating the class. A part record is a 'PCls' block
// holding the class name the part was read under ('ClsN'), its extension code ('PExt')
// and the registered class that implements it ('RClN'), then the part's own section.
// The reader that turns a record back into a part comes from a replaceable factory, so
// that a program can read the classes it does not implement as their ancestors.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRFixedString.h"
#include "KRStreamBased.h"
#include "core/KFCode.h"
#include "parts/KFLeafPart.h"

class TClassRegistry;

// Where the registry's and the part streams' errors are raised from.
constexpr const char* KFPartRegistrySourcePath = "krf/KFPartRegistry";

// How far part records may nest: far beyond any real window, and few enough that
// reading never exhausts the stack. A deeper record is a format error.
constexpr int32_t KFMaxPartNesting = 256;

// No part could be created for a class name.
constexpr KRErr KFErrPartNotCreated = KRErrClassNotRegistered;

// The lines the registry and the part streams name.
enum : int32_t {
    KFPartRegistryLineTable = 210,
    KFPartRegistryLineTableWithFlag = 222,
    KFPartRegistryLineDefaultPart = 304,
    KFPartRegistryLineScanFirst = 117,
    KFPartRegistryLineScanToken = 125,
    KFPartRegistryLineReadBlock = 502,
};

// The alert shown for a record whose class cannot be created: the class name is its
// first parameter.
constexpr int16_t KFPartAlertListID = 10005;
constexpr int16_t KFPartAlertNoClassIndex = 17;

// Stores a new default instance of a class in the cell, releasing what it held.
typedef void (*KFPartFactory)(TKRCountedPtr<TKFLeafPart>* out);

// ---- the registry

// The registry's process-wide state: the table of 256 buckets, made by the first
// registration and freed with the last, and the count of live registrations.
struct TKFClassRegistryTable;
struct TKFClassRegistryState {
    TKFClassRegistryTable* table;
    int32_t count;
};

// Installs another registry state (null: the process-wide one) and answers the one
// installed before. Registrations made while a state is installed must end before it
// is taken out again; tests use it to watch the table come and go on its own.
TKFClassRegistryState* KFSetClassRegistryState(TKFClassRegistryState* state);
const TKFClassRegistryState& KFGetClassRegistryState();

class TClassRegistry {
public:
    // Creates the table when none exists and counts the registration; the derived
    // registration names itself and calls Register.
    TClassRegistry();
    explicit TClassRegistry(bool enabled);
    // Uncounts the registration; the last one frees the table. The registration stays
    // in its bucket: registrations are static objects that end together at exit.
    ~TClassRegistry();
    TClassRegistry(const TClassRegistry&) = delete;
    TClassRegistry& operator=(const TClassRegistry&) = delete;

    // Releases what out holds, creates a part of the class and reads its data from
    // the stream when it was created.
    virtual void CreatePart(TKRiostream& stream, TKRCountedPtr<TKFLeafPart>* out) = 0;
    virtual KFPartFactory GetFactory() = 0;

    // Appends the registration to the bucket of its current name.
    static void Register(TClassRegistry* registration);
    // Moves the registration from the bucket of its current name to that of the new
    // one, which is stored upper-cased.
    void SetClassName(const TKRString& name);

    // Upper-cased, at most 255 bytes.
    const TKRString255& GetClassName() const { return fClassName; }
    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool enabled) { fEnabled = enabled; }

protected:
    // The name as given, upper-cased in place.
    void SetUpperCasedName(const TKRString& name);
    void SetUpperCasedName(const char* name);

private:
    TKRString255 fClassName;
    bool fEnabled;
};

// Creates a part of the first enabled registration of the name (compared without
// regard to case) and reads it from the stream; KFErrPartNotCreated when that
// registration creates nothing. No registration: out stays null and nothing is
// raised. The extension code takes no part in the lookup.
void KFCreateRegisteredPart(const TKRString& className, int32_t extension, TKRiostream& stream,
                            TKRCountedPtr<TKFLeafPart>* out);
// A default instance of the first registration of the name, enabled or not; a
// registration that creates nothing raises KRErrBadParameter. No registration:
// KFErrPartNotCreated when mustExist, else out stays null.
void KFCreateDefaultPart(const TKRString& className, int32_t extension,
                         TKRCountedPtr<TKFLeafPart>* out, bool mustExist);

// A default instance of the first enabled registration of the name, for a caller that
// only looks at it; a registration that creates nothing raises KRErrBadParameter. No
// enabled registration: KFErrPartNotCreated when mustExist, else out stays null.
void KFFindClassRegistry(const TKRString& className, int32_t extension,
                         TKRCountedPtr<TKFLeafPart>* out, bool mustExist);

// Every registration, bucket by bucket and in registration order within a bucket.
void KFListClassRegistrations(TKRArray<TClassRegistry*>& out);
// The registrations of one name in lookup order.
void KFFindClassRegistrations(const TKRString& className, TKRArray<TClassRegistry*>& out);

// Binds a class name to part class T, which brings its name (T::kClassName, the text
// its GetClassName answers) and its factory (static T::Create(TKRCountedPtr<T>&)).
template <class T> class TClassRegister : public TClassRegistry {
public:
    TClassRegister()
    {
        SetUpperCasedName(T::kClassName);
        Register(this);
    }
    explicit TClassRegister(bool enabled) : TClassRegistry(enabled)
    {
        SetUpperCasedName(T::kClassName);
        Register(this);
    }
    // An alias: the class under a further name.
    TClassRegister(const TKRString& name, bool enabled) : TClassRegistry(enabled)
    {
        SetUpperCasedName(name);
        Register(this);
    }
    // The same for a static registration, which makes no string object.
    TClassRegister(const char* name, bool enabled) : TClassRegistry(enabled)
    {
        SetUpperCasedName(name);
        Register(this);
    }

    void CreatePart(TKRiostream& stream, TKRCountedPtr<TKFLeafPart>* out) override
    {
        *out = nullptr;
        TKRCountedPtr<T> part;
        T::Create(part);
        *out = static_cast<TKFLeafPart*>(part.Get());
        if (out->Get())
            KFReadPart(out->Get(), stream);
    }

    KFPartFactory GetFactory() override { return &Factory; }

private:
    static void Factory(TKRCountedPtr<TKFLeafPart>* out)
    {
        TKRCountedPtr<T> part;
        T::Create(part);
        *out = static_cast<TKFLeafPart*>(part.Get());
    }
};

// ---- reading and writing part records

// Reads one part record: the 'PCls' block, with the part created through the
// registry once both names are known.
class TKFPartReader : public TKRStreamBased {
public:
    TKFPartReader();
    // Readers are not counted: whoever creates one deletes it.
    virtual ~TKFPartReader();
    TKFPartReader(const TKFPartReader&) = delete;
    TKFPartReader& operator=(const TKFPartReader&) = delete;

    // One raw token; only a 'PCls' block is read further.
    void ReadBlock(TKRiostream& stream) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // Creates the part of the record into the reader's part; the registration reads
    // the part's own block from the same stream.
    virtual void CreatePart(TKRiostream& stream);

    // The part (null when none was created), with a reference of the caller's own.
    void GetPart(TKRCountedPtr<TKFLeafPart>& out);

    const TKRString255& GetRecordClassName() const { return fClassName; }
    const TKRString255& GetRecordAncestorName() const { return fAncestorName; }
    int32_t GetRecordExtension() const { return static_cast<int32_t>(fExtension); }

protected:
    TKRString255 fClassName;
    bool fClassNameRead;
    TKRString255 fAncestorName;
    bool fAncestorNameRead;
    uint32_t fExtension;
    TKRCountedPtr<TKFLeafPart> fPart;
};

// Writes one part record.
class TKFPartWriter : public TKRStreamBased {
public:
    explicit TKFPartWriter(TKFLeafPart* part);
    ~TKFPartWriter();
    TKFPartWriter(const TKFPartWriter&) = delete;
    TKFPartWriter& operator=(const TKFPartWriter&) = delete;

    void WriteTokens(TKRiostream& stream) override;

private:
    TKRCountedPtr<TKFLeafPart> fPart;
};

// The process-wide hook through which every read of a part record gets its reader:
// a new reader owned by the caller (null when none could be made). Null gives the
// framework's own TKFPartReader.
typedef TKFPartReader* (*KFPartReaderFactory)();
extern KFPartReaderFactory g_KFPartReaderFactory;

// The hook's product, else a new TKFPartReader.
TKFPartReader* KFCreatePartReader();

// One part record; out is null when the record does not start with 'PCls'. A class
// that cannot be created shows the alert and raises KFErrPartNotCreated; a record
// nested more than KFMaxPartNesting deep raises KRErrBadFormat.
TKRiostream& KFReadPartFromStream(TKRiostream& stream, TKRCountedPtr<TKFLeafPart>& out);
// One part record, or nothing for a part that is not persistent.
TKRiostream& KFWritePartToStream(TKRiostream& stream, TKFLeafPart* part);
// The names and the extension of a record without creating the part: true when both
// names were read. The stream is left inside the record.
bool KFScanPartRecordHeader(TKRiostream& stream, TKRString& className, TKRString& ancestorName,
                            uint32_t& extension);
// A part tree from the resource of the type and id, in the current resource file only
// or in the whole chain, with the companion's strings when the resource has them. A
// missing resource leaves out null and raises nothing.
void KFLoadPartFromResource(uint32_t type, int16_t id, TKRCountedPtr<TKFLeafPart>* out,
                            bool currentFileOnly);
