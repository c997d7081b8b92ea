#pragma once

#include "XDataHolder.h"

// Moves a data holder into and out of the host's scripting descriptor of the
// current filter call, each value under the plug-in's four-character key of
// its data-holder key.

// Writes every key of the holder into a new descriptor; without a scripting
// block nothing is written.
void SaveToPSStorage(XDataHolder& holder);

// Reads the descriptor into the holder and gives the descriptor back to the
// host. A key the holder's schema does not know, or a value of another type
// than the schema's, is passed over; a descriptor that the host cannot read
// cleanly contributes nothing. True when a descriptor was read.
bool LoadFromPSStorage(XDataHolder& holder);
