// The loops behind XLiftingRows.h, written once over a vector type V of floats
// and an integer vector type I of the same size (GCC vector extensions).
//
// Each file that builds a form of the loops includes this header inside its own
// unnamed namespace, after defining its vector types, so that forms built with
// different instruction sets never meet at link time. It includes nothing.

template <class V>
V XLoad(float const* p)
{
	V v;
	__builtin_memcpy(&v, p, sizeof v);
	return v;
}

template <class V>
void XStore(float* p, V const& v)
{
	__builtin_memcpy(p, &v, sizeof v);
}

// The kernel sum of the taps at p, p + tap, ... for vectors or single floats.
template <int kTaps, class X>
X XTapSum(float const* p, std::ptrdiff_t tap, X inner, X outer)
{
	if constexpr (kTaps == 4)
		return (XLoad<X>(p + tap) + XLoad<X>(p + 2 * tap)) * inner + (XLoad<X>(p) + XLoad<X>(p + 3 * tap)) * outer;
	else
		return (XLoad<X>(p) + XLoad<X>(p + tap)) * inner;
}

template <class X, bool kAdd>
X XApply(X d, X sum)
{
	return kAdd ? d + sum : d - sum;
}

template <class V, int kTaps, bool kAdd>
void XLiftContiguous(float const* s, std::ptrdiff_t tap, float* d, int n, float inner, float outer)
{
	int const w = int(sizeof(V) / sizeof(float));
	V const vi = V{} + inner, vo = V{} + outer;
	int i = 0;
	for (; i + w <= n; i += w)
		XStore(d + i, XApply<V, kAdd>(XLoad<V>(d + i), XTapSum<kTaps>(s + i, tap, vi, vo)));
	for (; i < n; ++i)
		d[i] = XApply<float, kAdd>(d[i], XTapSum<kTaps>(s + i, tap, inner, outer));
}

// Runs the sum over every float from d on, and keeps the results only in the
// lanes of destination cells: the lanes of the other phase's cells are
// written back as they were read. A float q of the row belongs to a
// destination cell when q mod 2·width < width.
template <class V, class I, int kTaps, bool kAdd>
void XLiftEveryOther(float const* s, float* d, int cells, int width, float inner, float outer)
{
	int const w = int(sizeof(V) / sizeof(float));
	int const period = 2 * width;
	std::ptrdiff_t const tap = period;
	// The lane masks repeat every lcm(period, w) floats: at most 3 vectors for
	// widths up to 3 and vectors of 4 or 8 floats.
	int const kMaxMasks = 3;
	I masks[kMaxMasks];
	int count = 0;
	do
	{
		for (int l = 0; l < w; ++l)
			masks[count][l] = (count * w + l) % period < width ? -1 : 0;
		++count;
	} while (count * w % period != 0 && count < kMaxMasks);
	// The floats from the first destination float to the last one.
	int const n = period * cells - width;
	V const vi = V{} + inner, vo = V{} + outer;
	// The taps of a vector lie partly in the vectors stored just before it: the
	// vectors of a block are all read and computed before any is stored, so that
	// loads wait for an overlapping store only once per block.
	int const kBlock = 12;
	V updated[kBlock], old[kBlock];
	int q = 0, m = 0;
	while (q + w <= n)
	{
		int k = 0;
		for (; k < kBlock && q + (k + 1) * w <= n; ++k)
		{
			old[k] = XLoad<V>(d + q + k * w);
			updated[k] = XApply<V, kAdd>(old[k], XTapSum<kTaps>(s + q + k * w, tap, vi, vo));
		}
		for (int j = 0; j < k; ++j)
		{
			XStore(d + q + j * w, (V)(((I)updated[j] & masks[m]) | ((I)old[j] & ~masks[m])));
			m = m + 1 == count ? 0 : m + 1;
		}
		q += k * w;
	}
	for (; q < n; ++q)
		if (q % period < width)
			d[q] = XApply<float, kAdd>(d[q], XTapSum<kTaps>(s + q, tap, inner, outer));
}

template <class V, class I>
void XLiftContiguousRowUsing(XLiftingSum const& sum, float const* s, std::ptrdiff_t tap, float* d, int n)
{
	if (sum.taps == 4)
		(sum.add ? XLiftContiguous<V, 4, true> : XLiftContiguous<V, 4, false>)(s, tap, d, n, sum.inner, sum.outer);
	else
		(sum.add ? XLiftContiguous<V, 2, true> : XLiftContiguous<V, 2, false>)(s, tap, d, n, sum.inner, sum.outer);
}

template <class V, class I>
void XLiftEveryOtherCellRowUsing(XLiftingSum const& sum, float const* s, float* d, int cells, int width)
{
	if (sum.taps == 4)
		(sum.add ? XLiftEveryOther<V, I, 4, true> : XLiftEveryOther<V, I, 4, false>)(s, d, cells, width, sum.inner,
																					 sum.outer);
	else
		(sum.add ? XLiftEveryOther<V, I, 2, true> : XLiftEveryOther<V, I, 2, false>)(s, d, cells, width, sum.inner,
																					 sum.outer);
}
