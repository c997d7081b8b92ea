/*
 * Reads the variable at every call, so the switch can change while the program runs; a null
 * message prints nothing.
 */
#include "DebugStr.h"

#include <cstdio>
#include <cstdlib>

void DebugStr(char const* message)
{
	char const* enabled = std::getenv("WENDALE_DEBUGSTR");
	if (enabled != nullptr && *enabled != '\0' && message != nullptr)
		std::fprintf(stderr, "%s\n", message);
}
