/*
 * Implements a pane's geometry and drawing. The centre is kept in level-0 coordinates and clamped
 * to a box that keeps the shown area inside the image where the image is larger than the pane;
 * scaling by 2^level gives the shown rectangle. Drawing starts from the stored image at its own
 * level, sub-samples or enlarges it to the pane's level, hands 8-bit pixels to the host's display
 * callback and paints black wherever the shown area leaves the image.
 */
#include "XPSProxy.h"

#include <algorithm>
#include <cmath>

#include "XException.h"
#include "XPSFilterRecordLock.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSPixelMapFunctions.h"
#include "XPSRectConversions.h"

XPSProxy::XPSProxy()
	: _boundsInClient(XBounds::Get0Rect()), _level(0), _centre(MakeVector(0.0f, 0.0f)),
	  _imageBounds(XBounds::Get0Rect()), _imageLevel(0), _hasImage(false)
{
}

void XPSProxy::SetOriginalImageBounds(XBounds const& bounds)
{
	_imageBounds = bounds;
	XBounds const filter = GetOurFilterRect();
	// Integer halving: a filter rectangle from 10 to 21 centres at 15.
	XVector const middle = (filter.GetLeft() + filter.GetRight()) / 2;
	SetAndClampProxyCentreAtLevel0(XCentre(middle));
}

XPSProxy::XBounds XPSProxy::GetOriginalBoundsAtLevel(int level) const
{
	return GetResampleRectBy(_imageBounds, level);
}

void XPSProxy::SetProxyLevel(int level)
{
	_level = std::max(GetMinZoomLevel(), std::min(GetMaxZoomLevel(), level));
}

int XPSProxy::GetMinZoomLevel() const
{
	XCentre const pane(_boundsInClient.GetExtents());
	XCentre const image(_imageBounds.GetExtents());
	// An empty image would divide by zero below.
	if (image[0] <= 0.0f || image[1] <= 0.0f)
		return 0;
	// A 400×300 pane on a 3000×2000 image: m is 0.133, log2 gives -2.9, the floor -3, and at 1/8
	// the image (375×250) fits. An image smaller than the pane gives a positive level, clamped to
	// 0.
	float const m = std::min(pane[0] / image[0], pane[1] / image[1]);
	float const level = std::floor(static_cast<float>(std::log2(static_cast<double>(m))));
	return static_cast<int>(std::max(-3.0f, std::min(level, 0.0f)));
}

float XPSProxy::GetScalingAtLevel(int level)
{
	return static_cast<float>(std::exp2(level));
}

XMathRect<2, float> XPSProxy::GetCentreBoundsAtLevel0() const
{
	XMathRect<2, float> const image(GetOriginalBoundsAtProxyLevel());
	XCentre const c = image.GetCentre();
	// With an image from 0 to 1000 and a pane 400 wide the box runs 200..800; with an image from 0
	// to 300 both ends collapse to its centre 150.
	XCentre const h = XCentre(_boundsInClient.GetExtents()) * 0.5f;
	XCentre const low = GetMin(image.GetLeft() + h, c);
	XCentre const high = GetMax(image.GetRight() - h, c);
	float const s = GetScalingAtProxyLevel();
	return XMathRect<2, float>(low / s, high / s);
}

XMathRect<2, float> XPSProxy::GetCentreBoundsAtLevel(int level) const
{
	return GetResampleRectBy(GetCentreBoundsAtLevel0(), level);
}

void XPSProxy::SetAndClampProxyCentreAtLevel0(XCentre const& centre)
{
	_centre = ConstrainPointIntoRect(centre, GetCentreBoundsAtLevel0());
}

void XPSProxy::SetAndClampProxyCentreAtProxyLevel(XCentre const& centre)
{
	SetAndClampProxyCentreAtLevel0(centre / GetScalingAtProxyLevel());
}

void XPSProxy::TranslateAndClampProxyCentreAtProxyLevel(XVector const& delta)
{
	// Clamping first makes a drag back toward the image move at once, instead of first spending
	// the distance by which the centre lay outside the box.
	SetAndClampProxyCentreAtProxyLevel(GetProxyCentreAtProxyLevel());
	SetAndClampProxyCentreAtProxyLevel(GetProxyCentreAtProxyLevel() + XCentre(delta));
}

XPSProxy::XBounds XPSProxy::GetProxyBoundsAtProxyLevel() const
{
	XCentre const c = ConstrainPointIntoRect(GetProxyCentreAtProxyLevel(), GetCentreBoundsAtProxyLevel());
	XVector const extents = _boundsInClient.GetExtents();
	// Rounding down keeps the pane's size: a centre of 200.5 with a width of 400 gives 0..400.
	XVector const left(GetRoundDown(c - XCentre(extents) * 0.5f));
	return XMathRect<2, int>(left, left + extents);
}

XPSProxy::XBounds XPSProxy::GetProxyBoundsAtLevel(int level) const
{
	XBounds const shown = GetProxyBoundsAtProxyLevel();
	if (level < _level)
		return shown.GetSubSampleOut(1u << (_level - level));
	return GetResampleRectBy(shown, level - _level);
}

void XPSProxy::SetImageAndLevel(XPSPixelBuffer const& image, int level)
{
	_image = image;
	_imageLevel = level;
	_hasImage = true;
}

void XPSProxy::SetImageAndLevel(XPSProxy const& other)
{
	_image = other._image;
	_imageLevel = other._imageLevel;
	_hasImage = other._hasImage;
}

void XPSProxy::DrawToClient(void* context)
{
	if (!_hasImage)
	{
		// Against an empty image rectangle everything counts as outside, so the whole pane is
		// black.
		DrawBlack(GetProxyBoundsAtProxyLevel(), XBounds::Get0Rect(), context);
		return;
	}
	XPSPixelBufferLock lock(_image);
	DisplayPixels(lock.GetPixelMap(), _imageLevel, context);
}

void XPSProxy::DisplayPixels(XPSPixelMap const& map, int mapLevel, void* context) const
{
	int const d = _level - mapLevel;
	if (d < 0)
	{
		// A map at level 0 for a pane at -2 is sub-sampled by 4, and the recursion then draws it
		// with d equal to 0.
		DisplayPixels(map.GetSubSampleToLevel(d), _level, context);
		return;
	}
	XBounds const shown = GetProxyBoundsAtProxyLevel();
	if (d == 0 && map.Is8Bit())
	{
		XBounds const image = GetOriginalBoundsAtProxyLevel();
		DisplayRenderablePixels(map.GetIntersection(image), shown, _boundsInClient.GetLeft(), context);
		DrawBlack(shown, image, context);
		return;
	}
	// Only the enlarged part the pane shows is made: at d equal to 2 each pixel becomes a 4×4
	// block. At d equal to 0 this path only turns a deeper map into 8 bits.
	XBounds const area = GetResampleRectBy(map.GetBounds(), d).GetIntersection(shown);
	XPSLockedPixelBuffer enlarged(area, XPSPixelMap::Get8BitVersionOfMode(map.GetImageMode()));
	int const f = 1 << d;
	CopyWithUpSampling(map, enlarged.GetPixelMap(), MakeVector(f, f));
	// The result is 8-bit at the pane's level, so the recursion takes the direct path.
	DisplayPixels(enlarged.GetPixelMap(), _level, context);
}

void XPSProxy::DrawBlack(XBounds const& shown, XBounds const& image, void* context) const
{
	XVector const corner = _boundsInClient.GetLeft();
	// The host is handed one band at a time, each lying in the shown area outside the image.
	ApplyFunctionOutsideRect([&](XPSPixelMap const& band) { DisplayRenderablePixels(band, shown, corner, context); },
							 GetBlackPixelMap(shown), image);
}

void XPSProxy::DisplayRenderablePixels(XPSPixelMap const& map, XBounds const& shown, XVector const& corner,
									   void* context)
{
	XASSERT(map.Is8Bit());
	XBounds const bounds = map.GetBounds();
	// A map that starts inside the shown area is drawn that far in: shown 100..500 and a map from
	// 150 place it 50 pixels past the corner; a map starting earlier gives an offset of 0.
	XVector const offset = GetMax(bounds.GetLeft() - shown.GetLeft(), XVector::Get0Vector());
	XVector const destination = corner + offset;
	XBounds const source = shown.GetIntersection(bounds);
	if (source.IsEmpty())
		return;
	FilterRecord* record = XPSFilterRecordLock::GetFilterRecord();
	XASSERT(record->displayPixels != nullptr);
	VRect const rect = MakePSVRectFromMathRect(source);
	// The host's callback takes the destination's second coordinate before its first.
	WPStatus const status = record->displayPixels(&map, &rect, destination[1], destination[0], context);
	XASSERT(status == 0);
}

XPSPixelMap XPSProxy::GetBlackPixelMap(XBounds const& box)
{
	// Static, so the pointer stays valid after the call returns.
	static unsigned char blackNumber = 0;
	XPSPixelMap map(box, kWPModeGrey, &blackNumber);
	// Zero strides make every sample read the same byte, so one byte serves a box of any size.
	map.rowBytes = 0;
	map.columnBytes = 0;
	map.planeBytes = 0;
	return map;
}
