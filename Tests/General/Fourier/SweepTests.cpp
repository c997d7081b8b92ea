/*
 * Checks the order in which SweepRing and SweepWithIterator visit cells, using a logging ring that
 * records each read as cell by cell or through a left or right iterator. The order matters because
 * reductions add in it, so float sums depend on it. The reduction tests pin the sequence of
 * additions and show that a float sum reproduces it exactly. The packed-spectrum tests show that
 * copying into a Hermitian ring reads only its independent cells and checks bounds before any
 * write.
 */
#include "TestRings.h"
#include "XSweepRing.h"

#include <gtest/gtest.h>

#include <random>

using namespace XFFT;
using Wendale::TestSupport::Visit;
using Wendale::TestSupport::VisitLog;

namespace
{
	VisitLog SweepLogged(int fencePeriod, XMathRectInt<2, int> const& rect)
	{
		VisitLog log;
		SweepRing(Wendale::TestSupport::LoggingRing(&log, fencePeriod), rect);
		return log;
	}

	VisitLog BodyLogged(XMathRectInt<2, int> const& rect)
	{
		VisitLog log;
		Wendale::TestSupport::LoggingRing ring(&log, 64);
		SweepWithIterator(ring, rect);
		return log;
	}

	std::vector<int> Columns(VisitLog const& log)
	{
		std::vector<int> columns;
		for (auto const& visit : log)
			columns.push_back(visit.x);
		return columns;
	}
}

TEST(SweepOrder, BodiesAreVisitedInPairsOfEvenAndOddColumns)
{
	// Columns are taken in pairs from the rect's left edge, the even column of each pair first,
	// and a leftover column comes last. From 1 that gives 2,1 4,3 6,5 then 7; from 2 the pairs are
	// already in order.
	EXPECT_EQ(Columns(BodyLogged(MakeRect(1, 0, 8, 1))), (std::vector<int>{2, 1, 4, 3, 6, 5, 7}));
	EXPECT_EQ(Columns(BodyLogged(MakeRect(2, 0, 9, 1))), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
	EXPECT_EQ(Columns(BodyLogged(MakeRect(-7, 0, -4, 1))), (std::vector<int>{-6, -7, -5}));
	// A run left of zero is read with the left iterator.
	EXPECT_EQ(BodyLogged(MakeRect(-7, 0, -4, 1)).front().how, 'l');
}

TEST(SweepOrder, FourWideRingsAreVisitedColumnByColumn)
{
	// With fence period 2 and width 4, every read is cell by cell: column by column, with rows
	// inner.
	VisitLog const log = SweepLogged(2, MakeRect(0, 0, 4, 2));
	VisitLog const expected{{0, 0, 'c'}, {0, 1, 'c'}, {1, 0, 'c'}, {1, 1, 'c'},
							{2, 0, 'c'}, {2, 1, 'c'}, {3, 0, 'c'}, {3, 1, 'c'}};
	EXPECT_EQ(log, expected);
}

TEST(SweepOrder, OneDimensionalRingsAreSweptInTwoTilesWithLeftThenRightIterators)
{
	// Fence period 4 over [-4, 4) gives two tiles. Each tile reads its first column cell by cell,
	// then the rest through an iterator: left for the negative tile, right for the positive one,
	// even column of each pair first.
	VisitLog const log = SweepLogged(4, MakeRect(-4, 0, 4, 1));
	VisitLog const expected{{-4, 0, 'c'}, {-2, 0, 'l'}, {-3, 0, 'l'}, {-1, 0, 'l'},
							{0, 0, 'c'},  {2, 0, 'r'},  {1, 0, 'r'},  {3, 0, 'r'}};
	EXPECT_EQ(log, expected);
}

TEST(SweepOrder, EmptyBoxesVisitNothing)
{
	// Zero width, then zero height.
	EXPECT_TRUE(SweepLogged(4, MakeRect(3, 0, 3, 5)).empty());
	EXPECT_TRUE(SweepLogged(4, MakeRect(0, 2, 8, 2)).empty());
}

TEST(SweepOrder, FencePeriodsThatAreNotPowersOfTwoFailBeforeAnyVisit)
{
	VisitLog log;
	// 50 and 0 are not powers of two. The check runs before the first read, so the log stays
	// empty.
	EXPECT_THROW(SweepRing(Wendale::TestSupport::LoggingRing(&log, 50), MakeRect(0, 0, 8, 2)),
				 XAssertionFailedException);
	EXPECT_THROW(SweepRing(Wendale::TestSupport::LoggingRing(&log, 0), MakeRect(0, 0, 8, 2)),
				 XAssertionFailedException);
	EXPECT_TRUE(log.empty());
}

TEST(SweepReduction, AddsCellsAndRowPartialSumsInTheSweepOrder)
{
	VisitLog log;
	Wendale::TestSupport::TermLog terms;
	SweepRing(MakeRingReduction(Wendale::TestSupport::LoggingRing(&log, 4), terms), MakeRect(0, 0, 8, 2));
	// With fence period 4 on 8 x 2, each tile first adds its first column alone (0, then 100).
	// Then, row by row, it adds the iterator's odd columns as one bracketed partial sum and the
	// even middle column alone.
	std::vector<std::string> const expected{"0", "100", "(1+3)", "2", "(101+103)", "102",
											"4", "104", "(5+7)", "6", "(105+107)", "106"};
	EXPECT_EQ(terms.terms, expected);
}

TEST(SweepReduction, TheFloatSumFollowsThatOrderExactly)
{
	std::vector<float> block(16);
	std::mt19937 engine(1);
	std::uniform_real_distribution<float> distribution(-1e4f, 1e4f);
	for (float& value : block)
		value = distribution(engine);
	XSpatialReal<2> const ring(MakeVector(8, 2), block.data());
	auto c = [&ring](int x, int y) { return ring.GetCell(x, y); };
	float expected = 0;
	// Mirrors that order: each tile's first column, then per row the odd pair summed before the
	// middle even cell.
	for (int tile = 0; tile < 2; ++tile)
	{
		int const x = 4 * tile;
		expected += c(x, 0);
		expected += c(x, 1);
		for (int y = 0; y < 2; ++y)
		{
			expected += c(x + 1, y) + c(x + 3, y);
			expected += c(x + 2, y);
		}
	}
	XSumRingReductionPlugin<float> sum;
	SweepRing(MakeRingReduction(ring, sum), ring.GetReadBounds());
	EXPECT_EQ(sum.sum, expected);
}

TEST(SweepPackedSpectrum, CopyingWritesOnlyTheIndependentCellsSpecialRegionsFirst)
{
	VisitLog log;
	std::vector<float> block(16);
	XFrequencyHermitian<2> const spectrum(MakeVector(4, 4), block.data());
	// A 4 x 4 packed spectrum reads ten independent cells. The zero and Nyquist column cells (x =
	// -2, then 0) come first, then column 1 over all four rows.
	spectrum.CopyIn(Wendale::TestSupport::LoggingRing(&log, 0x10000));
	VisitLog const expected{{-2, -2, 'c'}, {-2, 0, 'c'}, {-2, 1, 'c'}, {0, -2, 'c'}, {0, 0, 'c'},
							{0, 1, 'c'},   {1, -2, 'c'}, {1, -1, 'c'}, {1, 0, 'c'},  {1, 1, 'c'}};
	EXPECT_EQ(log, expected);
}

TEST(SweepPackedSpectrum, ABoxOutsideTheReadBoundsFailsBeforeAnyWrite)
{
	VisitLog log;
	std::vector<float> block(32, 0.0f);
	XFrequencyHermitian<2> const spectrum(MakeVector(8, 4), block.data());
	// The box reaches past the spectrum's read bounds. The assertion comes before any cell is
	// read.
	EXPECT_THROW(spectrum.CopyIn(Wendale::TestSupport::LoggingRing(&log, 0x10000), MakeRect(0, 0, 5, 2)),
				 XAssertionFailedException);
	EXPECT_TRUE(log.empty());
}

TEST(SweepPackedSpectrum, AFieldReadsBackAsRealValuesAtEveryCellIncludingConjugateViews)
{
	Wendale::TestSupport::SymmetricField const field;
	std::vector<float> packed(64), full(128);
	XFrequencyHermitian<2> const spectrum(MakeVector(8, 8), packed.data());
	XFrequencyFull<2> const fullSpectrum(MakeVector(8, 8), full.data());
	spectrum.CopyIn(MakeRingForFieldFunctional(field));
	fullSpectrum.CopyIn(MakeRingForFieldFunctional(field));
	XMathRectInt<2, int> const bounds = spectrum.GetReadBounds();
	// Every cell in the read bounds reads back the real field value with imaginary 0, in both
	// layouts, including cells the packed ring stores only as conjugates.
	for (std::size_t i = 0; i < bounds.GetCount(); ++i)
	{
		XMathVector<2, int> const cell = bounds[i];
		std::complex<float> const expected(field(cell), 0.0f);
		EXPECT_EQ(spectrum.GetCell(cell[0], cell[1]), expected) << cell[0] << "," << cell[1];
		EXPECT_EQ(fullSpectrum.GetCell(cell[0], cell[1]), expected) << cell[0] << "," << cell[1];
	}
}
