#pragma once

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "XPSGetStuffFromFilterRecord.h"
#include "XPSLockInPlaceFlag.h"
#include "XPSPixelBuffer.h"
#include "XPSPixelMap.h"
#include "XTilingHelper.h"

// Scoped access to the input pixels of a box at a pyramid level. Pixels
// outside the image are mirror copies of pixels inside (the edge pixel is not
// repeated), so filters never see a border. Callers read the pixels and never
// write them.
class XPSInputImageLockBase : private boost::noncopyable
{
public:
	virtual ~XPSInputImageLockBase();
	// Covers at least the box asked for.
	virtual XPSPixelMap GetImagePixelMap() = 0;
	virtual int GetLevel() const = 0;

	XMathRectInt<2, int> GetInputImageBounds() const;

	static XMathRectInt<2, int> GetInputImageBoundsAtLevel0();
	// Only the coarse pixels wholly inside the image.
	static XMathRectInt<2, int> GetInputImageBoundsAtLevel(int level);
	static bool IsRectGoingToRequirePadding(XMathRectInt<2, int> const& box, int level);
};

// The facade: requests are rounded out to multiples of 100 pixels, so nearby
// requests share one host rectangle, and served directly by the host when
// inside the image, or from a mirrored copy when they reach outside it.
class XPSInputImageLock : public XPSInputImageLockBase
{
public:
	XPSInputImageLock(XMathRectInt<2, int> const& box, int level);

	XPSPixelMap GetImagePixelMap() override;
	int GetLevel() const override;

private:
	boost::shared_ptr<XPSInputImageLockBase> _lock;
};

// Views the host's input buffer in place. Only one may exist at a time; its
// pixels stay addressable after it ends until the next host request.
class XPSInputImageLockUsingInputImage : public XPSInputImageLockBase
{
public:
	XPSInputImageLockUsingInputImage(XMathRectInt<2, int> const& box, int level);

	XPSPixelMap GetImagePixelMap() override;
	int GetLevel() const override;

	static bool HasHostThatCanPad();
	static void SetInputHiAndLowPlanesToGetAllPossibleData();

private:
	XPSLockInPlaceFlag _inPlace;
	XPSHelperForIOLock _helper;
	static bool lockIsInPlace;
};

// Builds the box in a buffer of its own, mirrored where it leaves the image,
// from one host request for the image pixels it needs.
class XPSInputImageLockUsingLockedPixelBuffer : public XPSInputImageLockBase
{
public:
	XPSInputImageLockUsingLockedPixelBuffer(XMathRectInt<2, int> const& box, int level);

	XPSPixelMap GetImagePixelMap() override;
	int GetLevel() const override;
	bool IsBufferIsOkForRectAtLevel(XMathRectInt<2, int> const& box, int level) const;

	static XTilingHelper<2> GetInputImageMirroredTilingHelper(int level);

	// Gathers the smallest box holding every box it is given; copies share it.
	class XFindUnionOfRectsFunctor
	{
	public:
		XFindUnionOfRectsFunctor();
		void operator()(XMathRectInt<2, int> const& box) const;
		bool HasRectUnion() const;
		XMathRectInt<2, int> GetRectUnion() const;

	private:
		boost::shared_ptr<XMathRectInt<2, int>> _union;
		boost::shared_ptr<bool> _hasUnion;
	};

private:
	boost::shared_ptr<XPSLockedPixelBuffer> _buffer;
	int _level;
};
