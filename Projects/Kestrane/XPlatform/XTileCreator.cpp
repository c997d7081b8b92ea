/*
 * Walks the host's full-size image in square tiles, in raster order, and reads each tile as a
 * luminance block. InitTileCreator must run first. It sets the tile grid from the whole image size
 * and resets the counters that GetNextTile advances. GetTile combines GetNextTile with CreateTile.
 * GetCurrentColumn and GetCurrentRow report the grid cell of the most recent position handed out.
 */
#include "XTileCreator.h"

#include <new>

#include "XException.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XRasterBuffer.h"

XTileCreator::XTileCreator()
	: _columns(0), _rows(0), _currentColumn(0), _currentRow(0), _tileWidth(0), _tileHeight(0), _imageWidth(0),
	  _imageHeight(0), _initialised(false), _columnCounter(0), _rowCounter(0), _tilesHandedOut(0)
{
}

XTileCreator::~XTileCreator() = default;

void XTileCreator::InitTileCreator(int side)
{
	XASSERT(side > 0);
	_tileWidth = _tileHeight = side;
	GetWholeImageSize(_imageWidth, _imageHeight);
	// Ceiling division, so a partial last column or row still counts. For example, width 1000 with
	// side 256 gives 4 columns, and the last one starts at 768.
	_columns = static_cast<unsigned int>((_imageWidth + side - 1) / side);
	_rows = static_cast<unsigned int>((_imageHeight + side - 1) / side);
	_columnCounter = _rowCounter = _tilesHandedOut = 0;
	_initialised = true;
}

std::unique_ptr<XPoint> XTileCreator::GetNextTile()
{
	// Each of the columns x rows tiles is handed out once. After that the result is null until
	// InitTileCreator restarts the walk.
	if (static_cast<unsigned int>(_tilesHandedOut) >= _columns * _rows)
		return nullptr;
	++_tilesHandedOut;
	// The column wraps lazily: the walk moves to the next row only when the next tile is requested
	// after a row is finished.
	if (_columnCounter == static_cast<int>(_columns))
	{
		++_rowCounter;
		_columnCounter = 0;
	}
	_currentColumn = _columnCounter;
	_currentRow = _rowCounter;
	std::unique_ptr<XPoint> position(new XPoint{_columnCounter * _tileWidth, _rowCounter * _tileHeight});
	++_columnCounter;
	return position;
}

std::unique_ptr<XWdnBuffer> XTileCreator::CreateTile(int x, int y) const
{
	XASSERT(_initialised);
	XASSERT(x >= 0 && y >= 0 && x <= _imageWidth && y <= _imageHeight);
	std::unique_ptr<XWdnBuffer> tile(new XWdnBuffer);
	// A tile reaching past the image is not read and comes back empty. With width 1000 and side
	// 256, the tile at x 768 is empty because 768 + 256 > 1000.
	if (x + _tileWidth > _imageWidth || y + _tileHeight > _imageHeight)
		return tile;
	XMathRectInt<2, int> const box(MakeVector(x, y), MakeVector(x + _tileWidth, y + _tileHeight));
	XPSInputImageLockUsingInputImage input(box, 0);
	XPSPixelMap const map = input.GetImagePixelMap();
	XLockedRasterBuffer<2, float> luminance(box);
	CopyLuminanceComponentFromPixelMap(map, luminance.GetSpace());
	long const mode = GetImageMode();
	// A failed block creation is reported as std::bad_alloc.
	if (!tile->CreateBuffer(_tileWidth, _tileHeight, kWdnBufferFloat, 2, 1, map.Is16Bit() ? 16 : 8,
							mode == kWPModeGrey || mode == kWPModeGrey16))
		throw std::bad_alloc();
	// The copy starts at the locked luminance's top-left cell. The values are then multiplied by
	// 100, which gives the block its 0..100 range.
	tile->CopyData(luminance.GetSpace().GetAddressOfCell(box.GetLeft()));
	*tile = *tile * 100.0f;
	return tile;
}

std::unique_ptr<XWdnBuffer> XTileCreator::GetTile()
{
	std::unique_ptr<XPoint> const position = GetNextTile();
	if (!position)
		return nullptr;
	return CreateTile(position->x, position->y);
}
