#pragma once

// Window-wide flags that several parts of the main window consult.
struct WindowState
{
    bool FormReady = false; // window creation finished; never cleared
    bool Closing = false;   // closing has begun; never cleared
};
