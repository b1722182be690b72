// The component library's steps in the editor's start-up and shutdown, installed into
// the framework's application (the editor's entry and the tests call it).
#pragma once

#include "KRBuiltInImplementation.h"

class TKRString;

// Installs the steps: the component lock, the server, the families 'part', 'drpC' and
// 'drpA' (made as data components) and the preferences family 'prfs' with its streamer,
// through which the preferences registry reads and writes its objects; the classes of
// the application's resource file with the application's built-in creator; at shutdown
// the 'regi' notice, the modules' clean-up, then the server and the lock.
void KRInstallComponentStartup();

// The creator every built-in class of the application's file gets: the application's
// CreateBuiltInImplementation.
void KRApplicationBuiltInCreator(const KRInterfaceId& classIdentifier,
                                 TKRCountedPtr<IKRBuiltInImplementation>& out);
