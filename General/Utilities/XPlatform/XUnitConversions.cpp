/*
 * Maps each length unit to the metres in one of it, through the class's inverse helpers.
 */
#include "XUnitConversions.h"

#include "XException.h"

float XUnitConversions::GetSizeOfUnitInMetres(XLengthUnit unit)
{
	// Each enumerator returns inside the switch; only a value outside 1..10 reaches the assertion
	// and the 0 after it.
	switch (unit)
	{
		case kLengthUnitInch:
			return GetMetresInAnInch();
		case kLengthUnitFoot:
			return GetMetresInAFoot();
		case kLengthUnitYard:
			return GetMetresInAYard();
		case kLengthUnitMile:
			return GetMetresInAMile();
		case kLengthUnitNanometre:
			return GetMetresInANanometre();
		case kLengthUnitMicrometre:
			return GetMetresInAMicrometre();
		case kLengthUnitMillimetre:
			return GetMetresInAMm();
		case kLengthUnitCentimetre:
			return GetMetresInACm();
		case kLengthUnitMetre:
			return 1.0f;
		case kLengthUnitKilometre:
			return GetMetresInAKm();
	}
	XASSERT(false);
	return 0.0f;
}
