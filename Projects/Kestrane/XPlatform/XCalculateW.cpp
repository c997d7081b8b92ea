#include "XCalculateW.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "XException.h"
#include "XKestraneParameters.h"
#include "XOTFParameters.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XSystemInformation.h"
#include "XWParameter.h"
#include "XWorkerBatch.h"

namespace
{
	float const kNoEstimate = 1e10f;
	float const kLeastNormalisedW = 0.05f;
	float const kNormalisingMultiplier = 40.0f;

	// Room made sure of before a worker's first transform: what that transform
	// allocates (a tile's buffers and the thread's scratch blocks, under half a
	// megabyte), and what the C library allocates for the thread's first use of
	// the filter's thread-local objects, which ends the process when it cannot.
	std::size_t const kWorkerStartRoom = std::size_t(2) << 20;
}

XCalculateW::XCalculateW() : _w(kNoEstimate), _measured(false), _threads(0)
{
}

XCalculateW::~XCalculateW() = default;

boost::shared_ptr<XPixelSizeAndFStop>
XCalculateW::GetCameraData(XParametersThatCanProvideOTFInformation const& parameters)
{
	if (!parameters.IsPixelSizeExist())
		return boost::shared_ptr<XPixelSizeAndFStop>();
	float fStop = -1.0f;
	if (parameters.ICanProvideStoksethParameters())
		fStop = dynamic_cast<XStoksethOTFParameters const&>(*parameters.GetStoksethOTFParametersAtLevel(0)).GetFStop();
	return XPixelSizeAndFStop::Manufacture(parameters.GetPixelSize(), fStop);
}

float XCalculateW::GetWCenterWeighted(XParametersThatCanProvideOTFInformation const& parameters)
{
	int width = 0, height = 0;
	GetWholeImageSize(width, height);
	_camera = GetCameraData(parameters);
	if (width < kSmallestSide || height < kSmallestSide || !_camera)
		return std::nanf("");
	_tiles = CalculateTilesPlace(kMostTiles, kTileSide);
	std::size_t const n = _tiles.size();
	std::size_t const p = _threads != 0 ? _threads : std::max(1u, XSystemInformationProvider::GetNumberOfProcessors());
	// The workers' transforms are planned here, before any of them allocates.
	if (n != 0)
		XWParameter::PrepareTransforms(kTileSide, kTileSide);
	for (std::size_t i = 0; i < n && !_failure;)
	{
		// A worker that cannot be started, or without room for its preparation, ends the
		// batch: the started ones end without work before the failure goes on. A failed
		// preparation is kept as a measurement's failure is, and no worker measures.
		XWorkerBatch batch(
			kWorkerStartRoom, [this] { PrepareWorker(); }, [this] { CalculateWForMultiThreads(); });
		for (; i < n && batch.GetSize() < p && !_failure; ++i)
			batch.Start();
		batch.Run();
	}
	if (_failure)
		std::rethrow_exception(_failure);
	return HasEstimate() ? NormaliseW(_w, parameters) : std::nanf("");
}

float XCalculateW::GetWFromPreview(XParametersThatCanProvideOTFInformation const& parameters,
								   XMathRectInt<2, int> const& area)
{
	int width = 0, height = 0;
	GetWholeImageSize(width, height);
	if (width < kTileSide || height < kTileSide)
		return std::nanf("");
	XPoint const start = GetStartPoint(area);
	InitTileCreator(kTileSide);
	std::unique_ptr<XWdnBuffer> const tile = CreateTile(start.x, start.y);
	if (!tile || !tile->IsSet())
		return std::nanf("");
	boost::shared_ptr<XPixelSizeAndFStop> const camera = GetCameraData(parameters);
	if (!camera)
		return std::nanf("");
	XWParameter measurement(*tile);
	measurement.SetPixelSizeAndFStop(camera);
	float const w = measurement.GetW();
	return std::isfinite(w) && w < kNoEstimate ? NormaliseW(w, parameters) : std::nanf("");
}

XPoint XCalculateW::GetStartPoint(XMathRectInt<2, int> const& area)
{
	int width = 0, height = 0;
	GetWholeImageSize(width, height);
	// The part of the area inside the image: a pane zoomed out past the
	// image's edges shows black beyond them, which is not measured.
	int const x0 = std::max(area.GetLeftCell()[0], 0);
	int const y0 = std::max(area.GetLeftCell()[1], 0);
	XASSERT(area.GetRightCell()[0] > 0 && area.GetRightCell()[1] > 0);
	int x1 = std::min(area.GetRightCell()[0], width - 1);
	int y1 = std::min(area.GetRightCell()[1], height - 1);
	if ((x1 - x0) % 2 != 0)
		++x1;
	if ((y1 - y0) % 2 != 0)
		++y1;
	int const hx = (x1 - x0) / 2;
	int const hy = (y1 - y0) / 2;
	auto place = [](int centre, int first, int half, int extent) {
		int start = centre - kTileSide / 2;
		int end = first + half + kTileSide / 2;
		if (end > extent)
		{
			start -= end - extent;
			end = extent;
		}
		if (start < 0)
		{
			end -= start;
			start = 0;
		}
		XASSERT(end - start == kTileSide);
		return start;
	};
	return XPoint{place(x1 - hx, x0, hx, width), place(y1 - hy, y0, hy, height)};
}

bool XCalculateW::HasEstimate() const
{
	return _measured && std::isfinite(_w) && _w < kNoEstimate;
}

void XCalculateW::PrepareWorker()
{
	try
	{
		XWParameter::PrepareTransforms(kTileSide, kTileSide);
	}
	catch (...)
	{
		std::lock_guard<std::mutex> lock(_tileMutex);
		if (!_failure)
			_failure = std::current_exception();
	}
}

void XCalculateW::CalculateWForMultiThreads()
{
	try
	{
		XPoint position{0, 0};
		std::unique_ptr<XWdnBuffer> const tile = GetTile(position);
		if (!tile)
			return;
		if (!tile->IsSet())
			return;
		XWParameter measurement(*tile);
		measurement.SetPixelSizeAndFStop(_camera);
		CompareW(measurement.GetW());
	}
	catch (...)
	{
		std::lock_guard<std::mutex> lock(_tileMutex);
		if (!_failure)
			_failure = std::current_exception();
	}
}

std::unique_ptr<XWdnBuffer> XCalculateW::GetTile(XPoint& position)
{
	std::lock_guard<std::mutex> lock(_tileMutex);
	if (_tiles.empty() || _failure)
		return nullptr;
	position = _tiles.front();
	_tiles.pop_front();
	return CreateTile(position.x, position.y);
}

void XCalculateW::CompareW(float w)
{
	std::lock_guard<std::mutex> lock(_minimumMutex);
	if (_w > w)
	{
		_w = w;
		_measured = true;
	}
}

float XCalculateW::NormaliseW(float w, XParametersThatCanProvideOTFInformation const& parameters)
{
	XKestraneParameters const& p = dynamic_cast<XKestraneParameters const&>(parameters);
	float const m = p.GetOTFParametersAtLevel(0)->GetMaximumFocusAdjustment();
	float const r = (w * kNormalisingMultiplier) / m;
	return static_cast<double>(r) < static_cast<double>(kLeastNormalisedW) ? kLeastNormalisedW : r;
}
