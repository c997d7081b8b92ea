/*
 * Tells the EXIF resolution unit codes apart and turns a resolution in one of them into a pixel
 * pitch in metres, using the length of the matching standard unit.
 */
#include "XEXIFUnit.h"

#include "XException.h"

bool IsValidEXIFUnit(unsigned code)
{
	return code == kEXIFUnitInch || code == kEXIFUnitCentimetre || code == kEXIFUnitMicrometre;
}

XLengthUnit ConvertToStandardEnum(XEXIFUnit unit)
{
	switch (unit)
	{
		case kEXIFUnitInch:
			return kLengthUnitInch;
		case kEXIFUnitCentimetre:
			return kLengthUnitCentimetre;
		case kEXIFUnitMicrometre:
			return kLengthUnitMicrometre;
	}
	// Reached only by a value that is none of the three enumerators.
	XFailAssertion(__FILE__, __LINE__);
}

bool IsThisEXIFUnitACountOfThingiesPerUnit(XEXIFUnit unit)
{
	return unit != kEXIFUnitMicrometre;
}

float GetMeasurementInEXIFUnitAsSizeInMetres(float value, XEXIFUnit unit)
{
	float const unitLength = XUnitConversions::GetSizeOfUnitInMetres(ConvertToStandardEnum(unit));
	return IsThisEXIFUnitACountOfThingiesPerUnit(unit) ? unitLength / value : unitLength * value;
}
