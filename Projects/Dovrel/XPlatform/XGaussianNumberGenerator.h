#pragma once

#include <cstdint>

#include <boost/random/linear_congruential.hpp>
#include <boost/random/normal_distribution.hpp>
#include <boost/random/uniform_01.hpp>

#include "XRunSeed.h"

// A function object that draws normal numbers: boost's minimal-standard
// engine (multiplier 48271, modulus 2^31 - 1), a uniform_01 source over it and
// a normal distribution drawing from that source, whose standard deviation is the "variance" field.
//
// The engine starts from the run seed of the filter call; a user seeds it for
// each place it fills (`Seed`) so that what it draws does not depend on the
// order of the places. `Reset` rebuilds the distribution only.
template <class T>
class XGaussianNumberGenerator
{
public:
	typedef boost::random::linear_congruential_engine<std::uint32_t, 48271, 0, 2147483647> Engine;

	// A negative variance is taken as 0.
	XGaussianNumberGenerator(T mean, T variance)
		: _engine(XRunSeed::GetRunSeed()), _uniform(_engine), _distribution(mean, NonNegative(variance)), _mean(mean),
		  _variance(variance)
	{
	}
	// The uniform source refers to this object's own engine.
	XGaussianNumberGenerator(XGaussianNumberGenerator const&) = delete;
	XGaussianNumberGenerator& operator=(XGaussianNumberGenerator const&) = delete;

	void Reset(T mean, T variance) const
	{
		_mean = mean;
		_variance = variance;
		_distribution = boost::random::normal_distribution<T>(mean, NonNegative(variance));
	}

	// Restarts the engine; seeds lie in 1 .. 2^31 - 2.
	void Seed(std::uint32_t seed) const { _engine.seed(seed); }

	T GetVariance() const { return _variance; }
	T GetMean() const { return _mean; }

	T GenerateNumber() const { return _distribution(_uniform); }
	void operator()(T& out) const { out = GenerateNumber(); }

private:
	static T NonNegative(T variance) { return variance > T(0) ? variance : T(0); }

	mutable Engine _engine;
	mutable boost::uniform_01<Engine&, T> _uniform;
	mutable boost::random::normal_distribution<T> _distribution;
	mutable T _mean;
	mutable T _variance;
};
