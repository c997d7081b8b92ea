#pragma once

// The debugger hook that every failed precondition passes its text to.
// Silent unless the environment variable WENDALE_DEBUGSTR is set to a
// non-empty value, in which case the text goes to standard error.
void DebugStr(char const* message);
