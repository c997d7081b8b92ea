#pragma once

#include "MacTypes.h"

// Internet Config: opening a web address with the user's preferred program.
//
// The address is handed to the opener program as one argument, unchanged and
// without a shell: xdg-open, or the program named by the environment variable
// kURLOpenerVariable when it is set to a non-empty value.

constexpr char const* kURLOpenerVariable = "WENDALE_URL_OPENER";

// How long a launch waits for the opener to finish.
constexpr int kURLOpenerTimeLimitInMilliseconds = 10000;

enum { icPrefNotFoundErr = -666, icNoURLErr = -673, icInternalErr = -669 };

struct ICInstanceObject;
typedef ICInstanceObject* ICInstance;

OSStatus ICStart(ICInstance* instance, OSType signature);
OSStatus ICStop(ICInstance instance);

// Opens the address text data[selectionStart, selectionEnd) (the whole text
// when the selection is null). The hint, a length-prefixed text, is not used.
// noErr exactly when the opener started and exited with status 0 within the
// time limit.
OSStatus ICLaunchURL(ICInstance instance, ConstStr255Param hint, void const* data, long length, long* selectionStart,
					 long* selectionEnd);
