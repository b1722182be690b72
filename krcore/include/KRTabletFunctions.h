// The tablet driver's entry points, bound by ordinal from its library the first time
// one is called. Without the library or the entry point each answers 0.
#pragma once

#include <cstdint>

// Binds the entry point (loading the library first when needed); false when either is
// missing. The library is tried again on the next call after a failure.
bool KRLoadTabletFunction(uint16_t ordinal);
// Frees the entry-point table and the library; 0.
int32_t KRUnloadTablet();

uint32_t KRWTInfoA(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTOpenA(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTClose(uint32_t a);
uint32_t KRWTPacketsGet(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTPacket(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTEnable(uint32_t a, uint32_t b);
uint32_t KRWTOverlap(uint32_t a, uint32_t b);
uint32_t KRWTConfig(uint32_t a, uint32_t b);
uint32_t KRWTGetA(uint32_t a, uint32_t b);
uint32_t KRWTSetA(uint32_t a, uint32_t b);
uint32_t KRWTExtGet(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTExtSet(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTSave(uint32_t a, uint32_t b);
uint32_t KRWTRestore(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTPacketsPeek(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTDataGet(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f);
uint32_t KRWTDataPeek(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f);
uint32_t KRWTQueueSizeGet(uint32_t a);
uint32_t KRWTQueueSizeSet(uint32_t a, uint32_t b);
uint32_t KRWTMgrOpen(uint32_t a, uint32_t b);
uint32_t KRWTMgrClose(uint32_t a);
uint32_t KRWTMgrContextEnum(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTMgrContextOwner(uint32_t a, uint32_t b);
uint32_t KRWTMgrDefContext(uint32_t a, uint32_t b);
uint32_t KRWTMgrDeviceConfig(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTMgrExt(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTMgrCsrEnable(uint32_t a, uint32_t b, uint32_t c);
uint32_t KRWTMgrCsrButtonMap(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t KRWTMgrCsrPressureBtnMarks(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t KRWTMgrCsrPressureResponse(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t KRWTMgrCsrExt(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t KRWTQueuePacketsEx(uint32_t a, uint32_t b, uint32_t c);
