#pragma once

#include "XUnitConversions.h"

// The EXIF resolution unit codes.
enum XEXIFUnit { kEXIFUnitInch = 2, kEXIFUnitCentimetre = 3, kEXIFUnitMicrometre = 5 };

// Whether the code is one of the three units.
bool IsValidEXIFUnit(unsigned code);
// The length unit of the code; a code that is no unit fails an assertion.
XLengthUnit ConvertToStandardEnum(XEXIFUnit unit);
// True for every unit but micrometres: the resolution counts pixels per unit.
bool IsThisEXIFUnitACountOfThingiesPerUnit(XEXIFUnit unit);
// The pixel pitch in metres a resolution in the unit stands for: the unit's
// length divided by the value, or times the value for micrometres (the value
// then is the pitch itself).
float GetMeasurementInEXIFUnitAsSizeInMetres(float value, XEXIFUnit unit);
