// Scales a picture of 32-bit pixels while seeing one row at a time: the reader fills a
// buffer with the next source row, the writer takes each destination row in turn and
// answers 1 to stop. Each byte of a pixel is an independent channel. Shrinking in
// height without growing in width averages areas; otherwise rows are interpolated,
// cubic when smooth, bilinear when not.
#pragma once

#include <cstdint>

using KRRowReader = void (*)(void* data, uint32_t* row);
using KRRowWriter = int32_t (*)(void* data, const uint32_t* row);

enum : int32_t {
    kResampleDone = 0,
    kResampleNoMemory = 1, // a work buffer was not had
    kResampleStopped = 2,  // the writer answered 1
};

// A size of 0 or less in any direction reads and writes nothing and answers done. Work
// buffers are freed before the call returns, also when an allocation raises.
int32_t KRResampleRows(bool smooth, int16_t srcHeight, int16_t srcWidth, int16_t dstHeight,
                       int16_t dstWidth, KRRowReader reader, void* readerData, KRRowWriter writer,
                       void* writerData);
int32_t KRResampleRowsBox(int16_t srcHeight, int16_t srcWidth, int16_t dstHeight, int16_t dstWidth,
                          KRRowReader reader, void* readerData, KRRowWriter writer,
                          void* writerData);
// The interpolating roads put the first and last pixels of both pictures on each other;
// a destination size of 1 takes the first source column or row.
int32_t KRResampleRowsCubic(int16_t srcHeight, int16_t srcWidth, int16_t dstHeight,
                            int16_t dstWidth, KRRowReader reader, void* readerData,
                            KRRowWriter writer, void* writerData);
int32_t KRResampleRowsBilinear(int16_t srcHeight, int16_t srcWidth, int16_t dstHeight,
                               int16_t dstWidth, KRRowReader reader, void* readerData,
                               KRRowWriter writer, void* writerData);

// 256 entries of four Lagrange weights (samples at -1, 0, 1, 2) times 8192, truncated;
// built once, kept for the program's life.
void KRBuildCubicWeights();
const int16_t* KRCubicWeights();

// One channel of a row: the pointers address a pixel's byte, pixels 4 bytes apart. The
// box road's sums are 32-bit so that reductions past 128 times do not wrap.
void KRBoxReduceRow(const uint8_t* src, int32_t srcWidth, int32_t* out, int32_t dstWidth,
                    int32_t step, int32_t scale);
void KRAddRow16(const int32_t* from, int32_t* to, int32_t count);
void KRSplitRow16(int32_t* from, int32_t* to, int32_t fraction, int32_t count);
void KRStoreRowChannel(const int32_t* row, int32_t count, int32_t scale, uint8_t* out);
// Taps beyond either end of the source row (srcWidth pixels) read the end pixel.
void KRCubicRow(const uint8_t* src, int32_t srcWidth, int32_t step, int16_t* out, int32_t count);
void KRCubicColumn(const int16_t* r0, const int16_t* r1, const int16_t* r2, const int16_t* r3,
                   int32_t position, uint8_t* out, int32_t count);
// All four channels; the last pixel of each source row (width pixels) stands in past it.
void KRResampleBilinearRow(const uint32_t* upper, const uint32_t* lower, int32_t width,
                           int32_t position, int32_t step, uint32_t* out, int32_t count);
uint8_t KRResampleBilinearChannel(int32_t a0, int32_t a1, int32_t b0, int32_t b1, int32_t fx,
                                  int32_t fy);
