/*
 * Registers a colour-model family and one class with the component server, from a resource file
 * built on the spot, and takes them down again. Make goes to the server with the file and creates
 * a model for the one identifier it knows. A server must exist before the registration, so the
 * constructor makes one if needed.
 */
#include "quillmark/core/QMColourModelSupport.h"

#include "KRDynamicString.h"
#include "componentserver/ComponentServer.h"
#include "sharedimplementation/ParameterComponent.h"

namespace qmtest {

namespace {

constexpr KRTestGuid kGuid = {kTestModelClass, 0x7E57, 0xC0DE, {9, 8, 7, 6, 5, 4, 3, 2}};

void Make(const KRInterfaceId& identifier, TKRCountedPtr<IKRBuiltInImplementation>& out)
{
    if (identifier == KRInterfaceIdOf(kGuid))
        TKRCountedPtrOut<IKRBuiltInImplementation>(&out).AdoptNew(new TestColourModel);
}

} // namespace

ColourModelFamily::ColourModelFamily(const KRTempFolder& folder)
{
    // Noted before a server is made: afterwards one exists either way, and the destructor could
    // not tell whose it is.
    fOwnServer = KRGetComponentServer() == nullptr;
    TComponentServer* server = fOwnServer ? KRCreateComponentServer() : KRGetComponentServer();
    server->RegisterFamily(TKRString63("Colour models"), nullptr, kColourModelFamily,
                           TDataComponent::Create, kTestModelClass, -1, 1, false);
    KRTestCOMP record;
    record.familyId = kColourModelFamily;
    record.classId = kTestModelClass;
    record.name = "Test RGB";
    record.classVersion = 1;
    ResourceFileBuilder resources;
    resources.Add(FourCC("COMP"), 3000, KRCOMPBytes(record));
    resources.Add(FourCC("GUID"), 3000, KRGuidResourceBytes(kGuid, kGuid));
    resources.Add(FourCC("PMap"), 3000, std::vector<uint8_t>());
    fFile =
        std::make_unique<KRScopedResourceImage>(folder / "colourmodels.rsrc", resources.Build());
    server->RegisterFromResourceFile(fFile->Get(), &Make);
}

ColourModelFamily::~ColourModelFamily()
{
    if (fOwnServer)
        KRDeleteComponentServer();
    // Comes after the deletion above, so a server made here is gone before the file it registered
    // from.
    fFile.reset();
}

} // namespace qmtest
