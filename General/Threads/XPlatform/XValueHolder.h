#pragma once

#include <boost/shared_ptr.hpp>

#include "XMessageBroadcaster.h"
#include "XMultiThreadedMutexedObject.h"

// A shared value that tells its listeners, with an XValueChangedMessage,
// whenever it is set.
template <class T>
class XValueHolder
{
public:
	// Names the holder that was set.
	class XValueChangedMessage : public XMessage
	{
	public:
		explicit XValueChangedMessage(XValueHolder<T> const& holder) : _holder(holder) {}
		XValueHolder<T> const& GetHolder() const { return _holder; }

	private:
		XValueHolder<T> const& _holder;
	};

	virtual ~XValueHolder() = default;

	virtual boost::shared_ptr<T> GetValue() const = 0;
	// The value without making it when it is not ready yet.
	virtual boost::shared_ptr<T> GetValueButDontBuildIfNotReady() const { return GetValue(); }
	virtual void SetValue(T const& value) = 0;

	void SendValueChangedMessage() const
	{
		_broadcaster.BroadcastMessage(boost::shared_ptr<XMessage>(new XValueChangedMessage(*this)));
	}

	// The holder's listeners.
	XMessageBroadcaster& GetBroadcaster() const { return _broadcaster; }

private:
	mutable XMessageBroadcaster _broadcaster;
};

// A value holder that keeps its value itself. Every set broadcasts, also when
// the value is unchanged, after the value's lock is released: a listener may
// read the value, but must not set it.
template <class T>
class XValueHoldingBox : public XValueHolder<T>
{
public:
	// Setting the first value already broadcasts once.
	explicit XValueHoldingBox(boost::shared_ptr<T> const& value) { SetValue(value); }

	// The stored pointer: the value itself is shared, not copied.
	boost::shared_ptr<T> GetValue() const override
	{
		typename XMutexedObject<boost::shared_ptr<T>>::XWriteLock const lock(_value);
		return *lock;
	}

	void SetValue(T const& value) override { SetValue(boost::shared_ptr<T>(new T(value))); }

	void SetValue(boost::shared_ptr<T> const& value)
	{
		{
			typename XMutexedObject<boost::shared_ptr<T>>::XWriteLock const lock(_value);
			*lock = value;
		}
		this->SendValueChangedMessage();
	}

private:
	mutable XMutexedObject<boost::shared_ptr<T>> _value;
};
