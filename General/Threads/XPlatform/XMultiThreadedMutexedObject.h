#pragma once

#include <boost/noncopyable.hpp>
#include <boost/scoped_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "XException.h"

// The lock object of a guarded value: one mutex.
class XObjectForMutex : boost::noncopyable
{
public:
	boost::mutex& GetMutex() { return _mutex; }

private:
	boost::mutex _mutex;
};

// A value that can only be reached while holding its own mutex, through the
// scoped XWriteLock. The mutex is not recursive: a thread that holds a lock on
// a value must not take a second blocking lock on it. Neither copyable nor
// assignable, since the value and its mutex belong together.
template <class T>
class XMutexedObject : boost::noncopyable
{
public:
	// A value-initialised T.
	XMutexedObject() : _value(new T()) { InitialisedManagedLockObject(); }

	explicit XMutexedObject(T const& value) : _value(new T(value)) { InitialisedManagedLockObject(); }

	XObjectForMutex* GetManagedLockObject() const { return _lockObject.get(); }

	// Holds the value's mutex for its lifetime. The blocking form waits for
	// the mutex; the try-only form tries once and, when the mutex is busy,
	// holds nothing, and reaching the value through it fails an assertion.
	class XWriteLock : boost::noncopyable
	{
	public:
		explicit XWriteLock(XMutexedObject<T>& object, bool tryOnly = false)
			: _mutex(&object.GetManagedLockObject()->GetMutex()), _object(&object)
		{
			if (!tryOnly)
				_mutex->lock();
			else if (!_mutex->try_lock())
				_object = nullptr;
		}

		~XWriteLock()
		{
			if (_object != nullptr)
				_mutex->unlock();
		}

		T& operator*() const
		{
			XASSERT(_object != nullptr);
			return *_object->_value;
		}

	private:
		boost::mutex* _mutex;
		XMutexedObject<T>* _object;
	};

private:
	void InitialisedManagedLockObject() { _lockObject.reset(new XObjectForMutex); }

	boost::shared_ptr<T> _value;
	boost::scoped_ptr<XObjectForMutex> _lockObject;
};
