#pragma once

#include "XMathRect.h"
#include "XPSPixelBuffer.h"
#include "XPSPixelMap.h"

// One preview pane of a filter dialog: a rectangle of the window that shows
// part of the image at a zoom level, drawn through the host's display-pixels
// callback.
//
// Levels follow the pyramid convention (0 full size, -n sub-sampled by 2^n)
// extended upwards: a positive level shows the image enlarged 2^level times.
// A pane's level runs from its minimum (at most 0, at least -3) to 3. The
// centre of the shown area is kept in level-0 image coordinates, so panes
// at different levels can share it. Wherever the shown area lies outside
// the image the pane is painted black; so is all of it until an image is set.
//
// A pane is a copyable value; copies share the image's pixels.
class XPSProxy
{
public:
	typedef XMathRectInt<2, int> XBounds;
	typedef XMathVector<2, int> XVector;
	typedef XMathVector<2, float> XCentre;

	XPSProxy();

	void SetBoundsInClient(XBounds const& bounds) { _boundsInClient = bounds; }
	XBounds const& GetBoundsInClient() const { return _boundsInClient; }

	// Stores the whole image's bounds (level 0) and centres the pane on the
	// host's filter rectangle.
	void SetOriginalImageBounds(XBounds const& bounds);
	XBounds GetOriginalBoundsAtLevel(int level) const;
	XBounds GetOriginalBoundsAtProxyLevel() const { return GetOriginalBoundsAtLevel(_level); }

	int GetProxyLevel() const { return _level; }
	// Clamped into [GetMinZoomLevel(), GetMaxZoomLevel()].
	void SetProxyLevel(int level);
	static int GetMaxZoomLevel() { return 3; }
	// The level at which the whole image first fits the pane, never above 0
	// nor below -3.
	int GetMinZoomLevel() const;
	void ZoomInAndClamp() { SetProxyLevel(_level + 1); }
	void ZoomOutAndClamp() { SetProxyLevel(_level - 1); }
	bool CanZoomIn() const { return _level < GetMaxZoomLevel(); }
	bool CanZoomOut() const { return _level > GetMinZoomLevel(); }
	bool CantZoomIn() const { return !CanZoomIn(); }
	bool CantZoomOut() const { return !CanZoomOut(); }

	static float GetScalingAtLevel(int level);
	float GetScalingAtProxyLevel() const { return GetScalingAtLevel(_level); }

	XCentre GetProxyCentreAtLevel0() const { return _centre; }
	XCentre GetQuantisedProxyCentreAtLevel0() const { return _centre; }
	XCentre GetProxyCentreAtProxyLevel() const { return _centre * GetScalingAtProxyLevel(); }
	XCentre GetQuantisedProxyCentreAtProxyLevel() const { return GetProxyCentreAtProxyLevel(); }

	// The closed box the centre must stay in: where the image at the pane's
	// level is larger than the pane, until the pane's edge meets the image's;
	// where it is smaller, the image's centre.
	XMathRect<2, float> GetCentreBoundsAtLevel0() const;
	XMathRect<2, float> GetCentreBoundsAtLevel(int level) const;
	XMathRect<2, float> GetCentreBoundsAtProxyLevel() const { return GetCentreBoundsAtLevel(_level); }

	void SetAndClampProxyCentreAtLevel0(XCentre const& centre);
	void SetAndClampProxyCentreAtProxyLevel(XCentre const& centre);
	// Moves the centre by delta pixels at the pane's level, clamped.
	void TranslateAndClampProxyCentreAtProxyLevel(XVector const& delta);

	// The shown area at the pane's level: exactly the pane's size.
	XBounds GetProxyBoundsAtProxyLevel() const;
	// The shown area at another level. Read at a coarser level it rounds
	// outward, so it always covers every pixel the pane shows.
	XBounds GetProxyBoundsAtLevel(int level) const;

	// The image to show (shared), its pixels at the given level.
	void SetImageAndLevel(XPSPixelBuffer const& image, int level);
	void SetImageAndLevel(XPSProxy const& other);
	XPSPixelBuffer const& GetImage() const { return _image; }
	XPSPixelBuffer& GetImage() { return _image; }
	int GetImageLevel() const { return _imageLevel; }
	bool HasImage() const { return _hasImage; }

	// Draws the pane into the host's drawing context.
	void DrawToClient(void* context);
	// Draws a map holding pixels at the map level: sub-sampled, enlarged or
	// reduced to 8 bits as the pane's level needs, black outside the image.
	void DisplayPixels(XPSPixelMap const& map, int mapLevel, void* context) const;
	// Hands the part of the map inside the shown area to the host, at the
	// pane's window corner plus the map's offset into the shown area.
	static void DisplayRenderablePixels(XPSPixelMap const& map, XBounds const& shown, XVector const& corner,
										void* context);
	// An 8-bit grey map over the box whose every sample reads one static zero.
	static XPSPixelMap GetBlackPixelMap(XBounds const& box);

private:
	void DrawBlack(XBounds const& shown, XBounds const& image, void* context) const;

	XBounds _boundsInClient;
	int _level;
	XCentre _centre;
	XBounds _imageBounds;
	int _imageLevel;
	XPSPixelBuffer _image;
	bool _hasImage;
};
