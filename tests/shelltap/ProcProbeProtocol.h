#pragma once
// Requests and answers between the tests and procprobe.dll inside the stand-in shell.
constexpr const wchar_t* ProbeMessageName = L"qz.test.procprobe";

// The low byte of a request's wParam; the bits above tag one request, so late answers to repeats are told apart.
// ProbeRightClickFirstItem: the desktop list view tells its view of a right-click on its first item (index 0).
enum ProbeRequest {
    ProbeReadProcedures = 1,
    ProbeUnloadShellTap = 2,
    ProbeReadLastButtonUp = 3,
    ProbeRightClickFirstItem = 4,
    ProbeRequestMask = 0xFF
};
// Answer WM_APP + window index carries that window's procedure; the two last mark the end of an answer.
enum ProbeWindow { ProbeDefView = 0, ProbeListView = 1, ProbeTaskBand = 2, ProbeTaskButtons = 3, ProbeWindowCount = 4 };
// ProbeButtonUpSeen carries the lParam of the last WM_DESK_DESKTOP_LBUTTONUP the shell's desktop thread retrieved,
// -1 when none came.
enum ProbeAnswer { ProbeProceduresDone = 10, ProbeUnloadDone = 11, ProbeButtonUpSeen = 12, ProbeRightClickDone = 13 };
