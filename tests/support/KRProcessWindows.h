// Counting the windows a test leaves behind.
#pragma once

// The windows of this process that the system knows: top-level and message-only ones.
int KRCountProcessWindows();
