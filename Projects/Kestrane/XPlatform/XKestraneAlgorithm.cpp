/*
 * Runs the focus-correction filter for the host. SpecificProcessInToDstSelf is the per-tile entry
 * point: it asks IsCachedDataValidFor whether the cached deconvolved luminance still fits, refills
 * it through UpDateCacheDataFor if not, then writes output through FilterIntoDstWithCachedData.
 * The cache, its level and the deconvolution counter are mutable, so the const processing path can
 * update them. SetIsAutomation is a separate path for scripted runs: it may replace the focus
 * amount by an estimate before any processing, and it reports the outcome to the host with
 * GetAutomaticFocusNote.
 */
#include "XKestraneAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "XCalculateW.h"
#include "XException.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XPSPlugin.h"
#include "XPSSuitesForFilter.h"
#include "XProductInfo.h"

float const XKestraneAlgorithm::kLeastEstimate = 0.1f;
float const XKestraneAlgorithm::kGreatestEstimate = 40.0f;

namespace
{
	// Formats the amount with two fixed decimals, so 3.14159 reads "3.14" and 5 reads "5.00".
	std::string FocusText(float focus)
	{
		std::ostringstream text;
		text << std::fixed << std::setprecision(2) << focus;
		return text.str();
	}

	std::string ScriptingKeyText(int key)
	{
		// Unpacks the 32-bit scripting key into four characters, highest byte first.
		std::uint32_t const code = XPSPlugin::GetPlugin().GetPluginPSKey(key);
		return std::string{static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
						   static_cast<char>(code)};
	}
}

std::string XKestraneAlgorithm::GetAutomaticFocusNote(XKestraneParameters const& parameters, float estimate)
{
	std::string const start = GetSubstitutedString("PRODUCT_NAME: automatic focus ");
	// A finite estimate short-circuits; the reasons below are only worked out when there was no
	// estimate.
	if (std::isfinite(estimate))
		return start + "read " + FocusText(estimate);
	int width = 0, height = 0;
	GetWholeImageSize(width, height);
	std::string reason;
	// Reasons are tried in order, so a missing pixel size is reported even when the image is also
	// too small.
	if (!parameters.IsPixelSizeExist())
		reason = "needs the pixel size (give the camera's pixel pitch, e.g. pixel-size=5e-6 (" +
				 ScriptingKeyText(XKestraneParameters::kPixelSizeKey) +
				 "), or a JPEG whose EXIF holds the focal-plane resolution)";
	else if (width < XCalculateW::kSmallestSide || height < XCalculateW::kSmallestSide)
		reason = "needs an image of at least " + std::to_string(XCalculateW::kSmallestSide) + " x " +
				 std::to_string(XCalculateW::kSmallestSide) + " pixels";
	else
		reason = "found no part of the image that shows its blur";
	return start + reason + "; kept focus " + FocusText(parameters.GetFocusAdjustment());
}

// An estimate of -1 marks that no automated estimate has been made yet.
XKestraneAlgorithm::XKestraneAlgorithm() : _cachedLevel(0), _automaticFocusEstimate(-1.0f), _deconvolutions(0)
{
}

XKestraneAlgorithm::~XKestraneAlgorithm() = default;

boost::shared_ptr<XSelfDescriber>
XKestraneAlgorithm::ManufactureParameters(XPersistantDataReaderWriter const& storage) const
{
	return XKestraneParameters().ManufactureFromReader(&storage);
}

void XKestraneAlgorithm::SetIsAutomation(XSelfDescriber const& parameters, bool automated)
{
	// The parameters' own automation flag is set before estimating, because in automation they
	// read the recorded pixel size when the EXIF has none, and the estimator depends on that.
	XPSAlgorithm::SetIsAutomation(parameters, automated);
	XKestraneParameters const& p = dynamic_cast<XKestraneParameters const&>(parameters);
	p.SetIsAutomation(automated);
	if (!automated || !p.GetIsAutoFocusSet())
		return;
	// Without an estimate (no pixel size, a small image, no measurable tile)
	// the recorded amount stays. Either way the user is told.
	XCalculateW estimator;
	float const estimate = estimator.GetWCenterWeighted(p);
	if (std::isfinite(estimate))
	{
		// Clamped before storing, so an estimate of 55 becomes 40 and one of 0.05 becomes 0.1. A
		// non-finite estimate leaves both the stored estimate and the focus amount as they were.
		_automaticFocusEstimate = std::min(std::max(estimate, kLeastEstimate), kGreatestEstimate);
		p.SetFocusAdjustment(_automaticFocusEstimate);
	}
	// The note gets the clamped value, so the amount it reports is the one that was set.
	ShowMessageThroughHost(GetAutomaticFocusNote(p, std::isfinite(estimate) ? _automaticFocusEstimate : estimate));
}

boost::shared_ptr<XFilterThatUsesAnOTF>
XKestraneAlgorithm::GenerateFilterFromOTF(XFFT::XFrequencyHermitian<2> const& otf) const
{
	return boost::shared_ptr<XFilterThatUsesAnOTF>(new XDeblurFilter(otf));
}

XDeblurFilter& XKestraneAlgorithm::GetDeblurFilter() const
{
	boost::shared_ptr<XFilterThatUsesAnOTF> const filter = GetFilter();
	XASSERT(filter);
	// The reference form of dynamic_cast throws std::bad_cast if the current filter is not an
	// XDeblurFilter; filters made through GenerateFilterFromOTF always are.
	return dynamic_cast<XDeblurFilter&>(*filter);
}

void XKestraneAlgorithm::SpecificProcessInToDstSelf(XPSPixelMap& map, int outputLevel, int workingLevel,
													XMathRectInt<2, int> const& tileBox,
													XSelfDescriber const& parameters) const
{
	XASSERT(outputLevel <= 0);
	// An empty destination needs no cache work at all.
	if (map.GetBounds().IsEmpty())
		return;
	XKestraneParameters const& p = dynamic_cast<XKestraneParameters const&>(parameters);
	if (!IsCachedDataValidFor(*p.GetOTFParametersAtLevel(outputLevel), tileBox, workingLevel))
		UpDateCacheDataFor(p, tileBox, workingLevel);
	FilterIntoDstWithCachedData(p, map, outputLevel);
}

bool XKestraneAlgorithm::IsCachedDataValidFor(XOTFParameters const& otf, XMathRectInt<2, int> const& tileBox,
											  int level) const
{
	return HasCachedParameters() && level == _cachedLevel && _cachedLuminance.GetBounds().Contains(tileBox) &&
		   DoParamsGiveSameOTF(otf, *GetCachedParameters().GetOTFParametersAtLevel(level));
}

void XKestraneAlgorithm::UpDateCacheDataFor(XKestraneParameters const& parameters, XMathRectInt<2, int> const& tileBox,
											int level) const
{
	// Resets the OTF filter for this box before filtering, because GetDeblurFilter below runs
	// whatever filter is current.
	ResetOTFFilterIfNecessary(*parameters.GetOTFParametersAtLevel(level), tileBox);
	_cachedLuminance = XRasterBuffer<2, float>(tileBox);
	SetCachedParameters(parameters.GetKestraneParametersClone());
	SetCachedLevel(level);
	XRasterBufferLock<2, float> lock(_cachedLuminance);
	{
		// The input lock lives in its own scope, so it is released before the long deconvolution
		// starts.
		XPSInputImageLock input(tileBox, level);
		CopyLuminanceComponentFromPixelMap(input.GetImagePixelMap(), lock.GetSpace());
	}
	++_deconvolutions;
	GetDeblurFilter().DoFiltering(lock.GetSpace());
}

void XKestraneAlgorithm::ChangeLuminanceComponent(XRasterSpace<2, float> const& luminance, XPSPixelMap map)
{
	ChangeLuminanceComponentOfPixelMap(luminance, map);
}

void XKestraneAlgorithm::FilterIntoDstWithCachedData(XKestraneParameters const& parameters, XPSPixelMap& map,
													 int level) const
{
	// Upsampling factor from the cached working level to the requested level. For example, level 0
	// over a cache at -2 gives f = 4, so each cached sample fills a 4 x 4 block. A level at or
	// below the cache gives 1.
	int const f = 1 << (level > _cachedLevel ? level - _cachedLevel : 0);
	// The cache itself stays unthresholded.
	XRasterBufferLock<2, float> cached(_cachedLuminance);
	XLockedRasterBuffer<2, float> copy(cached.GetSpace());
	XRasterSpace<2, float> space = copy.GetSpace();
	GetDeblurFilter().ThresholdImage(space, _cachedLevel, parameters.GetThresholdVariable());
	{
		XPSInputImageLock input(map.GetBounds(), level);
		// The input is copied into the destination first so that its colour survives; only the
		// luminance is replaced afterwards.
		CopyPixelMap(input.GetImagePixelMap(), map);
	}
	ApplyFunctionWithUpSampling([&space](XPSPixelMap const& phase) { ChangeLuminanceComponent(space, phase); }, map,
								XPSPixelMap::XVector::GetVectorOf(f));
}
