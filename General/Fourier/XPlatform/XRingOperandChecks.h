// Operand checks of the processing functions: rings count as different when
// their data addresses differ, and as the same size when their extents agree.
#pragma once

namespace XFFT2D
{
	template <class Ring>
	class XRingOperandChecks
	{
	public:
		static bool BuffersAreAllDifferent(Ring const& a, Ring const& b) { return a.GetData() != b.GetData(); }
		static bool BuffersAreAllDifferent(Ring const& a, Ring const& b, Ring const& c)
		{
			return BuffersAreAllDifferent(a, b) && BuffersAreAllDifferent(a, c) && BuffersAreAllDifferent(b, c);
		}
		static bool BuffersAreTheSameSize(Ring const& a, Ring const& b) { return a.GetExtents() == b.GetExtents(); }
		static bool BuffersAreTheSameSize(Ring const& a, Ring const& b, Ring const& c)
		{
			return BuffersAreTheSameSize(a, b) && BuffersAreTheSameSize(a, c);
		}
	};
}
