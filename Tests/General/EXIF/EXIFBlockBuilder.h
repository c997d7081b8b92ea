#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "XTIFFEntries.h"

namespace Wendale::TestSupport
{

	// Writes small EXIF blocks for the tests: the 8-byte header, IFD0 at offset 8,
	// the Exif directory right after it (with IFD0's pointer to it, added first,
	// when it has entries), then the values that do not fit in their entries.
	// Values are given unit by unit and written in the block's byte order.
	class EXIFBlockBuilder
	{
	public:
		explicit EXIFBlockBuilder(bool bigEndian) : _bigEndian(bigEndian) {}

		// A rational's numerator and denominator are two units.
		EXIFBlockBuilder& Add(XIFDName ifd, std::uint16_t tag, XTIFFTagType type,
							  std::vector<std::uint32_t> const& units)
		{
			std::uint32_t const count = (type == kTIFFRational || type == kTIFFSRational)
											? static_cast<std::uint32_t>(units.size() / 2)
											: static_cast<std::uint32_t>(units.size());
			(ifd == kIFD0 ? _ifd0 : _exif).push_back(Entry{tag, static_cast<std::uint16_t>(type), count, units});
			return *this;
		}

		// ASCII with its NUL.
		EXIFBlockBuilder& AddText(XIFDName ifd, std::uint16_t tag, std::string const& text)
		{
			std::vector<std::uint32_t> units(text.begin(), text.end());
			units.push_back(0);
			return Add(ifd, tag, kTIFFASCII, units);
		}

		// The standard camera block: make and model, FNumber 28/10, focal-plane
		// resolution 2000 per centimetre (5 micrometres).
		static EXIFBlockBuilder Camera(bool bigEndian)
		{
			EXIFBlockBuilder block(bigEndian);
			block.AddText(kIFD0, 271, "Testmaker").AddText(kIFD0, 272, "Model 7");
			block.Add(kIFDExif, 33437, kTIFFRational, {28, 10});
			block.Add(kIFDExif, 41486, kTIFFRational, {2000, 1});
			block.Add(kIFDExif, 41488, kTIFFShort, {3});
			return block;
		}

		// The offset of IFD0's entry i (the Exif pointer, when there is one, is 0).
		static std::size_t IFD0Entry(std::size_t i) { return 10 + 12 * i; }

		std::vector<std::uint8_t> Build() const
		{
			std::vector<Entry> ifd0 = _ifd0;
			std::size_t const ifd0Size = 2 + 12 * (ifd0.size() + (_exif.empty() ? 0 : 1)) + 4;
			std::size_t const exifOffset = 8 + ifd0Size;
			if (!_exif.empty())
				ifd0.insert(ifd0.begin(), Entry{34665, kTIFFLong, 1, {static_cast<std::uint32_t>(exifOffset)}});
			std::size_t const exifSize = _exif.empty() ? 0 : 2 + 12 * _exif.size() + 4;
			std::vector<std::uint8_t> block(exifOffset + exifSize, 0);
			block[0] = block[1] = _bigEndian ? 'M' : 'I';
			Put(block, 2, 42, 2);
			Put(block, 4, 8, 4);
			WriteDirectory(block, 8, ifd0);
			if (!_exif.empty())
				WriteDirectory(block, exifOffset, _exif);
			return block;
		}

		// Writes a value of size bytes in the block's order.
		void Put(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t value, unsigned size) const
		{
			for (unsigned i = 0; i < size; ++i)
				block.at(at + (_bigEndian ? size - 1 - i : i)) = static_cast<std::uint8_t>(value >> (8 * i));
		}

	private:
		struct Entry
		{
			std::uint16_t tag;
			std::uint16_t type;
			std::uint32_t count;
			std::vector<std::uint32_t> units;
		};

		void WriteDirectory(std::vector<std::uint8_t>& block, std::size_t at, std::vector<Entry> const& entries) const
		{
			Put(block, at, static_cast<std::uint32_t>(entries.size()), 2);
			for (std::size_t i = 0; i < entries.size(); ++i)
			{
				Entry const& entry = entries[i];
				std::size_t const e = at + 2 + 12 * i;
				unsigned const unit = GetUnitSizeOfTIFFType(entry.type);
				Put(block, e, entry.tag, 2);
				Put(block, e + 2, entry.type, 2);
				Put(block, e + 4, entry.count, 4);
				std::size_t valueAt = e + 8;
				if (unit * entry.units.size() > 4)
				{
					valueAt = block.size();
					Put(block, e + 8, static_cast<std::uint32_t>(valueAt), 4);
					block.resize(block.size() + unit * entry.units.size(), 0);
				}
				for (std::size_t u = 0; u < entry.units.size(); ++u)
					Put(block, valueAt + u * unit, entry.units[u], unit);
			}
		}

		bool _bigEndian;
		std::vector<Entry> _ifd0;
		std::vector<Entry> _exif;
	};

}
