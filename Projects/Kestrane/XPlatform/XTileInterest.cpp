/*
 * Scores every full tile of the image by its Sobel edge energy over its brightness, weights each
 * score by distance from the centre tile, and keeps the best positions. CreateTileInterestImage
 * runs the base's tile walk from InitTileCreator to the last tile, so it restarts any walk in
 * progress. ChooseTiles then keeps the top scores in a fixed number of slots and turns their grid
 * cells into pixel positions.
 */
#include "XTileInterest.h"

#include <cmath>

#include "XException.h"

XTileInterest::~XTileInterest() = default;

float XTileInterest::GetTileInterestValue(XWdnBuffer const& tile)
{
	XASSERT(tile.GetNumberOfChannels() == 1 && tile.GetChannelType() == 2 && tile.GetDataPtr() != nullptr);
	int const w = tile.GetWidth(), h = tile.GetHeight();
	float const* const v = tile.GetDataPtr();
	auto at = [v, w](int x, int y) { return v[y * w + x]; };
	float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
	// Only interior pixels are used, since the 3x3 Sobel window needs a neighbour on every side. A
	// tile narrower than 3 pixels sums nothing, scores 0/0 and so reads as 0.
	for (int y = 1; y < h - 1; ++y)
		for (int x = 1; x < w - 1; ++x)
		{
			float const gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) -
							 (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
			float const gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
							 (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
			s1 += gy * gy;
			s2 += gx * gx;
			s3 += at(x, y);
		}
	// This is a product of the two directional energies, so a tile whose edges run in one
	// direction only scores 0.
	float const interest = s1 * s2 / s3;
	return std::isfinite(interest) ? interest : 0.0f;
}

std::vector<std::vector<float>> XTileInterest::CreateTileInterestImage(int side)
{
	InitTileCreator(side);
	std::vector<std::vector<float>> grid(GetRows(), std::vector<float>(GetColumns(), 0.0f));
	// The centre cell comes from integer halving: 5 columns and 4 rows give cx 2 and cy 2.
	int const cx = static_cast<int>(GetColumns() / 2), cy = static_cast<int>(GetRows() / 2);
	while (std::unique_ptr<XWdnBuffer> const tile = GetTile())
	{
		int const c = GetCurrentColumn(), r = GetCurrentRow();
		// Empty blocks from tiles reaching past the image keep their score of 0.
		if (tile->GetWidth() != side || tile->GetHeight() != side)
			continue;
		// The score is divided by 1 + the grid distance to the centre. A tile one column and one
		// row away (distance about 1.414) keeps about 41% of its interest.
		int const squares = (c - cx) * (c - cx) + (r - cy) * (r - cy);
		float const d = std::sqrt(static_cast<float>(squares));
		grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
			static_cast<float>(1.0 / (static_cast<double>(d) + 1.0) * static_cast<double>(GetTileInterestValue(*tile)));
	}
	return grid;
}

std::list<XPoint> XTileInterest::CalculateTilesPlace(int best, int side)
{
	return ChooseTiles(CreateTileInterestImage(side), best, side);
}

std::list<XPoint> XTileInterest::ChooseTiles(std::vector<std::vector<float>> const& grid, int best, int side)
{
	struct Candidate
	{
		float interest;
		int column, row;
	};
	std::vector<Candidate> slots;
	std::size_t const count = static_cast<std::size_t>(best);
	for (std::size_t r = 0; r < grid.size(); ++r)
		for (std::size_t c = 0; c < grid[r].size(); ++c)
		{
			Candidate const tile{grid[r][c], static_cast<int>(c), static_cast<int>(r)};
			if (slots.size() < count)
			{
				slots.push_back(tile);
				continue;
			}
			// A linear search finds the first slot with the smallest score, so ties resolve to the
			// earliest slot.
			std::size_t least = 0;
			for (std::size_t j = 1; j < slots.size(); ++j)
				if (slots[least].interest > slots[j].interest)
					least = j;
			// The comparison is strictly greater, so a later tile with an equal score never
			// displaces an earlier one. The emptiness test covers best 0, where no slot exists.
			if (!slots.empty() && tile.interest > slots[least].interest)
				slots[least] = tile;
		}
	std::list<XPoint> positions;
	for (Candidate const& slot : slots)
		if (!(slot.interest == 0.0f))
			positions.push_back(XPoint{slot.column * side, slot.row * side});
	return positions;
}
