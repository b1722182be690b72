// The read and write operators of the record classes the extractor handles, over the
// big-endian resource stream: one pair per record class, so that one extraction
// template serves every record kind.
#pragma once

#include "KRComponentRecord.h"
#include "KRDynamicString.h"
#include "KRMenuResource.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRSheetRecords.h"
#include "KRToolbarRecords.h"
#include "menus/KFGhostMenu.h"

// A 'Text' resource: the whole resource is one text.
struct TTextResourceRecord {
    // Wrapping the text gives 'Text' resources a type of their own to overload the operators on,
    // apart from other uses of the string class.
    TKRDynamicString text;
};

// As in every pair below, the reader fills the caller's record in place and the writer takes it
// const. This pair serves five resource types: 'soun', '2Din', '3Din', '2Dou' and '3Dou'.
TKRResourceStream& operator>>(TKRResourceStream& stream, TFileFormatResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TFileFormatResourceRecord& record);
// For 'ghmn' resources; the whole entry list is the record.
TKRResourceStream& operator>>(TKRResourceStream& stream, TGhostMenuEntryList& entries);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TGhostMenuEntryList& entries);
// For 'movi' resources. Type codes are compared exactly, so the case of the letters counts.
TKRResourceStream& operator>>(TKRResourceStream& stream, TMoviResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TMoviResourceRecord& record);
TKRResourceStream& operator>>(TKRResourceStream& stream, TDBooResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TDBooResourceRecord& record);
// For 'COMP' resources; the work is done by the class's own static Read and Write.
TKRResourceStream& operator>>(TKRResourceStream& stream, TCOMPRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TCOMPRecord& record);
// For 'CMNU' resources; the menu object itself serves as the record.
TKRResourceStream& operator>>(TKRResourceStream& stream, TKRMenuResource& menu);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TKRMenuResource& menu);
// For 'FTYP' resources.
TKRResourceStream& operator>>(TKRResourceStream& stream, TFileTypeResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TFileTypeResourceRecord& record);
TKRResourceStream& operator>>(TKRResourceStream& stream, TPMapResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TPMapResourceRecord& record);
TKRResourceStream& operator>>(TKRResourceStream& stream, TRoomResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TRoomResourceRecord& record);
TKRResourceStream& operator>>(TKRResourceStream& stream, TPropResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TPropResourceRecord& record);
// For 'STR#' resources, the one type whose strings block is filed under another key, 'STR '.
TKRResourceStream& operator>>(TKRResourceStream& stream, TStringListResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TStringListResourceRecord& record);
TKRResourceStream& operator>>(TKRResourceStream& stream, TTabsResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TTabsResourceRecord& record);
// For 'TBAR' resources.
TKRResourceStream& operator>>(TKRResourceStream& stream, TToolbarResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TToolbarResourceRecord& record);
// For 'Text' resources; both operators pass on only the text member, so a field added to the
// struct would be neither read nor written until they are changed too.
TKRResourceStream& operator>>(TKRResourceStream& stream, TTextResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TTextResourceRecord& record);
// For 'TIPS' resources.
TKRResourceStream& operator>>(TKRResourceStream& stream, TTipsResourceRecord& record);
TKRResourceStream& operator<<(TKRResourceStream& stream, const TTipsResourceRecord& record);
