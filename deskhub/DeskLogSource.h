#pragma once
// The log source of the desktop program's process-wide routines (folders, metrics, resources, start at logon).
inline const wchar_t* const DeskLogSource = L".\\deskhubMain";
