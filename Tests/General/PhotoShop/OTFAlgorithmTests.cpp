// The OTF algorithm base: the tile size, working level and tile box handed to
// the product for previews and full processing, the overlapping tiling, and
// when the cached filter is rebuilt.
#include <gtest/gtest.h>

#include <vector>

#include "XBlurFilter.h"
#include "XPSAlgorithmThatUsesAnOTF.h"

namespace
{
	// A focus adjustment alone: the disc model at every level.
	class DiscParameters : public XParametersThatCanProvideOTFInformation
	{
	public:
		// Every level gets its OTF from this focus alone, and cloning or rebuilding from a holder
		// both return a copy.
		explicit DiscParameters(float focus) : XParametersThatCanProvideOTFInformation(focus) {}
		boost::shared_ptr<XDataHolder> GetDataHolder() const override { return ManufacturerDefaultDataHolder(); }
		boost::shared_ptr<XSelfDescriber> GetClone() const override { return GetSharedClone(*this); }
		boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const&) const override
		{
			return GetClone();
		}
	};

	// One call the base made into SpecificProcessInToDstSelf: the output level, the working level
	// and the tile box.
	struct Request
	{
		int output, working;
		XMathRectInt<2, int> tileBox;
	};

	// Records what the base hands over and counts the filters it builds.
	class RecordingAlgorithm : public XPSAlgorithmThatUsesAnOTF
	{
	public:
		boost::shared_ptr<XSelfDescriber> ManufactureParameters(XPersistantDataReaderWriter const&) const override
		{
			return boost::shared_ptr<XSelfDescriber>(new DiscParameters(1.0f));
		}
		void SpecificProcessInToDstSelf(XPSPixelMap&, int output, int working, XMathRectInt<2, int> const& tileBox,
										XSelfDescriber const&) const override
		{
			// The override is const, so the record goes into a mutable member.
			requests.push_back(Request{output, working, tileBox});
		}
		boost::shared_ptr<XFilterThatUsesAnOTF>
		GenerateFilterFromOTF(XFFT::XFrequencyHermitian<2> const& otf) const override
		{
			// Each build is counted so the test can tell when the base rebuilt its cached filter.
			++filtersBuilt;
			return boost::shared_ptr<XFilterThatUsesAnOTF>(new XBlurFilter(otf));
		}
		void DoAdditionalUpdatesToOTFFilterFor(XOTFParameters const&, XMathRectInt<2, int> const&) const override
		{
			++additionalUpdates;
		}

		// What a product does for a request: the filter, then the parameters.
		void Prepare(DiscParameters const& parameters, int level, int tileSize) const
		{
			// The tile box is a tileSize square anchored at the origin, so a change in either the
			// OTF or the tile size can trigger a rebuild.
			ResetOTFFilterIfNecessary(*parameters.GetOTFParametersAtLevel(level),
									  XMathRectInt<2, int>(MakeVector(tileSize, tileSize)));
			SetCachedParameters(parameters.GetCloneThatCanProvideOTFInfo());
		}

		// The members are mutable because the base calls these hooks through const methods.
		mutable std::vector<Request> requests;
		mutable int filtersBuilt = 0;
		mutable int additionalUpdates = 0;
	};

	XMathRectInt<2, int> Box(int left, int top, int right, int bottom)
	{
		return XMathRectInt<2, int>(MakeVector(left, top), MakeVector(right, bottom));
	}
}

TEST(OTFAlgorithm, PreviewAndFullProcessingTileBoxes)
{
	struct Case
	{
		char const* what;
		XMathRectInt<2, int> destination;
		int level;
		bool quick;
		float focus;
		int working;
		XMathRectInt<2, int> tileBox;
	} const cases[] = {
		{"a small preview fits a 256 tile", Box(10, 20, 210, 170), 0, true, 1.0f, 0, Box(-18, -33, 238, 223)},
		{"217 + 40 needs a 512 tile", Box(0, 0, 217, 10), -1, true, 1.0f, -1, Box(-147, -251, 365, 261)},
		{"a large pane is filtered a level lower", Box(0, 0, 480, 560), 0, true, 1.0f, -1, Box(-136, -116, 376, 396)},
		{"full processing at the default focus", Box(0, 0, 446, 446), 0, false, 1.0f, 0, Box(-33, -33, 479, 479)},
		{"full processing of a strong blur", Box(100, 0, 904, 804), 0, false, 40.0f, 0, Box(-10, -110, 1014, 914)},
	};
	// Each tile box is centred on the destination at the working level. For example, 10..210 ×
	// 20..170 has its centre at (110, 95), and subtracting 128 gives (-18, -33). For the large
	// pane, 480 × 560 halved to 240 × 280 has its centre at (120, 140), and subtracting 256 gives
	// (-136, -116).
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		RecordingAlgorithm algorithm;
		XPSPixelMap map(c.destination, kWPModeRGB, nullptr);
		// Each case expects exactly one request, so every destination here fits inside a single
		// tile.
		algorithm.ProcessInToDstSelf(map, c.level, DiscParameters(c.focus), c.quick);
		ASSERT_EQ(1u, algorithm.requests.size());
		EXPECT_EQ(c.level, algorithm.requests[0].output);
		EXPECT_EQ(c.working, algorithm.requests[0].working);
		EXPECT_EQ(c.tileBox, algorithm.requests[0].tileBox);
	}
}

TEST(OTFAlgorithm, AnEmptyDestinationTouchesNothingAndLevelsAboveZeroFail)
{
	RecordingAlgorithm algorithm;
	// A box whose left and right x are both 5 has no area, so processing has to leave the cache
	// and the filter untouched.
	XPSPixelMap empty(Box(5, 5, 5, 9), kWPModeGrey, nullptr);
	algorithm.ProcessInToDstSelf(empty, 0, DiscParameters(1.0f), false);
	EXPECT_TRUE(algorithm.requests.empty());
	EXPECT_FALSE(algorithm.HasCachedParameters());
	EXPECT_FALSE(algorithm.GetFilter());
	// With nothing cached, reading the cached parameters fails an assertion rather than returning
	// an empty value.
	EXPECT_THROW(algorithm.GetCachedParameters(), XAssertionFailedException);
	XPSPixelMap map(Box(0, 0, 10, 10), kWPModeGrey, nullptr);
	// Any level above zero is refused, even when the destination is valid.
	EXPECT_THROW(algorithm.ProcessInToDstSelf(map, 1, DiscParameters(1.0f), true), XAssertionFailedException);
}

TEST(OTFAlgorithm, TilesOverlapByTwoAndThreeQuarterDiameters)
{
	struct Case
	{
		float focus;
		int spacing; // T - trunc(2.75 D)
	} const cases[] = {{1.0f, 512 - 66}, {12.0f, 512 - 66}, {24.0f, 1024 - 132}, {40.0f, 1024 - 220}};
	RecordingAlgorithm algorithm;
	// The area is wider than any tile here, so the tiling uses the full spacing.
	XMathRectInt<2, int> const area = Box(7, 3, 4007, 3003);
	for (Case const& c : cases)
	{
		XTilingHelper<2> const tiling = algorithm.GetTilingHelper(area, DiscParameters(c.focus));
		EXPECT_EQ(MakeVector(c.spacing, c.spacing), tiling.GetSpacing()) << c.focus;
		// The first tile starts at the area's corner (7, 3) and spans one spacing in each
		// direction.
		EXPECT_EQ(Box(7, 3, 7 + c.spacing, 3 + c.spacing), tiling.GetOriginTile()) << c.focus;
	}
}

TEST(OTFAlgorithm, TheFilterIsRebuiltExactlyWhenTheOTFOrTheTileSizeChanges)
{
	DiscParameters const parameters(3.0f);
	struct Step
	{
		char const* what;
		float focus;
		int level, tileSize;
		int built; // filters built so far
	} const steps[] = {
		{"the first request", 3.0f, 0, 256, 1},       {"the same request", 3.0f, 0, 256, 1},
		{"another tile size", 3.0f, 0, 512, 2},       {"another blur", 5.0f, 0, 512, 3},
		{"a preview a level down", 5.0f, -1, 512, 4}, {"full size again with the same tile", 5.0f, 0, 512, 5},
		{"and once more", 5.0f, 0, 512, 5},
	};
	RecordingAlgorithm algorithm;
	for (Step const& s : steps)
	{
		SCOPED_TRACE(s.what);
		algorithm.Prepare(DiscParameters(s.focus), s.level, s.tileSize);
		EXPECT_EQ(s.built, algorithm.filtersBuilt);
		// Every build is paired with exactly one additional update, so the two counts move
		// together.
		EXPECT_EQ(s.built, algorithm.additionalUpdates);
		// The filter's tile size and the cached focus always match the most recent request.
		EXPECT_EQ(MakeVector(s.tileSize, s.tileSize), algorithm.GetFilter()->GetTileSize());
		EXPECT_EQ(s.focus, algorithm.GetCachedParameters().GetFocusAdjustment());
	}
}
