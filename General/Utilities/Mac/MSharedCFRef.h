#pragma once

#include "CoreFoundation.h"
#include "XException.h"

// Owns one reference count of a Core Foundation object (a bundle, URL or
// string), or holds nothing.
template <class T>
class MSharedCFRef
{
public:
	MSharedCFRef() : _reference(nullptr) {}
	// Takes over the caller's reference without retaining it.
	explicit MSharedCFRef(T reference) : _reference(reference) {}
	// The other must hold an object.
	MSharedCFRef(MSharedCFRef const& other) : _reference(SafeRetain(other.Get())) {}
	MSharedCFRef(MSharedCFRef&& other) noexcept : _reference(other._reference) { other._reference = nullptr; }
	~MSharedCFRef() { SafeRelease(_reference); }

	MSharedCFRef& operator=(MSharedCFRef const& other)
	{
		if (_reference != other._reference)
		{
			SafeRelease(_reference);
			_reference = SafeRetain(other._reference);
		}
		return *this;
	}

	MSharedCFRef& operator=(MSharedCFRef&& other) noexcept
	{
		if (this != &other)
		{
			SafeRelease(_reference);
			_reference = other._reference;
			other._reference = nullptr;
		}
		return *this;
	}

	bool IsNull() const { return _reference == nullptr; }

	// The held reference; it must not be null.
	T const& Get() const
	{
		XASSERT(_reference != nullptr);
		return _reference;
	}

	static T SafeRetain(T reference)
	{
		if (reference != nullptr)
			CFRetain(reference);
		return reference;
	}

	static void SafeRelease(T& reference)
	{
		if (reference != nullptr)
		{
			CFRelease(reference);
			reference = nullptr;
		}
	}

	// For objects from a Create or Copy call.
	static MSharedCFRef MakeCFRefTakingOwnership(T reference) { return MSharedCFRef(reference); }

	// For objects from a Get call.
	static MSharedCFRef MakeCFRefSharing(T reference) { return MSharedCFRef(SafeRetain(reference)); }

private:
	T _reference;
};

template <class T>
MSharedCFRef<T> MakeCFRefTakingOwnership(T reference)
{
	return MSharedCFRef<T>::MakeCFRefTakingOwnership(reference);
}

template <class T>
MSharedCFRef<T> MakeCFRefSharing(T reference)
{
	return MSharedCFRef<T>::MakeCFRefSharing(reference);
}
