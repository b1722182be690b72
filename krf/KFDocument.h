// The framework's document: an owner of windows between its windows and the
// application in the responder chain. Only its place in the class tree exists so far;
// its name, change count, commands and the list of open documents join it with the
// documents.
#pragma once

#include "KFOwner.h"

class TKFDocument : public TKFOwner {};
