/*
 * Answers the core's clock, mouse, keyboard and key queue reads from the script constructed last.
 * The callbacks are static, so they reach their object through g_script. Scripts nest: each one
 * remembers the script and the sources it found and puts them back, so they must be destroyed in
 * reverse order of construction.
 */
#include "KRScriptedInput.h"

#include "KRIdleTimer.h"

namespace {
KRScriptedInput* g_script = nullptr;
}

KRScriptedInput::KRScriptedInput()
    : fSource{ButtonDown, Position,       Modifiers,  LeadByte,
              KeyState,   KeyboardLayout, MoveCursor, KeyDown},
      fOldSource(nullptr), fKeyQueue{PeekKey, RemoveKey}, fOldKeyQueue(nullptr), fOldTick(nullptr),
      fOuter(g_script)
{
    // Set before the sources are installed, since each callback goes through it.
    g_script = this;
    fOldSource = KRSetInputSource(&fSource);
    fOldKeyQueue = KRSetKeyQueueSource(&fKeyQueue);
    fOldTick = KRSetTickSource(Tick);
}

KRScriptedInput::~KRScriptedInput()
{
    KRSetTickSource(fOldTick);
    KRSetKeyQueueSource(fOldKeyQueue);
    KRSetInputSource(fOldSource);
    g_script = fOuter;
}

uint32_t KRScriptedInput::Tick()
{
    ++g_script->tickReads;
    const uint32_t t = g_script->now;
    // With now 100 and tickStep 5 the reads give 100, 105, 110; with step 0 the clock stands
    // still.
    g_script->now += g_script->tickStep;
    return t;
}

bool KRScriptedInput::ButtonDown()
{
    // The count goes on past the end, so {true, false} reads down, up, up.
    const size_t i = static_cast<size_t>(g_script->buttonReads++);
    return i < g_script->buttons.size() && g_script->buttons[i];
}

void KRScriptedInput::Position(TKRPoint* where)
{
    const auto& p = g_script->positions;
    // Two entries A and B read as A, B, B.
    const size_t i = static_cast<size_t>(g_script->positionReads++);
    *where = p.empty() ? TKRPoint(0, 0) : p[i < p.size() ? i : p.size() - 1];
}

const KRModifierState* KRScriptedInput::Modifiers()
{
    const auto& m = g_script->modifiers;
    const size_t i = static_cast<size_t>(g_script->modifierReads++);
    // Kept in the object because the caller gets a pointer; the next modifier read overwrites it.
    g_script->fCurrent = m.empty() ? KRModifierState() : m[i < m.size() ? i : m.size() - 1];
    return &g_script->fCurrent;
}

bool KRScriptedInput::LeadByte(uint8_t byte) { return g_script->leadBytes.count(byte) != 0; }

int16_t KRScriptedInput::KeyState(int32_t virtualKey)
{
    // The high bit is the one GetKeyState sets for a key held down; the low toggle bit stays
    // clear.
    return g_script->keysDown.count(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}

uint32_t KRScriptedInput::KeyboardLayout() { return g_script->keyboardLayout; }

void KRScriptedInput::MoveCursor(const TKRPoint& where) { g_script->cursorMoves.push_back(where); }

bool KRScriptedInput::KeyDown(uint16_t virtualKey)
{
    return g_script->keysDown.count(virtualKey) != 0;
}

bool KRScriptedInput::PeekKey(KRKeyMessage& key)
{
    if (g_script->keyQueue.empty())
        return false;
    key = g_script->keyQueue.front();
    return true;
}

void KRScriptedInput::RemoveKey()
{
    if (!g_script->keyQueue.empty())
        g_script->keyQueue.pop_front();
}
