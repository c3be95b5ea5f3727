#pragma once
// Reading the arguments of the browser control's events.
#include <windows.h>
#include <oaidl.h>

#include <string>

// An event's argument by its place in the event's declaration (the array holds them last first), with a
// by-reference variant followed; null when the event carries no such argument.
VARIANT* eventArgument(DISPPARAMS* params, UINT place);
// A text argument, by value or by reference; empty when there is none.
std::wstring eventText(DISPPARAMS* params, UINT place);
// An integer argument; fallback when there is none.
long eventNumber(DISPPARAMS* params, UINT place, long fallback);
// The browser object that an event is about (its first argument), as IUnknown for identity checks.
IUnknown* eventObjectIdentity(DISPPARAMS* params);
