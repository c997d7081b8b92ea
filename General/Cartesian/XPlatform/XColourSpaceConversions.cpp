/*
 * Converts between RGB sample views and float forms. These are a weighted luminance plane taken
 * from RGB, a new luminance put back by shifting all three channels by one amount, float colour
 * vectors copied into RGB, and an LRG form made of a mean plane and three differences from it.
 * Colour planes are picked by slicing the third axis, and the hand-written loops walk rows over
 * the intersection of the views' bounds. The templates are built only for unsigned char and
 * unsigned short samples.
 */
#include "XColourSpaceConversions.h"

#include <cstddef>

#include "XException.h"
#include "XRasterFunctions.h"
#include "XUsefulMaths.h"

// The weights add to 0.999876, so a grey pixel of 200 has a luminance of about 199.98.
float const kLuminanceWeightRed = 0.299148f;
float const kLuminanceWeightGreen = 0.586656f;
float const kLuminanceWeightBlue = 0.114072f;

namespace
{
	float const kOneThird = 0.33333334f;

	typedef XMathVector<2, int> Cell;

	// Red and green are summed before blue, a fixed order so float rounding is the same at each
	// use.
	template <class T>
	float GetLuminance(T r, T g, T b)
	{
		return (static_cast<float>(r) * kLuminanceWeightRed + static_cast<float>(g) * kLuminanceWeightGreen) +
			   static_cast<float>(b) * kLuminanceWeightBlue;
	}

	template <class T>
	int GetChannelCount(XRasterSpace<3, T> const& view)
	{
		return view.GetBounds().GetExtents()[2];
	}

	// The three colour planes of an RGB view.
	template <class T>
	struct XPlanes
	{
		// Takes slices 0, 1 and 2 of the third axis, so the view is expected to hold at least
		// three channels.
		explicit XPlanes(XRasterSpace<3, T> const& rgb)
			: red(rgb.GetSlice(2, 0)), green(rgb.GetSlice(2, 1)), blue(rgb.GetSlice(2, 2))
		{
		}
		XRasterSpace<2, T> red, green, blue;
	};

	// A running address along one row of a plane.
	template <class T>
	struct XRowCursor
	{
		XRowCursor(XRasterSpace<2, T> const& plane, Cell const& cell)
			: p(plane.GetAddressOfCell(cell)), step(plane.GetSteps()[0])
		{
		}
		// The index is widened to ptrdiff_t before the multiply, so index times step cannot
		// overflow int.
		T& operator[](int i) const { return p[std::ptrdiff_t(i) * step]; }
		T* p;
		std::ptrdiff_t step;
	};
} // namespace

template <class S, class D>
void CopyLuminanceComponentFromRGB(XRasterSpace<3, S> const& rgb, XRasterSpace<2, D> luminance)
{
	XPlanes<S> const planes(rgb);
	float const k = GetNormalisationScaling<S, D>();
	XTruncateToSample<D> const convert;
	ApplyRSFunc(planes.red, planes.green, planes.blue, luminance,
				[k, convert](S r, S g, S b) { return convert(GetLuminance(r, g, b) * k); });
}

template <class T>
void ChangeLuminanceComponentOfRGB(XRasterSpace<2, float> const& luminance, XRasterSpace<3, T> rgb)
{
	XASSERT(GetChannelCount(rgb) == 3);
	XPlanes<T> const planes(rgb);
	float const full = GetNormalisedFullScale<T>();
	int const fullInt = static_cast<int>(full);
	XRoundToSample<T> const convert;
	// Only cells in both the luminance view and the red plane change. For each row, cell is its
	// first cell and e its length.
	XForEachRasterRow(luminance.GetBounds().GetIntersection(planes.red.GetBounds()), [&](Cell const& cell, int e) {
		XRowCursor<float> const l(luminance, cell);
		XRowCursor<T> const r(planes.red, cell), g(planes.green, cell), b(planes.blue, cell);
		for (int i = 0; i < e; ++i)
		{
			int const R = r[i], G = g[i], B = b[i];
			float const y = GetLuminance(r[i], g[i], b[i]);
			float const lo = static_cast<float>(-XMin(R, G, B));
			float const hi = static_cast<float>(XMin(fullInt - R, fullInt - G, fullInt - B));
			float const d = XClamp(full * l[i] - y, lo, hi);
			r[i] = convert(static_cast<float>(R) + d);
			g[i] = convert(static_cast<float>(G) + d);
			b[i] = convert(static_cast<float>(B) + d);
		}
	});
}

// Reads a plane of three-float vectors as a three-axis float view: the cell steps grow threefold
// and the third axis, 0 to 3 with step 1, walks the components. This relies on each vector being
// three adjacent floats.
XRasterSpace<3, float> GetElementView(XRasterSpace<2, XMathVector<3, float>> const& colours)
{
	XMathRectInt<2, int> const& b = colours.GetBounds();
	XMathRectInt<3, int> const bounds(MakeVector(b.GetLeft()[0], b.GetLeft()[1], 0),
									  MakeVector(b.GetRight()[0], b.GetRight()[1], 3));
	XMathVector<3, int> const steps = MakeVector(colours.GetSteps()[0] * 3, colours.GetSteps()[1] * 3, 1);
	return XRasterSpace<3, float>(bounds, steps, reinterpret_cast<float*>(colours.GetAddressOfOrigin()));
}

template <class T>
void CopyCFloatVectorToRGB(XRasterSpace<2, XMathVector<3, float>> const& colours, XRasterSpace<3, T> rgb)
{
	XASSERT(GetChannelCount(rgb) == 3);
	CopyWithNormalisationClampingAndRounding(GetElementView(colours), rgb);
}

template <class T>
void CopyRGBToLRG(XRasterSpace<3, T> const& source, XRasterSpace<3, float> lrg)
{
	// The key holds the two channel counts as hex digits, source first: 0x31 is three source
	// channels into one LRG channel.
	int const key = 16 * GetChannelCount(source) + GetChannelCount(lrg);
	XASSERT(key == 0x11 || key == 0x14 || key == 0x31 || key == 0x34);
	XRasterSpace<2, float> const l = lrg.GetSlice(2, 0);
	switch (key)
	{
		case 0x11:
			CopyWithNormalisation(source, lrg);
			break;
		case 0x14:
		{
			XRasterSpace<2, T> const grey = source.GetSlice(2, 0);
			CopyWithNormalisation(grey, l);
			// A grey source fills L and has its three differences set to zero.
			for (int c = 1; c < 4; ++c)
				ApplyRSFunc(grey, lrg.GetSlice(2, c), [](T) { return 0.0f; });
			break;
		}
		// With one output channel L is the weighted luminance, not the plain mean that the
		// four-channel case stores.
		case 0x31:
			CopyLuminanceComponentFromRGB(source, l);
			break;
		default:
		{
			XPlanes<T> const in(source);
			XRasterSpace<2, float> const er = lrg.GetSlice(2, 1), eg = lrg.GetSlice(2, 2), eb = lrg.GetSlice(2, 3);
			float const inverse = 1.0f / GetNormalisedFullScale<T>();
			XForEachRasterRow(in.red.GetBounds().GetIntersection(l.GetBounds()), [&](Cell const& cell, int e) {
				XRowCursor<T> const R(in.red, cell), G(in.green, cell), B(in.blue, cell);
				XRowCursor<float> const L(l, cell), ER(er, cell), EG(eg, cell), EB(eb, cell);
				for (int i = 0; i < e; ++i)
				{
					float const r = inverse * static_cast<float>(R[i]);
					float const g = inverse * static_cast<float>(G[i]);
					float const b = inverse * static_cast<float>(B[i]);
					// Normalised 0.2, 0.4, 0.9 give a mean of 0.5 and differences of -0.3, -0.1
					// and 0.4.
					float const mean = ((r + g) + b) * kOneThird;
					L[i] = mean;
					ER[i] = r - mean;
					EG[i] = g - mean;
					EB[i] = b - mean;
				}
			});
			break;
		}
	}
}

template <class T>
void CopyLRGToRGB(XRasterSpace<3, float> const& lrg, XRasterSpace<3, T> destination)
{
	int const key = 16 * GetChannelCount(lrg) + GetChannelCount(destination);
	XASSERT(key == 0x11 || key == 0x13 || key == 0x41 || key == 0x43);
	XRasterSpace<2, float> const l = lrg.GetSlice(2, 0);
	XRasterSpace<2, T> const first = destination.GetSlice(2, 0);
	switch (key)
	{
		case 0x11:
		case 0x41:
			CopyWithNormalisationAndRounding(lrg, destination);
			break;
		case 0x13:
		{
			CopyWithNormalisationAndRounding(l, first);
			// Only the cells the first copy wrote are copied to green and blue.
			XRasterSpace<2, T> const written = first.GetIntersection(l.GetBounds());
			Copy(written, destination.GetSlice(2, 1));
			Copy(written, destination.GetSlice(2, 2));
			break;
		}
		default:
		{
			XPlanes<T> const out(destination);
			XRasterSpace<2, float> const er = lrg.GetSlice(2, 1), eg = lrg.GetSlice(2, 2), eb = lrg.GetSlice(2, 3);
			float const full = GetNormalisedFullScale<T>();
			XRoundToSample<T> const convert;
			XForEachRasterRow(l.GetBounds().GetIntersection(first.GetBounds()), [&](Cell const& cell, int e) {
				XRowCursor<float> const L(l, cell), ER(er, cell), EG(eg, cell), EB(eb, cell);
				XRowCursor<T> const R(out.red, cell), G(out.green, cell), B(out.blue, cell);
				for (int i = 0; i < e; ++i)
				{
					float const r = ER[i], g = EG[i], b = EB[i];
					// lo and hi bound the offset that keeps every channel within 0 to 1, and
					// differences spanning more than 1 make the pixel black. Differences -0.3,
					// -0.1, 0.4 give lo 0.3 and hi 0.6, so an L of 0.7 is clamped to 0.6, which
					// yields 0.3, 0.5, 1.0.
					float const lo = -XMin(r, g, b);
					float const hi = 1.0f - XMax(XMax(r, g), b);
					float offset = 0.0f;
					bool black = !(hi >= lo);
					if (!black)
						offset = XClamp(L[i], lo, hi);
					R[i] = black ? T(0) : convert((r + offset) * full);
					G[i] = black ? T(0) : convert((g + offset) * full);
					B[i] = black ? T(0) : convert((b + offset) * full);
				}
			});
			break;
		}
	}
}

#define XCOLOUR_INSTANCES(T)                                                                                           \
	template void CopyLuminanceComponentFromRGB<T, float>(XRasterSpace<3, T> const&, XRasterSpace<2, float>);          \
	template void CopyLuminanceComponentFromRGB<T, unsigned char>(XRasterSpace<3, T> const&,                           \
																  XRasterSpace<2, unsigned char>);                     \
	template void CopyLuminanceComponentFromRGB<T, unsigned short>(XRasterSpace<3, T> const&,                          \
																   XRasterSpace<2, unsigned short>);                   \
	template void ChangeLuminanceComponentOfRGB<T>(XRasterSpace<2, float> const&, XRasterSpace<3, T>);                 \
	template void CopyCFloatVectorToRGB<T>(XRasterSpace<2, XMathVector<3, float>> const&, XRasterSpace<3, T>);         \
	template void CopyRGBToLRG<T>(XRasterSpace<3, T> const&, XRasterSpace<3, float>);                                  \
	template void CopyLRGToRGB<T>(XRasterSpace<3, float> const&, XRasterSpace<3, T>);

// Only these two sample types are instantiated here, so other types fail at link time.
XCOLOUR_INSTANCES(unsigned char)
XCOLOUR_INSTANCES(unsigned short)
