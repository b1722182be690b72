/* What the test audio library records and how it answers, shared by the library and
   the tests that read it. */
#pragma once

#define KRTEST_AUDIO_CALLS 64

typedef struct {
    unsigned operation;
    unsigned args[9];
} KRTestAudioCall;

typedef struct {
    /* answers */
    unsigned deviceValue;
    unsigned bufferValue;
    unsigned minRate;
    unsigned maxRate;
    int lockResult;
    int unlockResult;
    int startResult;
    int frequencyResult;
    void* first;
    unsigned firstSize;
    void* second;
    unsigned secondSize;
    /* records */
    unsigned hostRequests;
    unsigned callCount;
    KRTestAudioCall calls[KRTEST_AUDIO_CALLS];
    unsigned char caps[96];
    unsigned char description[36];
    unsigned char format[18];
} KRTestAudioScript;
