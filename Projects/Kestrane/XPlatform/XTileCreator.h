#pragma once

#include <memory>

#include "XWdnBuffer.h"

// A tile's left and top pixel in full-size image coordinates.
struct XPoint
{
	int x;
	int y;
	bool operator==(XPoint const& other) const { return x == other.x && y == other.y; }
};

// Cuts the host's input image (at full size) into square tiles and reads them
// as luminance blocks (type 544, one channel of channel type 2, values 0..100).
// Tiles come in raster order; the last column and row may reach past the image,
// and such a tile reads as an empty block.
//
// CreateTile talks to the host: call it from one thread at a time.
class XTileCreator
{
public:
	XTileCreator();
	virtual ~XTileCreator();

	// Restarts the raster walk over tiles of the side on the whole image.
	void InitTileCreator(int side);
	// The next position in raster order, or null after the last.
	std::unique_ptr<XPoint> GetNextTile();
	// The tile at (x, y); an empty block when it reaches past the image.
	std::unique_ptr<XWdnBuffer> CreateTile(int x, int y) const;
	// The next tile in raster order, or null after the last.
	std::unique_ptr<XWdnBuffer> GetTile();

	unsigned int GetColumns() const { return _columns; }
	unsigned int GetRows() const { return _rows; }
	int GetCurrentColumn() const { return _currentColumn; }
	int GetCurrentRow() const { return _currentRow; }

private:
	unsigned int _columns;
	unsigned int _rows;
	int _currentColumn;
	int _currentRow;
	int _tileWidth;
	int _tileHeight;
	int _imageWidth;
	int _imageHeight;
	bool _initialised;
	int _columnCounter;
	int _rowCounter;
	int _tilesHandedOut;
};
