// The editor's support library, a companion shipped beside the program: loaded once
// before the main frame is made, its set-up entry called once, and kept loaded for the
// life of the program. Its absence is no fault.
#pragma once

// The library named "Glassbank.dll" in the program's folder; when it loads, its
// "MakeVistaUtilities" (no arguments, its answer ignored) is called. A second call
// after a load does nothing; after a failed load it tries again.
void KRLoadSupportLibrary();
