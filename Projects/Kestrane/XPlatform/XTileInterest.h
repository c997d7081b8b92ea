#pragma once

#include <list>
#include <vector>

#include "XTileCreator.h"

// Scores the tiles of the image by their edge energy in both directions,
// weighted towards the image centre, and keeps the positions of the best.
//
// A score that is not a finite number (an all-black tile gives 0/0, a tile with
// edges only on its border pixels x/0) counts as 0: such a tile is never
// chosen.
class XTileInterest : public XTileCreator
{
public:
	~XTileInterest() override;

	// S1 x S2 / S3 over the interior: the squared vertical and horizontal Sobel
	// responses and the sum of the values; 0 when not finite.
	static float GetTileInterestValue(XWdnBuffer const& tile);
	// Rows of column scores; tiles reaching past the image score 0.
	std::vector<std::vector<float>> CreateTileInterestImage(int side);
	// At most best positions, in slot order: the first tiles of the raster walk
	// fill the slots, a later tile overwrites the first weakest slot when its
	// score is strictly greater; slots scoring 0 are left out.
	std::list<XPoint> CalculateTilesPlace(int best, int side);
	// The choice over a given grid of scores.
	static std::list<XPoint> ChooseTiles(std::vector<std::vector<float>> const& grid, int best, int side);
};
