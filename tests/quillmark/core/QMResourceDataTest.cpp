// The program's resource data: the built "Quillmark.dat" holds what its text sources
// say, its part trees load and write back byte for byte with their controls, and the
// builder refuses a bad source naming the file and the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KRColorIcon.h"
#include "KRCursor.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRGraphicContext.h"
#include "KRMenuBar.h"
#include "KRMenuResource.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRSharedResource.h"
#include "KRSheetRecords.h"
#include "KRUIImage.h"
#include "KRstrstream.h"
#include "ResourceSource.h"
#include "browser/BrowserContentPart.h"
#include "browser/BrowserDialog.h"
#include "browser/CommonBrowserPart.h"
#include "browser/KFNewOptions.h"
#include "browser/PresetPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFCircularSliderPart.h"
#include "controls/KFLinearSliderPart.h"
#include "controls/KFRadioPart.h"
#include "core/QMClassRegistrations.h"
#include "lists/KFScrollPart.h"
#include "lists/KFScrollbarPart.h"
#include "menus/KFMenuPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFScalableImage.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRUIImageFile.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFAlert.h"
#include "windows/KFDialogoidPart.h"

namespace qmresourcedatatest {

using records::Bytes;
using records::Code;

// A file that cannot be opened and an empty file both give an empty string, so a caller that needs
// the text has to check for that itself.
std::string ReadWhole(const std::string& path)
{
    std::string text;
    // Binary mode keeps CR LF pairs as they are on Windows, where text mode would turn them into
    // single line feeds and the text would no longer be the file's bytes.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return text;
    char buffer[4096];
    size_t n = 0;
    // Each pass appends just the n bytes it read, so a short last block adds nothing stale from
    // the buffer. A read error ends the loop like the end of the file does.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Each name is appended directly to QM_RESOURCE_SOURCES, which therefore has to end in a path
// separator. A new source must be entered here too: the test that counts resources fails when the
// built file holds resources from a source that is not listed.
const char* const kSources[] = {
    "about.txt",
    "alerts.txt",
    "bodypart.txt",
    "browser.txt",
    "buttons.txt",
    "choosers.txt",
    "colourpickers.txt",
    "componentexplorer.txt",
    "componenttexts.txt",
    "componenttree.txt",
    "componentui.txt",
    "controlimages.txt",
    "credits.txt",
    "database.txt",
    "desktop.txt",
    "dialogframe.txt",
    "disclosure.txt",
    "document.txt",
    "filetypes.txt",
    "fontpalette.txt",
    "hexandstrings.txt",
    "imagecontrolpanel.txt",
    "leafpartpanel.txt",
    "listpanels.txt",
    "localizer.txt",
    "mappedstrings.txt",
    "menueditors.txt",
    "menus.txt",
    "mixedvalue.txt",
    "monitorprofile.txt",
    "nodepanels.txt",
    "pagesetup.txt",
    "parthierarchy.txt",
    "partid.txt",
    "partpalette.txt",
    "preferencepages.txt",
    "preferences.txt",
    "propertydrawer.txt",
    "resourceforms.txt",
    "scrollbars.txt",
    "sliderpanels.txt",
    "strings.txt",
    "textdocument.txt",
    "textpanels.txt",
    "uiimage.txt",
    "visualeditor.txt",
    "windowpanels.txt",
};

// The built file, open read-only as the current resource file for one test.
class BuiltData : public testing::Test {
protected:
    void SetUp() override
    {
        // The resource files are started afresh before the data file is opened and again after it
        // is deleted in TearDown, so a test does not depend on files another test had open.
        KRStartResourceFiles();
        KRNewFile(&fFile);
        fFile->SetFullPathName(QM_DATA_FILE, false);
        fData = new TKRResourceFile(fFile, false, false);
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown, so
        // the file object is deleted in that case too.
        ASSERT_EQ(fData->GetOpenError(), KRNoErr) << QM_DATA_FILE;
    }
    void TearDown() override
    {
        delete fData;
        KRStartResourceFiles();
    }
    // Looks the resource up in the data file and hands back a copy of its bytes. A missing
    // resource gives an empty vector, the same as one of zero length, so tests of presence ask
    // whether the result is empty.
    Bytes Resource(uint32_t type, int16_t id)
    {
        TKRResourceHandle* handle = nullptr;
        if (fData->GetResourceHere(type, id, handle, true) != KRNoErr || !handle)
            return Bytes();
        // The bytes are copied before the handle is released, so the result does not depend on the
        // handle's life.
        const Bytes bytes(handle->GetData(), handle->GetData() + handle->GetSize());
        handle->Release();
        return bytes;
    }

    TKRCountedPtr<IKRFile> fFile;
    TKRResourceFile* fData = nullptr;
};

// The resources of the index: each tree with its class and the controls its users find.
struct IndexRow {
    // Type and id together name a resource. The id alone does not: the table has both a 'Dlog' and
    // a 'Node' for 130, 134 and 5001.
    uint32_t type;
    int16_t id;
    // The class name the tree must report when it is loaded the plain way, with the last argument
    // of KFLoadPartFromResource true.
    const char* className;
    // The editor's own class the tree loads with (switched on for the load), or none.
    const char* ownClass;
    // Part ids to look up in the loaded tree, either four-character codes or small plain numbers
    // such as 1 to 9. An empty list means that only the loading, the class and the written bytes
    // are checked.
    std::vector<uint32_t> controls;
};

const std::vector<IndexRow>& Index()
{
    // Built on the first call and shared after that, since the rows own vectors. A resource added
    // to a source is not checked as a tree until it has a row here.
    static const std::vector<IndexRow> rows = {
        {Code("Dlog"), 10039, "TKFAlert", nullptr, {Code("AMsg"), Code("Sevr")}},
        {Code("Dlog"), 10040, "TKFAlert", nullptr, {Code("AMsg"), Code("Sevr"), Code("NoBt")}},
        {Code("Dlog"), 10041, "TKFAlert", nullptr, {Code("AMsg"), Code("Sevr")}},
        {Code("Dlog"), 10042, "TKFAlert", nullptr, {Code("AMsg"), Code("Sevr")}},
        {Code("Dlog"), 10051, "TKFDialogoidPart", nullptr, {}},
        {Code("Dlog"), 10001, "TKFDialogoidPart", nullptr, {Code("drop")}},
        {Code("Node"), 5001, "TKFNodePart", nullptr, {Code("TbsX"), Code("TabA")}},
        {Code("Node"),
         20000,
         "TKFNodePart",
         nullptr,
         {Code("cmpn"), Code("name"), Code("wizB"), Code("prev"), Code("arro"), Code("parB")}},
        {Code("Node"), 20001, "TKFNodePart", nullptr, {}},
        {Code("Node"),
         20002,
         "TKFNodePart",
         nullptr,
         {Code("popI"), Code("prei"), Code("delB"), Code("name"), Code("mini"), Code("ediB"),
          Code("wizI"), Code("snam")}},
        {Code("Node"), 20003, "TKFNodePart", nullptr, {Code("popI")}},
        {Code("Dlog"),
         9001,
         "TKFDialogoidPart",
         nullptr,
         {Code("ClrP"), Code("cpik"), Code("Cfor"), Code("Cbck"), Code("Cwrn"), Code("Moog"),
          Code("Poog"), Code("Farr"), Code("Barr"), Code("swit")}},
        {Code("Dlog"),
         9101,
         "TKFDialogoidPart",
         nullptr,
         {Code("GrdP"), Code("slid"), Code("bitm"), Code("posi"), Code("addk"), Code("delk")}},
        {Code("Dlog"), 11051, "TKFDialogoidPart", nullptr, {}},
        {Code("Dlog"), 11052, "TKFDialogoidPart", nullptr, {Code("Ctxt")}},
        {Code("Node"), 2620, "TKFNodePart", nullptr, {Code("UnAv")}},
        {Code("Node"), 2624, "TKFNodePart", nullptr, {Code("Prvw")}},
        {Code("Node"), 10012, "TKFNodePart", nullptr, {Code("open"), Code("prst"), Code("save")}},
        {Code("Node"), 10013, "TKFNodePart", nullptr, {Code("open"), Code("save")}},
        {Code("Dlog"), 500, "TKFDialogoidPart", nullptr, {Code("csig")}},
        {Code("Dlog"), 10501, "TKFDialogoidPart", nullptr, {Code("VerT"), Code("Cred")}},
        {Code("Dlog"),
         7777,
         "TKFDialogoidPart",
         nullptr,
         {Code("Name"), Code("Comm"), Code("Path"), Code("Type")}},
        {Code("Dlog"), 7778, "TKFDialogoidPart", nullptr, {Code("List")}},
        {Code("Dlog"),
         11005,
         "TKFDialog",
         nullptr,
         {Code("CMMD"), Code("CMMG"), Code("CMRX"), Code("CMRY"), Code("CMGX"), Code("CMGY"),
          Code("CMBX"), Code("CMBY"), Code("CMWP")}},
        {Code("Dlog"),
         130,
         "TKFDialogoidPart",
         "TQMInfoDlg",
         {Code("RsID"), Code("RsNm"), Code("RPrg"), Code("RPrl"), Code("RLck"), Code("RPrt")}},
        {Code("Dlog"),
         134,
         "TKFDialogoidPart",
         "TQMNewDlg",
         {Code("RKLs"), Code("RKnd"), Code("RsID"), Code("RNam"), Code("RPrg"), Code("RLck"),
          Code("RPrl"), Code("RPrt")}},
        {Code("Wind"),
         131,
         "TKFWindoidPart",
         "TQMWindow",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, Code("LckI")}},
        {Code("Wind"),
         12008,
         "TKFWindoidPart",
         "TQMHexWindow",
         {Code("HexD"), Code("AscD"), Code("SelT")}},
        {Code("Wind"),
         12013,
         "TKFWindoidPart",
         "TQMStringWindow",
         {Code("SLis"), Code("NewS"), Code("DelS")}},
        {Code("Node"), 204, "TKFNodePart", "TQMStringEntryNodePart", {Code("SIdx"), Code("SEnt")}},
        {Code("Wind"),
         12011,
         "TKFWindoidPart",
         "TQMMenuWindow",
         {Code("MLst"), Code("MTtl"), Code("ITtl"), Code("PrID"), Code("MnID"), Code("ItmC"),
          Code("ItmM"), Code("ItmI"), Code("ItmS"), Code("ItmK"), Code("MnuE"), Code("ItmE"),
          Code("IMCl"), Code("DivI"), Code("ItmN"), Code("ITMC"), Code("ChkM"), Code("Dmnd"),
          Code("ShfA"), Code("AltA"), Code("ItmD"), Code("KeyE"), Code("SubM")}},
        {Code("Wind"),
         12012,
         "TKFWindoidPart",
         "TQMMenubarWindow",
         {Code("MLis"), Code("NewM"), Code("DelM")}},
        {Code("Node"), 203, "TKFNodePart", "TQMMenuEntryNodePart", {Code("MIdx"), Code("MEnt")}},
        {Code("Wind"), 12005, "TKFWindoidPart", "TQMWindowPartEditorInterface", {}},
        {Code("Dlog"), 12050, "TKFDialogoidPart", "TQMPartIDDialog", {Code("PrtI"), Code("PPop")}},
        // The program's empty palette, for a first start without the user's palette file.
        {Code("Wind"), 12001, "TQMPartPalette", nullptr, {Code("Desc"), Code("PLst")}},
        {Code("Dlog"), 12002, "TKFDialogoidPart", nullptr, {Code("Dscr")}},
        {Code("Wind"),
         12004,
         "TKFWindoidPart",
         "TQMPartEditorWindow",
         {Code("IntL"), Code("PNam"), Code("PInf"), Code("AApl"), Code("AppI"), Code("RvrI"),
          Code("fntB")}},
        {Code("Wind"), 12016, "TKFWindoidPart", "TMappedStringResWindow", {Code("SLis")}},
        {Code("Wind"), 12000, "TKFWindoidPart", "TQMPartHierarchyWindow", {Code("Hier")}},
        {Code("Wind"),
         12003,
         "TKFWindoidPart",
         "TQMBodyPartWindow",
         {Code("LEdt"), Code("NwBP"), Code("DlBP"), Code("BDsp"), Code("ZmIn"), Code("ZOut"),
          Code("BImS"), Code("BImg"), Code("BImT"), Code("BImC"), Code("BHIm"), Code("OffL"),
          Code("OffT"), Code("OffR"), Code("OffB"), Code("STop"), Code("SLft"), Code("SBtm"),
          Code("SRht"), Code("ConT"), Code("ConL"), Code("ConB"), Code("ConR"), Code("FcNn"),
          Code("FcMv"), Code("FcLR"), Code("FcTR"), Code("FcRR"), Code("FcBR"), Code("FcTl"),
          Code("FcMn"), Code("FcMx"), Code("FcRs"), Code("FcCl")}},
        {Code("Node"), 207, "TKFNodePart", nullptr, {Code("Labl"), Code("SEnt")}},
        {Code("Wind"),
         12007,
         "TKFWindoidPart",
         "TQMFontPalette",
         {Code("FNam"), Code("Ital"), Code("Bold"), Code("FSiz"), Code("FDis"), Code("AApl"),
          Code("AFnt")}},
        {Code("Wind"),
         12010,
         "TKFWindoidPart",
         "TQMTextualResourceEditorInterface",
         {Code("RTxt"), Code("FTxt"), Code("Rvrt"), Code("Find")}},
        {Code("Wind"),
         12014,
         "TQMFileTypeEditorWindow",
         nullptr,
         {Code("NLst"), Code("AFty"), Code("DFty"), Code("FTID"), Code("MLst"), Code("AMTy"),
          Code("DMTy"), Code("ELst"), Code("AExt"), Code("DExt")}},
        {Code("Wind"),
         12015,
         "TKFWindoidPart",
         "TQMCOMPWindow",
         {Code("fmly"), Code("clss"), Code("name"), Code("subF"), Code("vers"), Code("strV"),
          Code("blah"), Code("apiV")}},
        {Code("Wind"),
         12006,
         "TKFWindoidPart",
         "TQMUIImageEditorInterface",
         {Code("IEdt"), Code("Rtio"), Code("InkC"), Code("ErsC"), Code("SizX"), Code("SizY"),
          Code("Edit"), Code("Disp")}},
        {Code("Dlog"), 12040, "TKFDialogoidPart", "TGetCICNResIDDialog", {3}},
        {Code("Node"),
         200,
         "TKFNodePart",
         "TQMImageInfoNode",
         {Code("ImID"), Code("ImgT"), Code("ImgC"), Code("ImgH"), Code("Stat")}},
        // The leaf-part level of the part-editor plug-ins.
        {Code("Node"),
         128,
         "TKFNodePart",
         nullptr,
         {Code("PrID"), Code("PosX"), Code("PosY"), Code("SizX"), Code("SizY"), Code("EnbF"),
          Code("HlpB"), Code("HlpI"), Code("TipB"), Code("TipI"), Code("CrID"), Code("ClsN"),
          Code("PExt"), Code("CxtM"), Code("CTkn"), Code("wLnk"), Code("RotN"), Code("EnbS"),
          Code("EnbR"), Code("ConT"), Code("ConL"), Code("ConR"), Code("ConB"), Code("Enbl"),
          Code("Shwn"), Code("Clip"), Code("Embs"), Code("Eras"), Code("Focs"), Code("MInv"),
          Code("CSwp"), Code("GrpP")}},
        // The sections of the text, button, edit-text, image and node plug-ins.
        {Code("Node"), 129, "TKFNodePart", nullptr, {Code("CTtl")}},
        {Code("Node"),
         130,
         "TKFNodePart",
         nullptr,
         {1, Code("TJst"), Code("TCut"), Code("Wrap"), Code("Orie"), Code("TxtC")}},
        {Code("Node"),
         131,
         "TKFNodePart",
         nullptr,
         {Code("ETtl"), Code("TxtT"), Code("Just"), Code("MaxL"), Code("Rang"), Code("MinV"),
          Code("MaxV"), Code("Four"), Code("Mult"), Code("ShUn"), Code("FilP")}},
        {Code("Node"), 132, "TKFNodePart", nullptr, {1}},
        {Code("Node"), 133, "TKFNodePart", nullptr, {Code("BTtl")}},
        {Code("Node"), 134, "TKFNodePart", nullptr, {1, 2, 3, 4, 5, 6}},
        {Code("Node"), 136, "TKFNodePart", nullptr, {3, 6, 4, 7, 5, Code("UMBN")}},
        {Code("Node"),
         138,
         "TKFNodePart",
         nullptr,
         {Code("PopT"), Code("MnID"), Code("MnuT"), Code("DrwS")}},
        {Code("Node"),
         139,
         "TKFNodePart",
         nullptr,
         {Code("ImID"), Code("ImTr"), Code("ImCP"), Code("HTID"), Code("Tile"), Code("GryC")}},
        {Code("Node"), 142, "TKFNodePart", nullptr, {Code("NPRI"), Code("NPRR")}},
        {Code("Node"), 150, "TKFNodePart", nullptr, {Code("RsID")}},
        {Code("Node"), 151, "TKFNodePart", nullptr, {Code("DynS"), Code("OtoF")}},
        // The sections of the window, dialog, scroll-bar and slider plug-ins.
        {Code("Node"),
         145,
         "TKFNodePart",
         nullptr,
         {Code("WndK"), Code("WImT"), Code("WTtl"), Code("MbID"), Code("FRsp"), Code("WImg"),
          Code("GAwy"), Code("ClkS"), Code("Rsiz"), Code("IVis"), Code("DLoc"), Code("DTop"),
          Code("DLft"), Code("DBtm"), Code("DRgt"), Code("HTtl"), Code("HSBr"), Code("HFrm"),
          Code("HShd"), Code("HasM"), Code("HRsp"), Code("HCls"), Code("Wiod"), Code("MinW"),
          Code("MaxW"), Code("MinH"), Code("MaxH")}},
        {Code("Node"),
         146,
         "TKFNodePart",
         nullptr,
         {Code("OkID"), Code("CnID"), Code("DefB"), Code("BtnL"), Code("BTtl"), Code("BtID"),
          Code("AddB"), Code("Chng"), Code("DelB")}},
        {Code("Node"),
         137,
         "TKFNodePart",
         nullptr,
         {Code("CurV"), Code("MinV"), Code("MaxV"), Code("PgeD"), Code("ArwD"), Code("Deac"),
          Code("FixT"), Code("Vert"), Code("UMBN")}},
        {Code("Node"),
         147,
         "TKFNodePart",
         nullptr,
         {Code("SlTi"), Code("SMin"), Code("SVa1"), Code("SVa2"), Code("SVa3"), Code("SMax"),
          Code("SNbT"), Code("RTh1"), Code("RTh2"), Code("RTh3"), Code("ST1I"), Code("ST2I"),
          Code("ST3I"), Code("SSpV"), Code("DOpt"), Code("RDO1"), Code("RDO2"), Code("RDO3"),
          Code("RDO4"), Code("RDPO"), Code("RDP1"), Code("RDP2"), Code("RDP3"), Code("NBDC")}},
        {Code("Node"),
         148,
         "TKFNodePart",
         nullptr,
         {Code("SR1I"), Code("SR2I"), Code("SR3I"), Code("SDSc"), Code("RDS1"), Code("RDS2"),
          Code("RDS3"), Code("RDS4"), Code("CstR"), Code("MnDp"), Code("MxDp"), Code("UTVR"),
          Code("TVRa")}},
        {Code("Node"), 149, "TKFNodePart", nullptr, {}},
        // The sections of the list, colour and hierarchical-list plug-ins, and the row of
        // a column.
        {Code("Node"), 135, "TKFNodePart", nullptr, {1, 2, 3, 4, 5, 6, 7}},
        {Code("Node"), 143, "TKFNodePart", nullptr, {Code("DClr"), Code("CClr"), Code("HPop")}},
        {Code("Node"),
         141,
         "TKFNodePart",
         nullptr,
         {Code("NumC"), Code("CSts"), Code("DrwL"), Code("DrgF")}},
        {Code("Node"), 201, "TKFNodePart", "TQMColumnInfoNode", {Code("ColN"), Code("CSta")}},
        // The section of the image-control plug-in, whose rows are 'Node' 200.
        {Code("Node"), 140, "TKFNodePart", nullptr, {Code("Stik"), Code("Tggl"), Code("ImgL")}},
        // Their own classes have no alias: they load as themselves everywhere.
        {Code("Dlog"),
         13000,
         "TQMPreferences",
         nullptr,
         {Code("StrA"), Code("ClsE"), Code("Mont")}},
        {Code("Wind"),
         12017,
         "TQMTextEditorWindow",
         nullptr,
         {Code("RTxt"), Code("FTxt"), Code("Find")}},
        {Code("Dlog"),
         5000,
         "TKFNodePart",
         nullptr,
         {Code("OldE"), Code("NewE"), Code("OldL"), Code("NewL"), Code("Trns"), Code("Impt")}},
        {Code("Dlog"),
         5001,
         "TKFNodePart",
         nullptr,
         {Code("NewE"), Code("OldL"), Code("NewL"), Code("lext")}},
        // The browser's view of a group in the wide layout and its two dialogs.
        {Code("Node"),
         7912,
         "TPresetPart",
         nullptr,
         {Code("HLst"), Code("SPr2"), Code("VSc2"), Code("Titl"), Code("Info")}},
        {Code("Dlog"),
         7779,
         "TBrowserDialog",
         nullptr,
         {Code("Brow"), Code("HLst"), Code("SPr2"), Code("VSc2"), Code("Titl"), Code("Info")}},
        {Code("Dlog"),
         7780,
         "TKFNewOptions",
         nullptr,
         {Code("NewD"), Code("Pset"), Code("Wizd"), Code("canc"), Code("ROPT"), Code("skip")}},
    };
    return rows;
}

// Splits a string list record into its strings. The record starts with a big-endian 16-bit count,
// and each string follows as one length byte and that many characters. The characters stay in the
// record's own encoding.
std::vector<std::string> Strings(const Bytes& bytes)
{
    std::vector<std::string> out;
    // Without the two count bytes there is no list, so a missing resource, which arrives here as
    // an empty vector, comes out as no strings and fails the callers' size or content checks.
    if (bytes.size() < 2)
        return out;
    size_t at = 2;
    const size_t count = (size_t(bytes[0]) << 8) | bytes[1];
    // The loop ends at the count or at the end of the bytes, whichever comes first. A record that
    // promises more strings than it holds gives a shorter list, which the size checks then report.
    for (size_t i = 0; i < count && at < bytes.size(); ++i) {
        const size_t n = bytes[at];
        out.emplace_back(reinterpret_cast<const char*>(&bytes[at + 1]), n);
        // Steps over the length byte and the characters. For {0, 2, 2, 'O', 'K', 6, ...} the first
        // length is at 2, the string starts at 3, and the next length is at 2 + 1 + 2 = 5.
        at += 1 + n;
    }
    return out;
}

std::vector<TBuiltResource> ReadSourceText(const std::string& text)
{
    // The file name is only a label for errors, as the text comes from memory. The test of the bad
    // sources expects this same name in each error.
    return KRReadResourceSource("test.txt", text);
}

TEST_F(BuiltData, EveryResourceIsWhatItsSourceMakes)
{
    uint32_t count = 0;
    for (const char* name : kSources) {
        const std::string path = std::string(QM_RESOURCE_SOURCES) + name;
        const std::string text = ReadWhole(path);
        // An unreadable source would otherwise build nothing and add nothing to the count, so the
        // test stops here with its path.
        ASSERT_FALSE(text.empty()) << path;
        for (const TBuiltResource& resource : KRReadResourceSource(path, text)) {
            // The source is built again in memory and compared with the bytes in the file, so a
            // data file that is older than its sources fails here, with the name and id of the
            // resource that differs.
            EXPECT_EQ(Resource(resource.type, resource.id), resource.bytes)
                << name << " " << resource.id;
            ++count;
        }
    }
    // The loop above finds resources that are missing or differ, but not extra ones. Comparing the
    // totals finds those: with each source resource present, one leftover resource makes inFile
    // one larger than count.
    uint32_t inFile = 0;
    // Types are indexed from 1, so the loop runs up to and including CountTypes.
    for (uint32_t t = 1; t <= fData->CountTypes(); ++t) {
        uint32_t type = 0;
        fData->GetIndexedType(type, t);
        inFile += fData->CountResources(type);
    }
    EXPECT_EQ(inFile, count) << "the file holds the sources' resources and no other";
}

TEST_F(BuiltData, ThePickersArtworkIsTheFrameAndTwoBodiesOverTheirImages)
{
    EXPECT_FALSE(Resource(Code("UImg"), 9009).empty());
    struct {
        int16_t body, image;
    } const cases[] = {{10021, 9021}, {10039, 9039}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = Resource(Code("Body"), c.body);
        const std::string text(bytes.begin(), bytes.end());
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the prefix. For body 10021 that prefix ends in "Imag 9021".
        EXPECT_EQ(text.rfind("Body {\r\nBImg {\r\nImag " + std::to_string(c.image), 0), 0u) << text;
        EXPECT_FALSE(Resource(Code("UImg"), c.image).empty()) << c.image;
    }
}

TEST_F(BuiltData, EveryDialogAndWindowDrawsTheProgramsGroundBehindItsParts)
{
    const std::vector<uint8_t> body = Resource(Code("Body"), 10060);
    const std::string bodyText(body.begin(), body.end());
    EXPECT_EQ(bodyText.rfind("Body {\r\nBImg {\r\nImag 10060", 0), 0u) << bodyText;
    EXPECT_FALSE(Resource(Code("UImg"), 10060).empty());
    // Without it a window's parts stand on black, where its dark texts do not show. The
    // visual editor's window alone shows the edited window's own look.
    constexpr int16_t kVisualEditorWindow = 12005;
    // Counted so that the two checks at the end can tell a pass from a loop that matched nothing.
    int dialogs = 0, windows = 0;
    for (const char* name : kSources) {
        const std::string path = std::string(QM_RESOURCE_SOURCES) + name;
        for (const TBuiltResource& resource : KRReadResourceSource(path, ReadWhole(path))) {
            const std::string text(resource.bytes.begin(), resource.bytes.end());
            std::string layout;
            // The line ends on both sides make this match a whole line of the tree's token text
            // and not part of a longer one. Trees without this layout line, such as bare 'Node'
            // sections, are skipped.
            if (resource.type == Code("Dlog") &&
                text.find("\r\nWnLy dlog\r\n") != std::string::npos) {
                layout = "dlog";
                ++dialogs;
            } else if (resource.type == Code("Wind") && resource.id != kVisualEditorWindow &&
                       text.find("\r\nWnLy docu\r\n") != std::string::npos) {
                layout = "docu";
                ++windows;
            } else {
                continue;
            }
            // The ground's line has to come straight after the layout line. The same key elsewhere
            // in the text, on a part inside the window for example, does not count.
            EXPECT_NE(text.find("\r\nWnLy " + layout + "\r\nNorB 10060\r\n"), std::string::npos)
                << name << " " << resource.id;
        }
    }
    // Lower bounds, not exact counts, so new dialogs and windows need no change here. If the
    // layout lines were ever written differently, the loop would skip everything and these would
    // fail.
    EXPECT_GE(dialogs, 20);
    EXPECT_GE(windows, 15);
}

TEST_F(BuiltData, TheComponentTreesArtworkCursorPopupWidthAndDropQuestion)
{
    // Buttons, expanders and the popup arrow.
    for (int16_t id : {10029, 12300, 12301, 12302, 12303, 12304}) {
        TKRCountedPtr<TKRUIImage> image;
        KRGetUIImageByID(id, &image, 1.0f, 1.0f, KRNoTintIndex);
        EXPECT_NE(image, nullptr) << id;
    }
    // The popup box and its shine: bodies over their images.
    struct {
        int16_t body, image;
    } const bodies[] = {{10026, 9026}, {10027, 9027}};
    // The same starts-with test as for the pickers' bodies. The image is looked up separately,
    // because a body that names an image says nothing about whether the image is there.
    for (const auto& c : bodies) {
        const std::vector<uint8_t> bytes = Resource(Code("Body"), c.body);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.rfind("Body {\r\nBImg {\r\nImag " + std::to_string(c.image), 0), 0u) << text;
        EXPECT_FALSE(Resource(Code("UImg"), c.image).empty()) << c.image;
    }
    EXPECT_EQ(Resource(KRCursorResourceType, 10023).size(), KRCursorRecordBytes);
    EXPECT_EQ(Resource(Code("ctpw"), 1000), (Bytes{0, 120})) << "one big-endian 16-bit width";
}

// A face drawn far larger than its artwork: the frame stays at the edges and the inside
// is one flat run, with no frame lines repeated across it (a face cut in one slice tiles
// its frame every few pixels).
TEST_F(BuiltData, ThePullDownAndPopUpFacesStretchWithoutRepeatingTheirFrame)
{
    // The call hands back the factories that were set before. They are kept so that the end of the
    // test can put them back for the tests that follow.
    const KRGraphicsFactories* before = KRSetGraphicsFactories(&KRUIImageFile::Factories());
    // The target is far larger than a face, and the margin is the band at each edge where the
    // frame may lie. The part that must be flat is x from 12 to 187 and y from 12 to 47.
    const int32_t width = 200, height = 60, margin = 12;
    for (int16_t id : {KFMenuBackgroundID, int16_t(10026), int16_t(10027)}) {
        SCOPED_TRACE(id);
        TKRCountedPtr<TKFScalableImage> image;
        TKFScalableImage::Create(image);
        image->LoadFromResource(id);
        EXPECT_EQ(image->CountSlices(), 9u) << "a frame in nine slices";
        TKRRect natural;
        image->GetNaturalBounds(natural);
        ASSERT_FALSE(natural.IsEmpty());
        // The whole natural face has to fit in the margin. Its edge slices are then narrower than
        // the margin too, so frame pixels drawn once at an edge stay out of the compared area.
        ASSERT_LE(natural.right - natural.left, margin);
        ASSERT_LE(natural.bottom - natural.top, margin);
        KRMemoryOffscreen target(width, height);
        target.Fill32(0xFF123456u);
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&target, &context);
        ASSERT_NE(context.Get(), nullptr);
        image->SetBounds(TKRRect(0, 0, width, height));
        image->Draw(context, TKRRect(0, 0, width, height));
        // Counts the pixels that differ and reports once, since a check for each pixel could print
        // thousands of failures.
        int wrong = 0;
        // Each row is compared with its own middle pixel at x = 100. All rows take part, the top
        // and bottom frame included, because those lines too must run evenly between the corners.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = margin; x < width - margin; ++x)
                if (target.Pixel32(x, y) != target.Pixel32(width / 2, y))
                    ++wrong;
        // The same downwards: each column is compared with its pixel at y = 30, the left and right
        // frame columns included.
        for (int32_t y = margin; y < height - margin; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (target.Pixel32(x, y) != target.Pixel32(x, height / 2))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << "pixels that break the face's flat inside";
    }
    {
        // The pull-down's items are black: its face is light.
        TKRCountedPtr<TKFScalableImage> menu;
        TKFScalableImage::Create(menu);
        menu->LoadFromResource(KFMenuBackgroundID);
        KRMemoryOffscreen target(40, 40);
        // Black lies under the face on purpose. If the face were partly clear or drew nothing, the
        // black would pull the sum of the channels down and the check of its lightness would fail.
        target.Fill32(0xFF000000u);
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&target, &context);
        menu->SetBounds(TKRRect(0, 0, 40, 40));
        menu->Draw(context, TKRRect(0, 0, 40, 40));
        const uint32_t middle = target.Pixel32(20, 20);
        EXPECT_EQ(middle >> 24, 0xFFu) << "opaque";
        // The three channels add up to at most 765, so a sum above 600 means an average above 200
        // for each.
        EXPECT_GT(((middle >> 16) & 0xFF) + ((middle >> 8) & 0xFF) + (middle & 0xFF), 600u);
    }
    // Images loaded during the test came through the factories set at its start, so the shared
    // ones are let go before the earlier factories return.
    KRReleaseAllSharedResources();
    KRSetGraphicsFactories(before);
}

// The artwork the framework's controls ask the program's data for: the alerts' severity
// images, as big as the alerts' 'Sevr' parts; the radio button's two images; the linear
// slider's track, rails and thumb and the circular slider's knob and thumbs.
TEST_F(BuiltData, TheControlsArtworkIsThere)
{
    auto sizeOf = [](int16_t id) {
        TKRCountedPtr<TKRUIImage> image;
        KRGetUIImageByID(id, &image, 1.0f, 1.0f, KRNoTintIndex);
        // A missing image gives a size of 0 by 0 and not a crash. That fails a comparison with a
        // fixed size, but two missing images would compare as equal.
        if (!image)
            return TKRPoint(0, 0);
        const TKRRect bounds = image->GetBounds();
        return TKRPoint(bounds.right - bounds.left, bounds.bottom - bounds.top);
    };
    for (int16_t id : KFAlertSeverityImageIDs)
        EXPECT_EQ(sizeOf(id), TKRPoint(32, 32)) << id;
    for (int16_t id : {KFRadioOffImageID, KFRadioOnImageID})
        EXPECT_EQ(sizeOf(id), sizeOf(KFCheckboxOffImageID)) << "as big as the check box: " << id;
    // Off and on must look different. This also covers what the size comparison cannot: if both
    // radio images were missing, both would be empty here and the check would fail.
    EXPECT_NE(Resource(Code("UImg"), KFRadioOffImageID), Resource(Code("UImg"), KFRadioOnImageID));
    EXPECT_GT(sizeOf(KFCircularSliderKnobImage).x, 0);
    for (int16_t id :
         {KFLinearSliderBackgroundBody, KFLinearSliderOuterBody, KFLinearSliderInnerBody,
          KFLinearSliderThumbBody, KFCircularSliderThumbBody}) {
        TKRCountedPtr<TKFScalableImage> image;
        TKFScalableImage::Create(image);
        image->LoadFromResource(id);
        TKRRect natural;
        image->GetNaturalBounds(natural);
        EXPECT_FALSE(natural.IsEmpty()) << id;
        // Without a slice the loop below would check nothing and pass.
        EXPECT_GT(image->CountSlices(), 0u) << id;
        for (uint32_t i = 0; i < image->CountSlices(); ++i)
            EXPECT_NE(image->GetSlice(i).GetFunction(), 0) << id << " slice " << i << " draws";
    }
    // The rails lie centred on one line: the track is at least as tall as each.
    auto heightOf = [](int16_t id) {
        TKRCountedPtr<TKFScalableImage> image;
        TKFScalableImage::Create(image);
        image->LoadFromResource(id);
        TKRRect natural;
        image->GetNaturalBounds(natural);
        return natural.bottom - natural.top;
    };
    EXPECT_GE(heightOf(KFLinearSliderBackgroundBody), heightOf(KFLinearSliderOuterBody));
    EXPECT_GE(heightOf(KFLinearSliderBackgroundBody), heightOf(KFLinearSliderInnerBody));
}

// Every scroll part of the windows whose lists grow past their frames is bound to a
// vertical bar of its window, and every bar to the scroll parts it moves; the document
// window binds its bars to its frames itself, their ids being plain numbers.
TEST_F(BuiltData, TheListsScrollPartsAreBoundToScrollBars)
{
    // What each window is expected to hold: how many scroll bars, and whether those bars carry the
    // ids of the scroll parts they move. The scroll parts name their bar in all five windows.
    const struct {
        int16_t id;
        int bars;
        bool barsNameTheirScrollers;
    } windows[] = {
        {131, 2, false}, {12008, 1, true}, {12011, 1, true}, {12012, 1, true}, {12013, 1, true}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.id);
        TKRCountedPtr<TKFLeafPart> root;
        KFLoadPartFromResource(Code("Wind"), w.id, &root, true);
        ASSERT_NE(root, nullptr);
        std::vector<TKFScrollPart*> scrollers;
        std::vector<TKFScrollbarPart*> bars;
        // Walks the tree with a list of parts still to visit instead of recursion. The pointers
        // are plain ones, which is enough because root keeps the tree alive until the end of the
        // pass. The order of the visits does not matter, as the parts are only collected.
        std::vector<TKFLeafPart*> pending{root.Get()};
        while (!pending.empty()) {
            TKFLeafPart* part = pending.back();
            pending.pop_back();
            if (auto* scroller = dynamic_cast<TKFScrollPart*>(part))
                scrollers.push_back(scroller);
            if (auto* bar = dynamic_cast<TKFScrollbarPart*>(part))
                bars.push_back(bar);
            // The check comes before the static_cast, since only a node part has children to push.
            if (part->IsNodePart()) {
                const auto& children = static_cast<TKFNodePart*>(part)->GetChildrenConst();
                for (uint32_t i = 0; i < children.GetCount(); ++i)
                    pending.push_back(children[i]);
            }
        }
        EXPECT_EQ(bars.size(), size_t(w.bars));
        // A window whose scroll parts were lost would leave the next loop empty, so the test stops
        // here.
        ASSERT_FALSE(scrollers.empty());
        for (TKFScrollPart* scroller : scrollers) {
            const TKRArray<int32_t>& ids = scroller->GetMemberIDs();
            // Exactly one id, and a fatal check, because the next line reads ids[0].
            ASSERT_EQ(ids.GetCount(), 1u) << "a scroller without its bar";
            // The id is looked up from the window's root, as the bar is not a child of the scroll
            // part it serves. The cast makes an id that belongs to some other kind of part fail
            // like an id that belongs to none.
            auto* bar = dynamic_cast<TKFScrollbarPart*>(root->FindPartByIDPtr(ids[0], nullptr));
            ASSERT_NE(bar, nullptr) << "the binding names no bar";
            EXPECT_TRUE(bar->IsVertical());
            // The lists scroll up and down: the wheel and the bar move the vertical axis.
            TKRPoint increment;
            // lockV starts as true, the opposite of what is expected, so the check passes only if
            // the call really cleared it.
            bool lockH = false, lockV = true;
            scroller->GetScrollIncrement(increment, lockH, lockV);
            EXPECT_FALSE(lockV);
        }
        for (TKFScrollbarPart* bar : bars) {
            const TKRArray<int32_t>& ids = bar->GetMemberIDs();
            // For window 131 the empty lists are themselves checked: an id stored in one of its
            // bars would fail, as the window does that binding at run time.
            if (!w.barsNameTheirScrollers) {
                EXPECT_EQ(ids.GetCount(), 0u);
                continue;
            }
            ASSERT_GT(ids.GetCount(), 0u) << "a bar that moves nothing";
            for (uint32_t i = 0; i < ids.GetCount(); ++i)
                EXPECT_NE(dynamic_cast<TKFScrollPart*>(root->FindPartByIDPtr(ids[i], nullptr)),
                          nullptr);
        }
        root->AsPart()->Close();
    }
}

TEST_F(BuiltData, TheTextsTheEditorAndTheFrameworkRead)
{
    // The visual editor's cursors over parts and over handles.
    for (int16_t id : {10017, 10021})
        EXPECT_EQ(Resource(KRCursorResourceType, id).size(), KRCursorRecordBytes) << id;
    // The whole list is compared, so the number of strings, their order and their spelling are all
    // fixed by this one check.
    EXPECT_EQ(Strings(Resource(Code("STR#"), 128)),
              (std::vector<std::string>{"Quillmark", "Quillmark Preferences"}));
    EXPECT_EQ(Strings(Resource(Code("STR#"), 10014)), std::vector<std::string>{"Quillmark"});
    EXPECT_EQ(Strings(Resource(Code("STR#"), 10006)),
              (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
    EXPECT_EQ(Strings(Resource(Code("STR#"), 10004)), (std::vector<std::string>{"OK", "Cancel"}))
        << "the standard buttons of the dialogs wrapped in the standard frame";
    for (int16_t id : {10001, 10005, 12000, 12003})
        EXPECT_FALSE(Strings(Resource(Code("STR#"), id)).empty()) << id;
    // The visual editor's undo names, one for each command from 23000 to 23011.
    const std::vector<std::string> edits = Strings(Resource(Code("STR#"), 12005));
    // The command minus 23000 is the index: 0 is "Move" for 23000, 4 is "Rearrange" for 23004 and
    // 9 is "Duplicate" for 23009. A name put in or taken out in the middle would shift all that
    // follow.
    ASSERT_EQ(edits.size(), 12u);
    EXPECT_EQ(edits[0], "Move");
    EXPECT_EQ(edits[4], "Rearrange");
    EXPECT_EQ(edits[9], "Duplicate");
    for (const std::string& name : edits)
        EXPECT_FALSE(name.empty());
    // The slice function names: 1 for none, 2 to 12 the bits, 7 unused.
    const std::vector<std::string> functions = Strings(Resource(Code("STR#"), 13003));
    ASSERT_EQ(functions.size(), 12u);
    EXPECT_EQ(functions[0], "No Function");
    // The unused entry 7 is index 6 here. It has to stay in the list as an empty string, or
    // "Close" would move from entry 12 to entry 11.
    EXPECT_EQ(functions[6], "");
    EXPECT_EQ(functions[11], "Close");

    TKRFileTypeList types;
    KRLoadFileTypeResource(11000, types);
    // Fatal, because the next lines index both records; their order is part of what is checked.
    ASSERT_EQ(types.GetCount(), 2u);
    EXPECT_EQ(types[0].firstCode, Code("Rsrc"));
    EXPECT_TRUE(types[0].HasExtension(TKRDynamicString("rsr")));
    EXPECT_EQ(types[1].firstCode, Code("Text"));
    EXPECT_TRUE(types[1].HasExtension(TKRDynamicString("txt")));
    TKRFileTypeList framework;
    KRLoadFileTypeResource(1000, framework);
    // This list is searched by code, so the place of the scene type and the number of other types
    // in it are left open.
    const TKRFileTypeRecord* scenes = framework.Find(Code("TVSC"));
    ASSERT_NE(scenes, nullptr) << "the scene type of the scene-file commands";
    EXPECT_TRUE(scenes->HasExtension(TKRDynamicString("scn")));

    // The document window's: the size units, the Save-As types and the row images.
    EXPECT_EQ(Strings(Resource(Code("STR#"), 11000)),
              (std::vector<std::string>{"B", "K", "M", "G"}));
    TKRFileTypeList saveAs;
    KRLoadFileTypeResource(200, saveAs);
    ASSERT_EQ(saveAs.GetCount(), 1u);
    // The code is 'rsr ' with a blank at the end, not the 'Rsrc' of the list above, although both
    // types take the extension "rsr".
    EXPECT_EQ(saveAs[0].firstCode, Code("rsr "));
    EXPECT_TRUE(saveAs[0].HasExtension(TKRDynamicString("rsr")));
    EXPECT_TRUE(saveAs[0].HasExtension(TKRDynamicString("rsrc"))) << "a \".rsrc\" file shows too";
    for (int16_t id : {300, 14040, 14041, 14042, 15001, 15002, 15003, 15004, 15005, 15030, 15031,
                       12100, 12101, 12102, 12103}) {
        TKRCountedPtr<TKRUIImage> image;
        KRGetUIImageByID(id, &image, 1.0f, 1.0f, KRNoTintIndex);
        EXPECT_NE(image, nullptr) << id;
    }
    // The component tree's pending and no-preview pictures, as big as a small preview,
    // and the explorer's as big as its large one.
    struct {
        int16_t id;
        int32_t width;
    } const previews[] = {{12305, 22}, {12307, 22}, {12306, 60}, {12308, 60}};
    for (const auto& c : previews) {
        TKRCountedPtr<TKRUIImage> image;
        KRGetUIImageByID(c.id, &image, 1.0f, 1.0f, KRNoTintIndex);
        // Fatal, unlike the check in the loop before, because the bounds of the image are read
        // next.
        ASSERT_NE(image, nullptr) << c.id;
        EXPECT_EQ(image->GetBounds().right - image->GetBounds().left, c.width) << c.id;
    }

    // The menu editor's shortcut prefixes by modifiers and its mark and submenu icons.
    EXPECT_EQ(Strings(Resource(Code("STR#"), 10000)),
              (std::vector<std::string>{"Ctrl+", "Ctrl+Shift+", "Ctrl+Alt+", "Ctrl+Shift+Alt+"}));
    for (int16_t id : {11030, 11031, 11032}) {
        TKRColorIcon icon(id);
        EXPECT_TRUE(icon.IsLoaded()) << id;
        EXPECT_EQ(icon.GetWidth(), 10) << id;
        EXPECT_TRUE(icon.HasMask()) << id;
    }

    const Bytes credits = Resource(Code("Text"), 10500);
    ASSERT_FALSE(credits.empty());
    // The sentence is 29 characters long, so only the start of the credits is compared and the
    // text after it can change freely.
    EXPECT_EQ(std::string(credits.begin(), credits.begin() + 29), "Quillmark, a resource editor.");
    EXPECT_EQ(credits.back(), 0) << "one zero-terminated text";

    // The main bar: File, Edit, Resource and Tools; the auxiliary bar is empty.
    EXPECT_EQ(Resource(Code("MBAR"), 128), (Bytes{0, 4, 0, 128, 0, 130, 0, 131, 0, 129}));
    EXPECT_EQ(Resource(Code("MBAR"), 256), (Bytes{0, 0}));
    // The visual editor's bar: its menu 1200, to which the window adds the part kinds.
    EXPECT_EQ(Resource(Code("MBAR"), 1200), (Bytes{0, 1, 0x04, 0xB0}));
    struct Menu {
        int16_t id;
        const char* title;
        // One entry for each item, in the menu's order, with dividers included, so an item that
        // moves, goes or is added makes the comparison fail.
        std::vector<int32_t> commands;
    };
    const Menu menus[] = {
        // The main bar's titles carry their Alt keys; a 0 is a divider between groups.
        {128, "&File", {1020, 1031, 0, 1030, 1032, 1034, 0, 1044, 0, 1036, 0, 1001}},
        {129, "&Tools", {10000, 0, 10001, 10002, 10003, 0, 10004, 10005, 0, 10006, 10007}},
        {130, "&Edit", {1101, 1102, 0, 1103, 1104, 1105, 1106, 0, 1110, 1130}},
        {131, "&Resource", {2001, 2002, 0, 2003, 23270, 0, 23222, 23223, 23224}},
        {1200,
         "Layout",
         {22000, 22001, 22002, 22003, 22004, 22005, 22006, 22008, 22011, 22012, 22013}}};
    for (const Menu& menu : menus) {
        TKRResourceHandle* handle = nullptr;
        ASSERT_EQ(fData->GetResourceHere(Code("CMNU"), menu.id, handle, true), KRNoErr);
        TKRResourceStream stream(handle, 1);
        TKRMenuResource record;
        KRReadMenuResource(stream, record);
        // The record has been filled from the stream by now, and the checks below read only the
        // record, so the handle can go.
        handle->Release();
        EXPECT_EQ(record.menuId, menu.id);
        EXPECT_EQ(KFText(record.title), menu.title);
        // All 32 bits are set, so no item is stored as disabled.
        EXPECT_EQ(record.enableFlags, 0xFFFFFFFFu);
        std::vector<int32_t> commands;
        for (uint32_t i = 0; i < record.items.GetCount(); ++i) {
            commands.push_back(record.items[i].command);
            // Checked both ways: an item with command 0 must have a divider's text, and an item
            // with a divider's text must have command 0. An ordinary item that lost its command is
            // caught here.
            EXPECT_EQ(KRIsSeparatorText(record.items[i].name), record.items[i].command == 0)
                << menu.title << " item " << i;
        }
        EXPECT_EQ(commands, menu.commands) << menu.title;
    }
}

// The pop-ups of the plug-in sections carry their item values as the items' commands;
// the drawing-mode, window-kind and frame-image pop-ups are chosen by index, one item
// per value.
TEST_F(BuiltData, ThePluginPopupsHoldTheirItemValues)
{
    // Commands are signed 32-bit numbers, so the four-character values are cast. The rows built as
    // a number of zeros check only how many items there are, for example eleven items that all
    // have command 0.
    const struct {
        int16_t id;
        std::vector<int32_t> commands;
    } menus[] = {
        {13100, {2, 3, 4, 5, 1}},
        {13101,
         {int32_t(Code("CtCn")), int32_t(Code("CtRt")), int32_t(Code("CtLf")),
          int32_t(Code("CtNo"))}},
        {13102, {int32_t(Code("TynA")), int32_t(Code("TtnI")), int32_t(Code("TtlF"))}},
        {13103,
         {int32_t(Code("JstL")), int32_t(Code("JstC")), int32_t(Code("JstR")),
          int32_t(Code("JstD"))}},
        {13104, std::vector<int32_t>(11, 0)},
        {13105, std::vector<int32_t>(8, 0)},
        {13106, std::vector<int32_t>(4, 0)},
    };
    for (const auto& menu : menus) {
        TKRResourceHandle* handle = nullptr;
        ASSERT_EQ(fData->GetResourceHere(Code("CMNU"), menu.id, handle, true), KRNoErr);
        TKRResourceStream stream(handle, 1);
        TKRMenuResource record;
        KRReadMenuResource(stream, record);
        handle->Release();
        std::vector<int32_t> commands;
        for (uint32_t i = 0; i < record.items.GetCount(); ++i)
            commands.push_back(record.items[i].command);
        // The order counts as well as the values: 13100 holds 2, 3, 4, 5 and then 1, so there the
        // index of an item is not its value.
        EXPECT_EQ(commands, menu.commands) << menu.id;
    }
}

// The string lists others read by entry: how many entries each needs, and the entries
// that show a name through ^0.
TEST_F(BuiltData, TheComponentAndMixedValueTextsHoldTheEntriesTheirReadersTake)
{
    const struct {
        int16_t id;
        // The exact number of entries. Readers take a string by its position, so an extra entry in
        // the middle would be as wrong as a missing one.
        size_t entries;
        // Entries in neither this list nor the next are checked only by being counted. In list
        // 1000 that is entry 1, in list 7777 entries 1 to 7 among others.
        std::vector<size_t> named; // 1-based
        std::vector<size_t> shown; // not empty
    } lists[] = {
        {1000, 5, {2, 3, 4}, {2, 3, 4, 5}},
        {10018, 1, {}, {1}},
        // The choosers' none title and title suffix, the preset prompts.
        {2600, 2, {}, {1, 2}},
        {10015, 2, {}, {1, 2}},
        // The browser's alerts: the file operations name their path; a folder list
        // without folders, a file not valid, saving again, no Libraries folder.
        {7777,
         29,
         {8, 9, 10, 11, 13, 14, 15, 16, 17, 26},
         {8, 9, 10, 11, 13, 14, 15, 16, 17, 20, 22, 23, 25, 26, 29}},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.id);
        const std::vector<std::string> strings = Strings(Resource(Code("STR#"), list.id));
        // Fatal, because the loops below index the list by entry number less one and rely on this
        // size.
        ASSERT_EQ(strings.size(), list.entries);
        for (size_t entry : list.named)
            EXPECT_NE(strings[entry - 1].find("^0"), std::string::npos) << entry;
        for (size_t entry : list.shown)
            EXPECT_FALSE(strings[entry - 1].empty()) << entry;
    }
}

TEST_F(BuiltData, TreesLoadWithTheirControlsAndWriteBackByteForByte)
{
    for (const IndexRow& row : Index()) {
        // As the visual editor loads it: the plain class, written back as it is stored.
        TKRCountedPtr<TKFLeafPart> part;
        // The last argument true asks for the plain class. A tree with a class of its own then
        // loads as, for example, TKFWindoidPart and not TQMWindow, which is the name the row's
        // className holds.
        KFLoadPartFromResource(row.type, row.id, &part, true);
        ASSERT_NE(part, nullptr) << row.id;
        EXPECT_EQ(KFText(TKRDynamicString(part->GetClassName())), row.className) << row.id;
        for (uint32_t control : row.controls)
            EXPECT_NE(part->FindPartByIDPtr(static_cast<int32_t>(control), nullptr), nullptr)
                << row.id << " lacks a control";
        // The tree is written with the Mac OS Roman transcoder, the encoding the stored records
        // use. With another one, a title with a character beyond ASCII would come back as
        // different bytes.
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, part);
        part->AsPart()->Close();
        // The part has been closed by now, but the bytes belong to the stream, so they can still
        // be read.
        const Bytes again(out.GetStart(), out.GetStart() + out.GetOffset());
        // Equal bytes show that the load kept each value and that the writer puts the keys in the
        // stored order. A value that the loading dropped would be missing here.
        EXPECT_EQ(again, Resource(row.type, row.id)) << row.id;
        // Rows without a class of their own are done. This includes trees such as TQMPreferences,
        // whose className is already the editor's class.
        if (!row.ownClass)
            continue;
        // As the editor loads it: its own class, which finds its controls.
        QMLoadWithOwnClass(TKRDynamicString(row.ownClass), row.type, row.id, part);
        ASSERT_NE(part, nullptr) << row.id;
        EXPECT_EQ(KFText(TKRDynamicString(part->GetClassName())), row.ownClass) << row.id;
        // The controls are looked up again, since this is a second tree built by another class.
        for (uint32_t control : row.controls)
            EXPECT_NE(part->FindPartByIDPtr(static_cast<int32_t>(control), nullptr), nullptr)
                << row.id << " lacks a control";
        part->AsPart()->Close();
    }
}

// As the program reads them: the content part's wide view answers the common part's
// interface, the preset dialog finds its preset part, and the new-options dialog starts
// at the medium size with 'NewD' as its OK button.
TEST_F(BuiltData, TheBrowsersTreesLoadAsTheProgramUsesThem)
{
    TKRCountedPtr<TKFLeafPart> part;
    // The last argument is false here, the other way from the test above, because this test wants
    // the classes the program itself works with.
    KFLoadPartFromResource(Code("Node"), KFBrowserWideViewNode, &part, false);
    ASSERT_NE(part, nullptr);
    TKRCountedPtr<TCommonBrowserPart> common;
    // The part is asked for the interface first and the class is checked on the answer, so the
    // test fails if the wide view no longer offers the common interface, even if its class were
    // right.
    ASSERT_EQ(part->QueryInterface(IID_ICommonBrowserPart, &common), KRNoErr);
    EXPECT_NE(dynamic_cast<TPresetPart*>(common.Get()), nullptr);
    // Lets go of the interface before the part is closed. The cast gives the null a pointer type,
    // which selects the assignment from a plain pointer.
    common = static_cast<TCommonBrowserPart*>(nullptr);
    part->AsPart()->Close();

    KFLoadPartFromResource(Code("Dlog"), KFBrowserPresetDialog, &part, false);
    auto* dialog = dynamic_cast<TBrowserDialog*>(part.Get());
    ASSERT_NE(dialog, nullptr);
    // The preset part is found by its id inside the dialog, and the cast also makes sure that the
    // part with this id is of the right class.
    EXPECT_NE(dynamic_cast<TPresetPart*>(dialog->FindPartByIDPtr(KFBrowserDialogPresetID, nullptr)),
              nullptr);
    EXPECT_NE(dialog->GetBrowserDialogInterface(), nullptr);
    part->AsPart()->Close();

    KFLoadPartFromResource(Code("Dlog"), KFNewOptionsDialog, &part, false);
    auto* options = dynamic_cast<TKFNewOptions*>(part.Get());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetOKID(), KFNewOptionsNewID);
    EXPECT_EQ(options->GetCancelID(), KFNewOptionsCancelID);
    TKFLeafPart* size = options->FindPartByIDPtr(KFNewOptionsSizeID, nullptr);
    ASSERT_NE(size, nullptr);
    // The value starts at 0 so that a call which does not fill it leaves a defined number for the
    // comparison below.
    int32_t value = 0;
    size->GetValue(&value, KFValueTypeInt32);
    EXPECT_EQ(value, KFNewOptionsMedium) << "the size cluster starts at the medium size";
    part->AsPart()->Close();
}

TEST_F(BuiltData, TheStandardFrameWrapsAPartTreeAsItsContent)
{
    TKRCountedPtr<TKFNodePart> tree;
    TKFNodePart::Create(tree);
    // The size is set before the wrapping, because the frame takes its size from the content: the
    // check below expects the same 240 by 120.
    tree->SetBounds(TKRRect(0, 0, 240, 120), false, false);
    TKRCountedPtr<TKFDialogoidPart> dialogoid;
    KFWrapPartInDialogoid(tree, &dialogoid);
    ASSERT_NE(dialogoid, nullptr);
    // The tree must sit directly in the frame's content part and not somewhere deeper.
    EXPECT_EQ(tree->GetParentLeafPtr(), dialogoid->GetContent());
    EXPECT_EQ(dialogoid->GetPlatformSize(), TKRPoint(240, 120));
    EXPECT_FALSE(dialogoid->IsShown());
    // Only the dialogoid is closed, since the tree is now a part inside it.
    dialogoid->Close();
}

TEST(ResourceSource, ACursorIsItsImageMaskAndHotSpot)
{
    // The first row puts the three kinds of pixel side by side: black '#', white 'o' and inverted
    // 'x', followed by 13 clear ones. One row thus tests how each kind is split between image and
    // mask.
    std::string source = "CURS {\nRsID 7\nHotS 3 5\nRow \"#ox.............\"\n";
    // Fourteen clear rows, which with the first and the last make the 16 a cursor needs.
    for (int row = 1; row < 15; ++row)
        source += "Row \"................\"\n";
    source += "Row \"...............#\"\n}\n";
    const std::vector<TBuiltResource> built = ReadSourceText(source);
    ASSERT_EQ(built.size(), 1u);
    // Image rows, then mask rows, two bytes each with the leftmost pixel in the top bit;
    // black is both, white the mask only, inverted the image only.
    Bytes expected(68, 0);
    // Pixels 0 and 2, black and inverted, are in the image: 0x80 + 0x20 = 0xA0.
    expected[0] = 0xA0;
    // Row 15 starts at byte 30, and its rightmost pixel is the lowest bit of the second byte.
    expected[30 + 1] = 0x01;
    // Pixels 0 and 1, black and white, are in the mask: 0x80 + 0x40 = 0xC0.
    expected[32] = 0xC0;
    expected[32 + 30 + 1] = 0x01;
    // The source gives "HotS 3 5", horizontal first, while the record holds the vertical 5 at byte
    // 64 and the horizontal 3 at byte 66. Two different numbers make an exchange visible.
    expected[64 + 1] = 5; // vertical first
    expected[66 + 1] = 3;
    EXPECT_EQ(built[0].bytes, expected);
    EXPECT_EQ(built[0].type, KRCursorResourceType);
}

TEST(ResourceSource, AnImageIsWrittenRawOrPackedAndReadsBack)
{
    // The text is used as a format string further down, where %d becomes 0 or 1. Any other percent
    // sign in it would have to be doubled.
    const std::string source =
        "UImg {\r\nRsID 5\r\nSize 2 1\r\nChan 4\r\nPack %d\r\n"
        "Colr \"r\" 255 0 0 255\r\nColr \"c\" 0 0 255 0\r\nRow \"rc\"\r\n}\r\n";
    // Four big-endian words: the packing, then width 2, height 1 and 4 channels.
    const Bytes header =
        records::Cat({records::BE32(0), records::BE32(2), records::BE32(1), records::BE32(4)});
    // Planes red, green, blue, then 255 - alpha.
    const Bytes raw = records::Cat({header, Bytes{255, 0, 0, 0, 0, 255, 0, 255}});
    Bytes packedHeader = header;
    // Byte 3 is the low byte of the first word, so the packed form has 2 there where the raw one
    // has 0.
    packedHeader[3] = 2;
    // The packer's runs: one literal byte, four zeros repeated, three literal bytes.
    const Bytes packed = records::Cat({packedHeader, Bytes{0, 255, 0xFD, 0, 2, 255, 0, 255}});
    for (int pack : {0, 1}) {
        char text[256];
        std::snprintf(text, sizeof text, source.c_str(), pack);
        const std::vector<TBuiltResource> built = ReadSourceText(text);
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0].bytes, pack ? packed : raw) << pack;

        KRUIImageFile files;
        ResourceFileBuilder b;
        // The built bytes go into a resource file and through the program's own reader, so writer
        // and reader are tested against each other and not only against the bytes above.
        b.Add(KRUIImageType, 5, built[0].bytes);
        files.Open(b);
        TKRCountedPtr<TKRUIImage> image;
        KRGetUIImageByID(5, &image, 1.0f, 1.0f, KRNoTintIndex);
        ASSERT_NE(image, nullptr) << pack;
        EXPECT_EQ(image->GetBounds().right - image->GetBounds().left, 2);
        TKRPixelBufferInfo* map = image->GetPixelMap();
        ASSERT_NE(map, nullptr);
        const uint32_t* pixels = static_cast<const uint32_t*>(map->base);
        EXPECT_EQ(pixels[0], 0xFFFF0000u) << "opaque red";
        // Only the alpha of the second pixel is checked; what colour a fully clear pixel holds is
        // left open.
        EXPECT_EQ(pixels[1] >> 24, 0u) << "a clear pixel";
    }
}

TEST(ResourceSource, AColourIconIsTheUnpackedImageWithItsFirstWordZero)
{
    const std::vector<TBuiltResource> built =
        ReadSourceText("CICN {\nRsID 11030\nSize 2 1\nChan 4\nColr \"k\" 10 20 30 255\n"
                       "Colr \".\" 0 0 0 0\nRow \"k.\"\n}\n");
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].type, Code("CICN"));
    // The header (a word not used, width, height, channels), then red, green, blue and
    // the mask (0 opaque, 255 clear).
    EXPECT_EQ(built[0].bytes, records::Cat({records::BE32(0), records::BE32(2), records::BE32(1),
                                            records::BE32(4), Bytes{10, 0, 20, 0, 30, 0, 0, 255}}));

    KRUIImageFile files;
    ResourceFileBuilder b;
    b.Add(KRColorIconResourceType, 11030, built[0].bytes);
    files.Open(b);
    TKRColorIcon icon(11030);
    ASSERT_TRUE(icon.IsLoaded());
    EXPECT_EQ(icon.GetWidth(), 2);
    EXPECT_EQ(icon.GetHeight(), 1);
    ASSERT_NE(icon.GetPixels(), nullptr);
    // Blue, green, red, alpha.
    EXPECT_EQ(Bytes(icon.GetPixels(), icon.GetPixels() + 4), (Bytes{30, 20, 10, 255}));
    // Four bytes make a pixel, so index 7 is 4 + 3, the alpha of the second one.
    EXPECT_EQ(icon.GetPixels()[7], 0) << "the clear pixel";
}

TEST(ResourceSource, ABadSourceNamesItsFileAndLine)
{
    struct Case {
        const char* what;
        std::string text;
        // Mostly the line of the wrong key or value. When something is missing altogether it is
        // the line that opens the resource, as for a block without 'RsID'. An incomplete 'Parm' is
        // reported at its closing brace, and an unfinished file at the line after its last text, 5
        // for four lines.
        int32_t line;
        // Only a piece of the message is compared, so the wording around it can change without
        // touching the table.
        const char* says;
    };
    const Case cases[] = {
        {"an unknown key", "\"STR#\" {\nRsID 1\nStrg \"a\"\nStrx \"b\"\n}\n", 4, "unknown key"},
        {"a bad number", "\"STR#\" {\nRsID one\n}\n", 2, "a number expected"},
        {"an id out of range", "\"STR#\" {\nRsID 40000\n}\n", 2, "out of range"},
        {"no id", "MBAR {\nMenu 3\n}\n", 1, "no 'RsID'"},
        {"an unknown kind", "\n\n\"ICN#\" {\nRsID 1\n}\n", 3, "no source kind"},
        {"a string without quotes", "Text {\nRsID 1\nLine bare\n}\n", 3, "quoted string"},
        {"an unfinished block", "CMNU {\nRsID 1\nItem {\nName \"x\"\n", 5, "ends inside"},
        {"a class nobody registers",
         "Node {\nRsID 9\nPCls {\nClsN \"TNoSuchPart\"\nPExt ''''\nRClN \"TNoSuchPart\"\n"
         "Node {\n}\n}\n}\n",
         6, "does not load"},
        {"a part record cut short",
         "Node {\nRsID 9\nPCls {\nClsN \"TKFNodePart\"\nPExt ''''\nRClN \"TKFNodePart\"\n"
         "Node {\nChld {\n}\n}\n",
         3, "bad part record"},
        {"a row of the wrong width",
         "UImg {\nRsID 1\nSize 2 1\nColr \"a\" 1 2 3 255\nRow \"aaa\"\n}\n", 5, "pixels wide"},
        {"a cursor row of the wrong width", "CURS {\nRsID 1\nRow \"..#\"\n}\n", 3,
         "16 pixels wide"},
        {"a cursor pixel of no kind",
         "CURS {\nRsID 1\nRow \"................\"\nRow \"a...............\"\n}\n", 4,
         "no cursor pixel"},
        {"a cursor of too few rows", "CURS {\nRsID 1\nRow \"................\"\n}\n", 1, "16 rows"},
        {"a letter without a colour",
         "UImg {\nRsID 1\nSize 2 1\nColr \"a\" 1 2 3 255\nRow \"ab\"\n}\n", 5, "no 'Colr'"},
        {"a packed colour icon", "CICN {\nRsID 1\nSize 1 1\nPack 1\n}\n", 4, "unknown key"},
        {"a parameter without a type", "PMap {\nRsID 1\nParm {\nKey Valu\n}\n}\n", 5,
         "needs a 'Key ' and a 'Type'"},
        {"an unknown parameter key", "PMap {\nRsID 1\nParm {\nKey Valu\nSize 4\n}\n}\n", 5,
         "unknown key 'Size'"},
        {"defaults that are not lines", "prfs {\nRsID 1\nStrg \"{\"\n}\n", 3, "unknown key"},
        {"a popup width without its value", "ctpw {\nRsID 1\n}\n", 1, "no 'Valu'"},
        {"a popup width given twice", "ctpw {\nRsID 1\nValu 2\nValu 3\n}\n", 4, "unknown key"},
    };
    for (const Case& c : cases) {
        try {
            ReadSourceText(c.text);
            // Reached only when the bad source was built without an error. It does not stop the
            // loop, so the other cases still run.
            ADD_FAILURE() << c.what << ": built";
        } catch (const TResourceSourceError& e) {
            EXPECT_EQ(e.file, "test.txt") << c.what;
            // The full description goes into the failure text, because a wrong line number alone
            // would not tell which error was raised.
            EXPECT_EQ(e.line, c.line) << c.what << ": " << e.Describe();
            EXPECT_NE(e.message.find(c.says), std::string::npos) << c.what << ": " << e.message;
        }
    }
}

TEST(ResourceSource, APopupWidthIsOneSigned16BitBigEndianValue)
{
    const std::vector<TBuiltResource> built =
        ReadSourceText("ctpw {\nRsID 1000\nValu 120\n}\nctpw {\nRsID 2\nValu -100\n}\n");
    // One source can hold several blocks, and they come out in the order they are written.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].type, Code("ctpw"));
    EXPECT_EQ(built[0].id, 1000);
    EXPECT_EQ(built[0].bytes, (Bytes{0, 120}));
    // A negative width is stored in two's complement: 65536 - 100 = 65436, which is 0xFF9C.
    EXPECT_EQ(built[1].bytes, (Bytes{0xFF, 0x9C}));
}

TEST(ResourceSource, RecordsAreMadeByTheirKindsClasses)
{
    // The source starts with a comment line and joins three kinds of resource, so this also tests
    // that the reader passes from one kind to the next. The first string has escaped quotes, the
    // second a two-byte UTF-8 character.
    const std::vector<TBuiltResource> built = ReadSourceText(
        "# a comment\n\"STR#\" {\nRsID -3\nName \"Two\"\nAttr 32\nStrg \"a \\\"b\\\"\"\n"
        "Strg \"caf\xC3\xA9\"\n}\nMBAR {\nRsID 2\nMenu 128\nMenu -1\n}\n"
        "Text {\nRsID 7\nLine \"one\"\nLine \"two\"\n}\n");
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0].type, Code("STR#"));
    EXPECT_EQ(built[0].id, -3);
    EXPECT_EQ(built[0].name, "Two");
    EXPECT_EQ(built[0].attributes, 32);
    // Mac OS Roman in the record: é is 0x8E.
    EXPECT_EQ(built[0].bytes, (Bytes{0, 2, 5, 'a', ' ', '"', 'b', '"', 4, 'c', 'a', 'f', 0x8E}));
    // The id -1 is stored as 0xFFFF, so menu ids may be negative.
    EXPECT_EQ(built[1].bytes, (Bytes{0, 2, 0, 128, 0xFF, 0xFF}));
    // The lines of a 'Text' are joined by a single CR, with none after the last, and a zero byte
    // ends the text.
    EXPECT_EQ(built[2].bytes, (Bytes{'o', 'n', 'e', '\r', 't', 'w', 'o', 0}));
}

// A parameter map's 300-byte entries, and defaults as the token text given.
TEST(ResourceSource, AParameterMapDefaultsAndBodiesAreMadeAsTheirReadersTakeThem)
{
    const std::vector<TBuiltResource> built =
        ReadSourceText("PMap {\nRsID 5\nParm {\nKey Valu\nType in32\nName \"Value\"\n}\n"
                       "Parm {\nKey Flag\nType bool\nFlag 2\nInfo \"min 0\"\n}\n}\n"
                       "prfs {\nRsID 5\nLine \"{\"\nLine \"Valu 7\"\nLine \"}\"\n}\n"
                       "Body {\nRsID 6\nLine \"Body {\"\nLine \"BImg {\"\nLine \"Imag 3\"\n"
                       "Line \"}\"\nLine \"}\"\n}\n");
    ASSERT_EQ(built.size(), 3u);
    // Two 'Parm' blocks of 300 bytes each. The size is checked before the words are read, since
    // those reads go up to byte 311.
    ASSERT_EQ(built[0].bytes.size(), 600u);
    // Puts four bytes together with the highest first. Each byte is widened before the shift, so a
    // value above 127 moved to the top does not run into the sign bit of an int.
    auto word = [&](size_t at) {
        return (uint32_t(built[0].bytes[at]) << 24) | (uint32_t(built[0].bytes[at + 1]) << 16) |
               (uint32_t(built[0].bytes[at + 2]) << 8) | built[0].bytes[at + 3];
    };
    EXPECT_EQ(word(0), Code("Valu"));
    EXPECT_EQ(word(4), Code("in32"));
    // The first 'Parm' gives no 'Flag', and the word at offset 8 is then 0.
    EXPECT_EQ(word(8), 0u);
    // The second entry starts at 300 and repeats the layout: key at 300, type at 304, flags at
    // 308.
    EXPECT_EQ(word(300), Code("Flag"));
    EXPECT_EQ(word(304), Code("bool"));
    EXPECT_EQ(word(308), 2u);
    const std::string text(built[1].bytes.begin(), built[1].bytes.end());
    // Here each line ends in CR LF, the last one too, and no zero byte follows, unlike in a 'Text'
    // resource.
    EXPECT_EQ(text, "{\r\nValu 7\r\n}\r\n");
    // A body is token text too, which the scalable images read.
    EXPECT_EQ(built[2].type, Code("Body"));
    EXPECT_EQ(built[2].id, 6);
    const std::string body(built[2].bytes.begin(), built[2].bytes.end());
    // The nested braces are just lines to the builder: the quoted text of each 'Line' is copied in
    // order, and the brace that closes the resource itself is not part of it.
    EXPECT_EQ(body, "Body {\r\nBImg {\r\nImag 3\r\n}\r\n}\r\n");
}

} // namespace qmresourcedatatest
