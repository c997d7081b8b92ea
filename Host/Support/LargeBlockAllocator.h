// An allocator for the host's image buffers. Blocks of a few megabytes and more
// are aligned to 2 MiB and offered to the kernel for huge pages, so a whole image
// costs a few hundred page faults instead of tens of thousands when first
// touched; smaller blocks come from the ordinary allocator. Elements made without
// a value are left unset (default-initialised), so that a container can be sized
// without writing, and the kernel hands out the pages of a large block only as they
// are written.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace Wendale::HostStandin
{

	template <class T>
	struct LargeBlockAllocator
	{
		using value_type = T;

		static constexpr std::size_t kHugePage = std::size_t(2) << 20;

		LargeBlockAllocator() = default;
		template <class U>
		LargeBlockAllocator(LargeBlockAllocator<U> const&)
		{
		}

		T* allocate(std::size_t n)
		{
			if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
				throw std::bad_alloc();
			std::size_t const bytes = n * sizeof(T);
			if (bytes < kHugePage)
				return std::allocator<T>().allocate(n);
			std::size_t const rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
			void* block = std::aligned_alloc(kHugePage, rounded);
			if (block == nullptr)
				throw std::bad_alloc();
			madvise(block, rounded, MADV_HUGEPAGE); // a hint: ignored where huge pages are off
			return static_cast<T*>(block);
		}

		template <class U>
		void construct(U* element) noexcept
		{
			::new (static_cast<void*>(element)) U;
		}
		template <class U, class... Arguments>
		void construct(U* element, Arguments&&... arguments)
		{
			::new (static_cast<void*>(element)) U(std::forward<Arguments>(arguments)...);
		}

		void deallocate(T* block, std::size_t n)
		{
			if (n * sizeof(T) < kHugePage)
				std::allocator<T>().deallocate(block, n);
			else
				std::free(block);
		}

		template <class U>
		bool operator==(LargeBlockAllocator<U> const&) const
		{
			return true;
		}
		template <class U>
		bool operator!=(LargeBlockAllocator<U> const&) const
		{
			return false;
		}
	};

} // namespace Wendale::HostStandin
