#pragma once
// A window handle kept between calls and found again once it no longer names a window.
#include <windows.h>

template <typename Find>
HWND cachedWindow(HWND& cache, Find find)
{
    if (!cache || !IsWindow(cache))
        cache = find();
    return cache;
}
