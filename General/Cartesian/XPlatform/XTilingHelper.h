// XTilingHelper<N>: an origin tile (a box of cells) repeated over the cell grid
// at a fixed spacing. Tile t covers the origin tile moved by spacing·t; tiles
// may abut, overlap or leave gaps. Tiles are always enumerated in raster order
// of their index box, the first axis fastest.
//
// The symmetry tiler of an image maps any box of cells, however far outside
// the image, back into it by whole-sample symmetric extension (the image
// mirrored about its first and last cells, which are not repeated). An axis on
// which the image has a single cell is extended by replicating that cell: the
// symmetry tiler gives it spacing 0, where tile t is the single cell L + t
// (L the origin tile's left cell), never mirrored and mapped onto the image cell.

#pragma once

#include "XException.h"
#include "XMathRect.h"

template <int N>
class XTilingHelper
{
public:
	typedef XMathVector<N, int> Vector;
	typedef XMathRectInt<N, int> Cells;

	// Abutting tiles.
	explicit XTilingHelper(Cells const& tile) : XTilingHelper(tile, tile.GetExtents()) {}
	// Asserts a spacing of at least 1 on every axis.
	XTilingHelper(Cells const& tile, Vector const& spacing) : _originTile(tile), _spacing(spacing)
	{
		XASSERT(GetGT(spacing, 0) == GetAllBitsMask<N>());
	}
	// Origin tile [0, e), spacing e.
	explicit XTilingHelper(Vector const& extents) : XTilingHelper(Cells(extents)) {}

	Cells const& GetOriginTile() const { return _originTile; }
	Vector const& GetSpacing() const { return _spacing; }

	// The cell box of tile t.
	Cells GetCellsUnderTile(Vector const& t) const
	{
		Cells tile = _originTile.GetTranslation(_spacing * t);
		unsigned int const single = GetReplicatedAxes();
		if (single != 0)
			tile = Cells(MakeVecSelect(single, _originTile.GetLeft() + t, tile.GetLeft()),
						 MakeVecSelect(single, _originTile.GetLeft() + t + 1, tile.GetRight()));
		return tile;
	}

	// The indices of all tiles that share at least one cell with the box (empty,
	// never reversed, when there is none).
	Cells GetTilesUnderCells(Cells const& cells) const
	{
		Vector first, last;
		Vector const l = _originTile.GetLeftCell();
		Vector const r = _originTile.GetRightCell();
		Vector const a = cells.GetLeftCell();
		Vector const b = cells.GetRightCell();
		for (int k = 0; k < N; ++k)
		{
			if (_spacing[k] == 0)
			{
				first[k] = a[k] - l[k];
				last[k] = b[k] - l[k];
			}
			else
			{
				first[k] = div_up<int>()(a[k] - r[k], _spacing[k]);
				last[k] = div_down<int>()(b[k] - l[k], _spacing[k]);
			}
		}
		return MakeMathRectIntFromLeftAndRightCells(first, last);
	}

	// Axes with a single image cell (spacing 0), as a bitmask.
	unsigned int GetReplicatedAxes() const { return ApplyVecPred(_spacing, 0, std::equal_to<int>()); }

	// Origin tile = the image less its last cell on each axis, spacing n - 1;
	// asserts that the image is not empty.
	static XTilingHelper GetSymmetryTilerForInputRect(Cells const& image)
	{
		Cells const tile = MakeRectFromLeftAndRight(image.GetLeftCell(), image.GetRightCell());
		return XTilingHelper(tile, tile.GetExtents(), 0);
	}

private:
	XTilingHelper(Cells const& tile, Vector const& spacing, int) : _originTile(tile), _spacing(spacing) {}

	Cells _originTile;
	Vector _spacing;
};

// Calls functor(part) once for each tile touching the area, in raster order of
// the tiles, where part is the piece of the area in that tile mirrored on the
// axes where the tile index is odd and moved so that it lies over the origin
// tile. The area is any type with GetBounds, GetIntersection (cell box),
// GetMirrorAboutCell (mask, cell) and GetReposition (vector): a cell box, a
// raster view or a host pixel map.
template <int N, class Functor, class Area>
void ApplyFunctionToAllMirrorsOfOriginTile(Functor&& functor, XTilingHelper<N> const& tiler, Area const& area)
{
	typedef XMathVector<N, int> Vector;
	XMathRectInt<N, int> const tiles = tiler.GetTilesUnderCells(area.GetBounds());
	if (tiles.IsEmpty())
		return;
	unsigned int const mirrored = GetAllBitsMask<N>() & ~tiler.GetReplicatedAxes();
	std::size_t const count = tiles.GetCount();
	for (std::size_t i = 0; i < count; ++i)
	{
		Vector const t = tiles.GetCellFromRasterIndex(i);
		XMathRectInt<N, int> const tile = tiler.GetCellsUnderTile(t);
		Vector const odd = MakeVecSelect(mirrored, t & 1, Vector::Get0Vector());
		unsigned int const mask = GetGT(odd, 0);
		XMathRectInt<N, int> const even = tiler.GetCellsUnderTile(t - odd);
		functor(
			area.GetIntersection(tile).GetMirrorAboutCell(mask, tile.GetLeftCell()).GetReposition(even.GetLeftCell()));
	}
}
