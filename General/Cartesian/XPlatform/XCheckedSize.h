// Checked 64-bit size arithmetic for cell and byte counts. A size that does not
// fit raises a clear error (not a bug) instead of wrapping to a short buffer.

#pragma once

#include <cstddef>

// Throws the "image too large" error.
[[noreturn]] void ThrowSizeTooLarge();

// a × b, or the "image too large" error when the product does not fit.
inline std::size_t GetCheckedProduct(std::size_t a, std::size_t b)
{
	std::size_t r;
	if (__builtin_mul_overflow(a, b, &r))
		ThrowSizeTooLarge();
	return r;
}

// a + b, or the "image too large" error when the sum does not fit.
inline std::size_t GetCheckedSum(std::size_t a, std::size_t b)
{
	std::size_t r;
	if (__builtin_add_overflow(a, b, &r))
		ThrowSizeTooLarge();
	return r;
}
