// The error codes of the whole system, and the index of each code's text in the
// error-message list ('STR#' -128 of the program's resource file).
#pragma once

#include <cstdint>

using KRErr = int32_t;

constexpr KRErr KRCode(uint32_t value) { return static_cast<KRErr>(value); }

// Core family.
constexpr KRErr KRNoErr = 0;
constexpr KRErr KRErrFailed = KRCode(0x80010001);
constexpr KRErr KRErrOutOfMemory = KRCode(0x80010002);
constexpr KRErr KRErrPureVirtualCall = KRCode(0x80010003);
constexpr KRErr KRErrSystemException = KRCode(0x80010004);
constexpr KRErr KRErrBadParameter = KRCode(0x80010005);
constexpr KRErr KRErrNotImplemented = KRCode(0x80010006);
constexpr KRErr KRErrBlockAlreadyFree = KRCode(0x80010009);
constexpr KRErr KRErrIndexOutOfRange = KRCode(0x8001000A);
constexpr KRErr KRErrSystem = KRCode(0x8001000B);
constexpr KRErr KRErrCannotCreate = KRCode(0x8001000E);
constexpr KRErr KRErrDiskFull = KRCode(0x80010022);
constexpr KRErr KRErrBadFormat = KRCode(0x80010024);
constexpr KRErr KRErrOpenFailed = KRCode(0x80010026);
constexpr KRErr KRErrEndOfFile = KRCode(0x80010027);
constexpr KRErr KRErrTooManyOpenFiles = KRCode(0x8001002A);
constexpr KRErr KRErrFileNotFound = KRCode(0x8001002B);
constexpr KRErr KRErrAccessDenied = KRCode(0x8001002D);
constexpr KRErr KRErrDriveLocked = KRCode(0x8001002E);
constexpr KRErr KRErrFileBusy = KRCode(0x8001002F);
constexpr KRErr KRErrInvalidSocketArgument = KRCode(0x80010032);
constexpr KRErr KRErrInvalidDrive = KRCode(0x80010035);
constexpr KRErr KRErrNoAssociation = KRCode(0x80010037);
constexpr KRErr KRErrInvalidArgument = KRCode(0x80010057);
constexpr KRErr KRErrClipboard = KRCode(0x80010066);
constexpr KRErr KRErrHeapExhausted = KRCode(0x8001006C);
constexpr KRErr KRErrSilent = KRCode(0x80010080);
constexpr KRErr KRErrThreadKilled = KRCode(0x80010081);
constexpr KRErr KRErrResourceNotFound = KRCode(0x800100C0);
constexpr KRErr KRErrResourceAlreadyAdded = KRCode(0x800100C2);
constexpr KRErr KRErrCannotRemoveResource = KRCode(0x800100C4);
constexpr KRErr KRErrResourceProtected = KRCode(0x800100C6);
// The resource engine's own names for the three codes above.
constexpr KRErr KRErrAddResourceFailed = KRErrResourceAlreadyAdded;
constexpr KRErr KRErrRemoveResourceFailed = KRErrCannotRemoveResource;
constexpr KRErr KRErrResourceAttributes = KRErrResourceProtected;
constexpr KRErr KRErrCancelled = KRCode(0x800101EA);

// Interface and framework family.
constexpr KRErr KRErrInterfaceNotImplemented = KRCode(0x80014001);
constexpr KRErr KRErrNoInterface = KRCode(0x80014002);
constexpr KRErr KRErrNullPointer = KRCode(0x80014003);
constexpr KRErr KRErrNoFileChosen = KRCode(0x80014004);
constexpr KRErr KRErrNoImplementation = KRCode(0x80014005);
constexpr KRErr KRErrDocumentFileMissing = KRCode(0x80017536);
constexpr KRErr KRErrAskUser = KRCode(0x80017537);
constexpr KRErr KRErrViewOfOtherDocument = KRCode(0x80017538);
constexpr KRErr KRErrCannotOpenDocument = KRCode(0x80017539);
constexpr KRErr KRErrClassNotRegistered = KRCode(0x8001753B);
constexpr KRErr KRErrWrongState = KRCode(0x80040001);
constexpr KRErr KRErrCannotServe = KRCode(0x80040002);

// Small codes thrown without a family.
constexpr KRErr KRErrGeneric = -1;
constexpr KRErr KRErrNegativeRefCount = -2;
constexpr KRErr KRErrStackTooSmall = -6;
constexpr KRErr KRErrUnbalancedNoSwitch = 1000;
constexpr KRErr KRErrClassNotRegisteredNoFallback = 1028;
constexpr KRErr KRErrUnknownValueType = 1032;

// Index (1-based) of the code's text in the error-message list; 31 for a code
// that has no text of its own.
int KRGetErrorTextIndex(KRErr code);

// Codes the error reporter never shows to the user.
inline bool KRIsSilentError(KRErr code) { return code == 0 || code == KRErrSilent; }

// The id of the string-list resource that holds the error texts.
constexpr int16_t KRErrorStringListId = -128;
