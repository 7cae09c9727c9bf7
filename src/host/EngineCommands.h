#pragma once

// Command ids and options of the engine's ExecWB, numbered as the engine's
// own command table numbers them.
namespace EngineCommand {
enum Id {
    OLECMDID_SAVEAS = 4,
    OLECMDID_PRINT = 6,
    OLECMDID_PRINTPREVIEW = 7,
    OLECMDID_PAGESETUP = 8,
    OLECMDID_PROPERTIES = 10,
    OLECMDID_CUT = 11,
    OLECMDID_COPY = 12,
    OLECMDID_PASTE = 13,
    OLECMDID_UNDO = 15,
    OLECMDID_SELECTALL = 17,
    OLECMDID_ZOOM = 19,
    OLECMDID_GETZOOMRANGE = 20,
    OLECMDID_REFRESH = 22,
    OLECMDID_STOP = 23,
    OLECMDID_DELETE = 33,
};

enum Option {
    OLECMDEXECOPT_DODEFAULT = 0,
    OLECMDEXECOPT_PROMPTUSER = 1,
    OLECMDEXECOPT_DONTPROMPTUSER = 2,
};

// Command numbers of the command-state event.
enum State {
    CSC_NAVIGATEFORWARD = 1,
    CSC_NAVIGATEBACK = 2,
};

// Text sizes of OLECMDID_ZOOM: 0 smallest .. 4 largest, 2 medium.
constexpr int kTextSizeMin = 0;
constexpr int kTextSizeMax = 4;
constexpr int kTextSizeMedium = 2;
} // namespace EngineCommand
