// The UI thread's timed message pump.
#pragma once

// Dispatches this thread's messages for the given time and answers the
// milliseconds that passed. It returns on time even when no message comes;
// a WM_QUIT it takes is posted again for the application's own loop.
int PumpMessagesFor(int milliseconds);
