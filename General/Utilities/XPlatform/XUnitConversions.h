#pragma once

// Length units as they are numbered in image metadata (focal-plane resolution
// units and the like). 0 and values above 10 are not units.
enum XLengthUnit {
	kLengthUnitInch = 1,
	kLengthUnitFoot = 2,
	kLengthUnitYard = 3,
	kLengthUnitMile = 4,
	kLengthUnitNanometre = 5,
	kLengthUnitMicrometre = 6,
	kLengthUnitMillimetre = 7,
	kLengthUnitCentimetre = 8,
	kLengthUnitMetre = 9,
	kLengthUnitKilometre = 10
};

// Units in a metre, and their single-precision inverses computed at the call
// (so the metres in a kilometre come out as 999.99994).
class XUnitConversions
{
public:
	static float GetCmInAMetre() { return 100.0f; }
	static float GetMmInAMetre() { return 1000.0f; }
	static float GetInchesInAMetre() { return 39.37008f; }
	static float GetFeetInAMetre() { return 3.2808f; }
	static float GetYardsInAMetre() { return 1.0936f; }
	static float GetMilesInAMetre() { return 0.0006214f; }
	static float GetKmInAMetre() { return 0.001f; }
	static float GetMicrometresInAMetre() { return 1000000.0f; }
	static float GetNanometresInAMetre() { return 1000000000.0f; }

	static float GetMetresInACm() { return Inverse(GetCmInAMetre()); }
	static float GetMetresInAMm() { return Inverse(GetMmInAMetre()); }
	static float GetMetresInAnInch() { return Inverse(GetInchesInAMetre()); }
	static float GetMetresInAFoot() { return Inverse(GetFeetInAMetre()); }
	static float GetMetresInAYard() { return Inverse(GetYardsInAMetre()); }
	static float GetMetresInAMile() { return Inverse(GetMilesInAMetre()); }
	static float GetMetresInAKm() { return Inverse(GetKmInAMetre()); }
	static float GetMetresInAMicrometre() { return Inverse(GetMicrometresInAMetre()); }
	static float GetMetresInANanometre() { return Inverse(GetNanometresInAMetre()); }

	// Fails an assertion for a value that is not a unit.
	static float GetSizeOfUnitInMetres(XLengthUnit unit);

private:
	static float Inverse(float unitsInAMetre)
	{
		float const one = 1.0f;
		return one / unitsInAMetre;
	}
};
