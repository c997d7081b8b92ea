#pragma once

#include <exception>
#include <list>
#include <memory>
#include <mutex>

#include <boost/shared_ptr.hpp>

#include "XMathRect.h"
#include "XParametersThatCanProvideOTFInformation.h"
#include "XPixelSizeAndFStop.h"
#include "XTileInterest.h"

// The automatic focus estimate: the smallest blur width measured over the most
// interesting 128 x 128 tiles of the input image (at most 16), normalised to
// the focus-adjustment scale of the filter's parameters. Tiles are measured on
// worker threads, in batches of at most the thread count, one tile per thread;
// the host is read one tile at a time under the tile mutex.
//
// Running out of memory is an exception, never the end of the process, which
// FFTW's planner and the C library cause when they cannot allocate: the
// measurement's transforms are run once on the calling thread before any
// worker starts, so that no worker plans one (XWParameter::PrepareTransforms),
// and a batch's workers are started one at a time, each running them once on
// its own thread while the others wait, after room for that was made sure of
// (the thread's first use of the filter's thread-local objects allocates);
// then the batch measures.
//
// An estimate needs a pixel size; the measurement uses the same camera data as
// the parameters' OTF (the diffraction model when they can give its parameters,
// else the disc model with f-number -1). Without a pixel size, on an image of
// 255 pixels or less in either direction, or when no tile could be measured,
// there is no estimate (HasEstimate() is false).
//
// The estimate reports no progress and polls no abort. A worker's exception
// stops the other workers at their next tile and is raised again on the calling
// thread once all have ended.
//
// Designed for slight defocus: disc widths are searched up to 1.5 pixels,
// diffraction defocus up to 2 wavelengths.
class XCalculateW : public XTileInterest
{
public:
	XCalculateW();
	~XCalculateW() override;

	// The normalised estimate, NaN when there is none.
	float GetWCenterWeighted(XParametersThatCanProvideOTFInformation const& parameters);
	// The normalised estimate of the 128 x 128 tile of the full-size image
	// centred on the area (full-size cells), moved inside the image near its
	// edges; NaN when there is none (no pixel size, an image smaller than the
	// tile, nothing measurable).
	float GetWFromPreview(XParametersThatCanProvideOTFInformation const& parameters, XMathRectInt<2, int> const& area);
	// The tile's left and top cell for the area: centred on the part of the area
	// inside the image, and moved inside the image near its edges.
	static XPoint GetStartPoint(XMathRectInt<2, int> const& area);
	bool HasEstimate() const;
	// The raw minimum over the measured tiles (1e10 when none).
	float GetRawW() const { return _w; }

	// max(w x 40 / M, 0.05), M the largest focus adjustment of the parameters'
	// OTF at full size.
	static float NormaliseW(float w, XParametersThatCanProvideOTFInformation const& parameters);
	// The camera data of the measurement, null without a pixel size.
	static boost::shared_ptr<XPixelSizeAndFStop>
	GetCameraData(XParametersThatCanProvideOTFInformation const& parameters);

	// The thread count of the batches; 0 (the default) is the processor count.
	void SetNumberOfThreads(unsigned int threads) { _threads = threads; }

	void CalculateWForMultiThreads();
	// The next chosen tile and its position, or null when none is left.
	std::unique_ptr<XWdnBuffer> GetTile(XPoint& position);
	void CompareW(float w);

	static int const kTileSide = 128;
	static int const kMostTiles = 16;
	static int const kSmallestSide = 256;

private:
	// A worker's first transforms, on its own thread (XWParameter::PrepareTransforms);
	// a failure is kept as a measurement's is.
	void PrepareWorker();

	float _w;
	bool _measured;
	boost::shared_ptr<XPixelSizeAndFStop> _camera;
	std::list<XPoint> _tiles;
	std::mutex _minimumMutex;
	std::mutex _tileMutex;
	std::exception_ptr _failure;
	unsigned int _threads;
};
