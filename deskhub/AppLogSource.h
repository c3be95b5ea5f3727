#pragma once
// The log source of the desktop program's application and of the shell checks and hooks it runs.
inline const wchar_t* const AppLogSource = L".\\TLXApp";
