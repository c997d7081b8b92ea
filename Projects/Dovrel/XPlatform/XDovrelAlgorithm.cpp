/*
 * Processes one destination tile of the lens blur. SpecificProcessInToDstSelf first matches the
 * OTF filter to the working level's blur and the tile box, and redraws the noise field if the
 * destination, grain or run seed has changed. It then caches a clone of the parameters, blurs
 * every channel through FilterIntoDstWithCachedData and adds grain to the luminance. Three
 * FloatScratch buffers hold the noise field, the working samples of one channel and the luminance;
 * each keeps its memory between calls while its extents stay the same. The noise bookkeeping
 * members are mutable, so const processing can refresh them.
 */
#include "XDovrelAlgorithm.h"

#include "XException.h"
#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XPSProgressBar.h"
#include "XRasterFunctions.h"
#include "XRunSeed.h"

float const XDovrelAlgorithm::kSmallestGrain = 1e-5f;

XRasterSpace<2, float> FloatScratch::GetSpaceOver(XMathRectInt<2, int> const& cells)
{
	// Memory is reallocated only when the extents change; a box of the same size at another place
	// reuses the memory, addressed from the new cells.
	if (!_buffer || _buffer->GetBounds().GetExtents() != cells.GetExtents())
		_buffer.reset(new XLockedRasterBuffer<2, float>(XMathRectInt<2, int>(cells.GetExtents())));
	return XRasterSpace<2, float>(cells, _buffer->GetMemory());
}

XDovrelAlgorithm::XDovrelAlgorithm()
	: _noiseCells(XMathRectInt<2, int>::Get0Rect()), _generator(0.0f, 1.0f), _noiseGrain(0.0f), _noiseSeed(0)
{
}

XDovrelAlgorithm::~XDovrelAlgorithm() = default;

boost::shared_ptr<XSelfDescriber>
XDovrelAlgorithm::ManufactureParameters(XPersistantDataReaderWriter const& storage) const
{
	return XKestraneParameters().ManufactureFromReader(&storage);
}

void XDovrelAlgorithm::SetIsAutomation(XSelfDescriber const& parameters, bool automated)
{
	XPSAlgorithm::SetIsAutomation(parameters, automated);
	// A reference dynamic_cast throws std::bad_cast when the parameters are not
	// XKestraneParameters.
	dynamic_cast<XKestraneParameters const&>(parameters).SetIsAutomation(automated);
}

boost::shared_ptr<XFilterThatUsesAnOTF>
XDovrelAlgorithm::GenerateFilterFromOTF(XFFT::XFrequencyHermitian<2> const& otf) const
{
	return boost::shared_ptr<XFilterThatUsesAnOTF>(new XBlurFilter(otf));
}

XBlurFilter& XDovrelAlgorithm::GetBlurFilter() const
{
	boost::shared_ptr<XFilterThatUsesAnOTF> const filter = GetFilter();
	XASSERT(filter);
	return dynamic_cast<XBlurFilter&>(*filter);
}

void XDovrelAlgorithm::SpecificProcessInToDstSelf(XPSPixelMap& map, int outputLevel, int workingLevel,
												  XMathRectInt<2, int> const& tileBox,
												  XSelfDescriber const& parameters) const
{
	XASSERT(outputLevel <= 0);
	if (map.GetBounds().IsEmpty())
		return;
	XKestraneParameters const& p = dynamic_cast<XKestraneParameters const&>(parameters);
	// The blur of the level the data are filtered at.
	ResetOTFFilterIfNecessary(*p.GetOTFParametersAtLevel(workingLevel), tileBox);
	float const grain = p.GetGaussianVariance();
	// A grain of exactly kSmallestGrain counts as none; FlatImagesStayFlat depends on this when it
	// runs with 1e-5.
	bool const addGrain = grain > kSmallestGrain;
	// The field is checked against the map's bounds, not the tile box, so it covers exactly the
	// destination cells.
	if (addGrain && !IsNoiseDataOKFor(p, map.GetBounds()))
		UpdateNoiseDataFor(p, map.GetBounds());
	// IsNoiseDataOKFor also requires cached parameters, so the first call that has grain always
	// draws a field before this first cache.
	SetCachedParameters(p.GetKestraneParametersClone());
	FilterIntoDstWithCachedData(tileBox, map, outputLevel, workingLevel);
	// Grain is added only when both the requested amount and the variance the generator was last
	// reset to exceed kSmallestGrain.
	if (addGrain && _generator.GetVariance() > kSmallestGrain)
		AddNoiseToDst(map);
}

bool XDovrelAlgorithm::IsNoiseDataOKFor(XKestraneParameters const& parameters, XMathRectInt<2, int> const& cells) const
{
	// The seed is recomputed from the current run seed and the top-left cell. A new run seed, or a
	// destination of the same size at another place, therefore forces a new field. The grain is
	// compared exactly as floats.
	return HasCachedParameters() && _noiseCells == cells && _noiseGrain == parameters.GetGaussianVariance() &&
		   _noiseSeed == XRunSeed::GetSeedForPlace(XRunSeed::GetRunSeed(), cells.GetLeft()[0], cells.GetLeft()[1]);
}

void XDovrelAlgorithm::UpdateNoiseDataFor(XKestraneParameters const& parameters,
										  XMathRectInt<2, int> const& cells) const
{
	float const grain = parameters.GetGaussianVariance();
	std::uint32_t const seed =
		XRunSeed::GetSeedForPlace(XRunSeed::GetRunSeed(), cells.GetLeft()[0], cells.GetLeft()[1]);
	_generator.Reset(0.0f, grain);
	_generator.Seed(seed);
	// _noiseCells is emptied before the fill, so a fill that throws leaves no destination treated
	// as matching the field.
	_noiseCells = XMathRectInt<2, int>::Get0Rect();
	// The field is filled from the freshly seeded generator, so the same seed and cells reproduce
	// the same field.
	ApplyInPlaceRSFunc(_noiseField.GetSpaceOver(cells), _generator);
	_noiseCells = cells;
	_noiseGrain = grain;
	_noiseSeed = seed;
}

void XDovrelAlgorithm::CopyRasterSpaceToChannelWithNormalisation(XRasterSpace<2, float> const& source, XPSPixelMap map,
																 unsigned int channel)
{
	CopyRasterSpaceToPixelMapChannelWithNormalisation(source, map, static_cast<int>(channel));
}

void XDovrelAlgorithm::FilterIntoDstWithCachedData(XMathRectInt<2, int> const& tileBox, XPSPixelMap& map,
												   int outputLevel, int workingLevel) const
{
	// With outputLevel 0 and workingLevel -1, f is 2. When the output level is not above the
	// working level, f is 1 and the data are read and written without resampling.
	int const f = 1 << (outputLevel > workingLevel ? outputLevel - workingLevel : 0);
	XPSPixelMap::XVector const factor = XPSPixelMap::XVector::GetVectorOf(f);
	XRasterSpace<2, float> const workSpace = _work.GetSpaceOver(tileBox);
	// The tile box is scaled up by f from the origin to give the cells read at the output level;
	// subsampling by f then brings them back onto the tile box's grid.
	XMathRectInt<2, int> const read = tileBox.GetUpSample(factor, XPSPixelMap::XVector::Get0Vector());
	XPSInputImageLock input(read, outputLevel);
	XPSPixelMap const source = input.GetImagePixelMap().GetIntersection(read).GetSubSample(factor);
	int const channels = map.GetChannelCount();
	XASSERT(source.GetChannelCount() == channels);
	// Two progress steps per channel, one after the copy in and one after the blur, so a grey map
	// reports 2.
	XPSProgressBar progress(static_cast<unsigned int>(2 * channels), true);
	XBlurFilter& filter = GetBlurFilter();
	for (int c = 0; c < channels; ++c)
	{
		// All channels share one workSpace: each is copied in, filtered in place and written out
		// before the next one overwrites it.
		CopyPixelMapChannelToRasterSpaceWithNormalisation(source, c, workSpace);
		progress.Increment();
		filter.DoFiltering(workSpace);
		progress.Increment();
		// Each working sample is written to an f by f block of the map; with f = 1 this is a
		// single write.
		ApplyFunctionWithUpSampling(
			[&workSpace, c](XPSPixelMap const& phase) {
				CopyRasterSpaceToChannelWithNormalisation(workSpace, phase, static_cast<unsigned int>(c));
			},
			map, factor);
	}
}

void XDovrelAlgorithm::AddNoiseToDst(XPSPixelMap& map) const
{
	XRasterSpace<2, float> const space = _luminance.GetSpaceOver(map.GetBounds());
	CopyLuminanceComponentFromPixelMap(map, space);
	// Over the cells both cover: the field covers the map's.
	ApplyInPlaceRSFunc(_noiseField.GetSpaceOver(_noiseCells), space, [](float n, float& v) { v += n; });
	ChangeLuminanceComponentOfPixelMap(space, map);
}
