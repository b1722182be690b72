/* A tablet driver library of our own: every entry point by ordinal only, each
   answering its ordinal in the high half and a weighted sum of its arguments in the
   low half, so a test sees which entry was called with what. */

#define ANSWER(ordinal, sum) (((unsigned)(ordinal) << 16) | ((sum) & 0xFFFFu))

/* Each function packs its own ordinal and its weighted arguments into one number, with no state
   between calls. For example, Ordinal20(1, 2, 3) sums 1 + 4 + 9 = 14 and answers 0x0014000E. The
   differing weights reveal swapped arguments: (2, 1, 3) sums to 13 instead. With __stdcall on
   32-bit Windows the callee removes the arguments, so each parameter count must agree with the
   caller's declaration. */
unsigned __stdcall Ordinal20(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(20, 1 * a1 + 2 * a2 + 3 * a3);
}

unsigned __stdcall Ordinal21(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(21, 1 * a1 + 2 * a2 + 3 * a3);
}

/* A single argument comes back as its low 16 bits: 0x12345 gives 0x00162345, the upper part being
   masked off so that it cannot disturb the ordinal. */
unsigned __stdcall Ordinal22(unsigned a1)
{
    return ANSWER(22, 1 * a1);
}

unsigned __stdcall Ordinal23(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(23, 1 * a1 + 2 * a2 + 3 * a3);
}

unsigned __stdcall Ordinal24(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(24, 1 * a1 + 2 * a2 + 3 * a3);
}

/* With two arguments, (5, 7) sums to 5 + 14 = 19, giving 0x00280013. */
unsigned __stdcall Ordinal40(unsigned a1, unsigned a2)
{
    return ANSWER(40, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal41(unsigned a1, unsigned a2)
{
    return ANSWER(41, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal60(unsigned a1, unsigned a2)
{
    return ANSWER(60, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal61(unsigned a1, unsigned a2)
{
    return ANSWER(61, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal62(unsigned a1, unsigned a2)
{
    return ANSWER(62, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal63(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(63, 1 * a1 + 2 * a2 + 3 * a3);
}

unsigned __stdcall Ordinal64(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(64, 1 * a1 + 2 * a2 + 3 * a3);
}

unsigned __stdcall Ordinal65(unsigned a1, unsigned a2)
{
    return ANSWER(65, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal66(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(66, 1 * a1 + 2 * a2 + 3 * a3);
}

unsigned __stdcall Ordinal80(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(80, 1 * a1 + 2 * a2 + 3 * a3);
}

/* Six ones sum to 21, giving 0x00510015. Ordinal82 forms the same sum, so only the high half tells
   the two apart. */
unsigned __stdcall Ordinal81(unsigned a1, unsigned a2, unsigned a3, unsigned a4, unsigned a5, unsigned a6)
{
    return ANSWER(81, 1 * a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6);
}

unsigned __stdcall Ordinal82(unsigned a1, unsigned a2, unsigned a3, unsigned a4, unsigned a5, unsigned a6)
{
    return ANSWER(82, 1 * a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6);
}

unsigned __stdcall Ordinal84(unsigned a1)
{
    return ANSWER(84, 1 * a1);
}

unsigned __stdcall Ordinal85(unsigned a1, unsigned a2)
{
    return ANSWER(85, 1 * a1 + 2 * a2);
}

/* The ordinal keeps the answer from being zero even when both arguments are: (0, 0) gives
   0x00640000. */
unsigned __stdcall Ordinal100(unsigned a1, unsigned a2)
{
    return ANSWER(100, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal101(unsigned a1)
{
    return ANSWER(101, 1 * a1);
}

unsigned __stdcall Ordinal120(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(120, 1 * a1 + 2 * a2 + 3 * a3);
}

unsigned __stdcall Ordinal121(unsigned a1, unsigned a2)
{
    return ANSWER(121, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal122(unsigned a1, unsigned a2)
{
    return ANSWER(122, 1 * a1 + 2 * a2);
}

unsigned __stdcall Ordinal140(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(140, 1 * a1 + 2 * a2 + 3 * a3);
}

unsigned __stdcall Ordinal180(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(180, 1 * a1 + 2 * a2 + 3 * a3);
}

unsigned __stdcall Ordinal181(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(181, 1 * a1 + 2 * a2 + 3 * a3);
}

/* The fourth argument has weight 4, so (1, 2, 3, 4) sums to 30 and gives 0x00B6001E. */
unsigned __stdcall Ordinal182(unsigned a1, unsigned a2, unsigned a3, unsigned a4)
{
    return ANSWER(182, 1 * a1 + 2 * a2 + 3 * a3 + 4 * a4);
}

unsigned __stdcall Ordinal183(unsigned a1, unsigned a2, unsigned a3, unsigned a4)
{
    return ANSWER(183, 1 * a1 + 2 * a2 + 3 * a3 + 4 * a4);
}

unsigned __stdcall Ordinal184(unsigned a1, unsigned a2, unsigned a3, unsigned a4)
{
    return ANSWER(184, 1 * a1 + 2 * a2 + 3 * a3 + 4 * a4);
}

unsigned __stdcall Ordinal185(unsigned a1, unsigned a2, unsigned a3, unsigned a4)
{
    return ANSWER(185, 1 * a1 + 2 * a2 + 3 * a3 + 4 * a4);
}

/* The largest ordinal here; 200 in the high half leaves the top bit clear, so the answer stays
   positive when read as a signed int. */
unsigned __stdcall Ordinal200(unsigned a1, unsigned a2, unsigned a3)
{
    return ANSWER(200, 1 * a1 + 2 * a2 + 3 * a3);
}
