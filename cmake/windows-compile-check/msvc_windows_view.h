// Forced into every file of the Windows compile check: the standard library
// first (its headers cannot take the macros below, MSVC's guard against them),
// then <windows.h> before anything else, then the min/max macros MSVC's
// <windows.h> defines unless the build sets NOMINMAX.
#pragma once

// Decided before any header: MinGW-w64's libstdc++ sets NOMINMAX itself.
#ifndef NOMINMAX
#define QUORVANE_CHECK_MSVC_MIN_MAX
#endif

#include <bits/stdc++.h>

#include <windows.h>

#ifdef QUORVANE_CHECK_MSVC_MIN_MAX
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#ifndef max
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#endif
